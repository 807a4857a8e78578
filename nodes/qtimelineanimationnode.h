// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QTIMELINEANIMATIONNODE_H
#define QTIMELINEANIMATIONNODE_H

#include "qblendtreenode.h"

#include <QtCore/qpointer.h>
#include <QtCore/qset.h>
#include <QtQml/qqmllist.h>
#include <QtQml/qqmlparserstatus.h>

#include <memory>

class QKeyframeEvaluator;
class QQuickKeyframeGroup;
class QQuickTimeline;
class QQuickTimelineAnimation;

Q_MOC_INCLUDE(<QtQuickTimeline/private/qquicktimeline_p.h>)
Q_MOC_INCLUDE(<QtQuickTimeline/private/qquicktimelineanimation_p.h>)

class MORVANE_EXPORT QTimelineAnimationNode : public QBlendTreeNode, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QQuickTimelineAnimation *animation READ animation WRITE setAnimation NOTIFY animationChanged FINAL)
    Q_PROPERTY(QQuickTimeline *timeline READ timeline WRITE setTimeline NOTIFY timelineChanged FINAL)
    Q_PROPERTY(qreal currentFrame READ currentFrame WRITE setCurrentFrame NOTIFY currentFrameChanged FINAL)
    QML_NAMED_ELEMENT(TimelineAnimationNode)

public:
    explicit QTimelineAnimationNode(QObject *parent = nullptr);
    ~QTimelineAnimationNode() override;

    QQuickTimelineAnimation *animation() const;
    void setAnimation(QQuickTimelineAnimation *animation);

    QQuickTimeline *timeline() const;
    void setTimeline(QQuickTimeline *timeline);

    qreal currentFrame() const;
    void setCurrentFrame(qreal frame);

    void updateAnimationTarget();
    void updateFrameData();

Q_SIGNALS:
    void animationChanged();
    void timelineChanged();
    void currentFrameChanged();

protected:
    void classBegin() override;
    void componentComplete() override;

private:
    // What the last full sample found for one entry of the timeline's group list. The guards
    // tell a dead element or target from a live one, since the timeline and the groups keep
    // raw pointers to them.
    struct SampledGroup
    {
        QObject *element = nullptr;
        QPointer<QObject> elementGuard;
        bool isGroup = false;
        QObject *target = nullptr;
        QPointer<QObject> targetGuard;
        QString property;
        QQmlProperty key;
        QVariant *value = nullptr; // the key's value in the table, while the table is unchanged
        std::shared_ptr<QKeyframeEvaluator> evaluator;
    };

    void releaseAnimationTarget();
    void takeRunningAnimation();
    void warnIfSharedAnimation(QQuickTimelineAnimation *animation) const;
    void warnIfTimelineEnabled();
    void readBaseValues();
    void handleDocumentCompleted();
    using GroupList = QQmlListProperty<QQuickKeyframeGroup>;
    bool resampleInPlace(GroupList &groups, qreal frame);
    void resample(GroupList &groups, qreal frame);
    void watchGroups();
    const SampledGroup *sampledBefore(qsizetype index, const QObject *element,
                                      QHash<const QObject *, qsizetype> &elements) const;
    bool writableKey(const SampledGroup &sampled, const QVariant &value);

    QQuickTimelineAnimation *m_animation = nullptr;
    QQuickTimeline *m_timeline = nullptr;
    qreal m_currentFrame = -1.0;
    QMetaObject::Connection m_animationWatch;
    QMetaObject::Connection m_timelineWatch;
    QMetaObject::Connection m_timelineEnabledWatch;
    QList<SampledGroup> m_sampledGroups;
    QSet<std::pair<const QObject *, QString>> m_warnedGroups;
    const QQuickTimeline *m_warnedEnabledTimeline = nullptr;
    bool m_beingCreated = false;
    bool m_beingDestroyed = false;
    // Set when a sampled group's target or property changed since the last full sample.
    bool m_groupsChanged = false;
    QList<QMetaObject::Connection> m_groupWatches;
};

#endif // QTIMELINEANIMATIONNODE_H
