// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QTIMELINEANIMATIONNODE_H
#define QTIMELINEANIMATIONNODE_H

#include "qblendtreenode.h"

#include <QtQml/qqmllist.h>
#include <QtQml/qqmlparserstatus.h>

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
    // What the last full sample found for one entry of the timeline's group list.
    struct SampledGroup
    {
        QObject *element = nullptr;
        bool isGroup = false;
        QObject *target = nullptr;
        QString property;
        QQmlProperty key;
        QVariant *value = nullptr; // the key's value in the table, while the table is unchanged
    };

    void releaseAnimationTarget();
    bool resampleInPlace(const QQmlListReference &groups, qreal frame);
    void resample(const QQmlListReference &groups, qreal frame);

    QQuickTimelineAnimation *m_animation = nullptr;
    QQuickTimeline *m_timeline = nullptr;
    qreal m_currentFrame = -1.0;
    QMetaObject::Connection m_animationWatch;
    QMetaObject::Connection m_timelineWatch;
    QList<SampledGroup> m_sampledGroups;
};

#endif // QTIMELINEANIMATIONNODE_H
