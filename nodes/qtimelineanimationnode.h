// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QTIMELINEANIMATIONNODE_H
#define QTIMELINEANIMATIONNODE_H

#include "qblendtreenode.h"
#include "qframemarker.h"

#include <QtCore/qpointer.h>
#include <QtCore/qset.h>
#include <QtQml/qqmllist.h>
#include <QtQml/qqmlparserstatus.h>

#include <memory>

class QFrameMarkers;
class QKeyframeEvaluator;
class QLeafCycle;
class QLeafPlayback;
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
    Q_PROPERTY(qreal speed READ speed WRITE setSpeed NOTIFY speedChanged FINAL)
    Q_PROPERTY(qreal cycleOffset READ cycleOffset WRITE setCycleOffset NOTIFY cycleOffsetChanged FINAL)
    Q_PROPERTY(QQmlListProperty<QFrameMarker> markers READ markers NOTIFY markersChanged FINAL)
    Q_PROPERTY(qreal markerWeightThreshold READ markerWeightThreshold WRITE setMarkerWeightThreshold NOTIFY markerWeightThresholdChanged FINAL)
    Q_CLASSINFO("DefaultProperty", "markers")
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
    // The frame a blend space sets from its phase: played over loops wraps of the phase, or a
    // seek for loops < 0. The markers that the play passed wait for reachDrivenMarkers(), which
    // the space calls once it has mixed the frame.
    void driveFrame(qreal frame, int loops, bool backward = false);
    void reachDrivenMarkers();

    QQmlListProperty<QFrameMarker> markers();

    qreal markerWeightThreshold() const;
    void setMarkerWeightThreshold(qreal threshold);

    qreal speed() const;
    void setSpeed(qreal speed);

    qreal cycleOffset() const;
    void setCycleOffset(qreal offset);

    void updateAnimationTarget();
    void updateFrameData();
    // For inspection: how many times the node has sampled its timeline.
    quint64 sampleCount() const { return m_sampleCount; }

    // What the nodes that play or show the leaf read of its animation, whose class has no
    // public header on Qt 6.4: its frames from and to, its duration in milliseconds and whether
    // it runs; false without an animation. easedFrame() is the frame that the animation's
    // easing gives at progress (0 to 1) of its run.
    struct AnimationRange
    {
        qreal from = 0;
        qreal to = 0;
        int duration = 0;
        bool running = false;
    };
    bool animationRange(AnimationRange *range) const;
    qreal easedFrame(qreal progress) const;

Q_SIGNALS:
    void animationChanged();
    void timelineChanged();
    void currentFrameChanged();
    void speedChanged();
    void cycleOffsetChanged();
    void markersChanged();
    void markerWeightThresholdChanged();
    void markerReached(QFrameMarker *marker, qreal weight);

protected:
    bool cyclePhase(qreal *phase) const override;
    void seekCycle(qreal phase) override;
    bool playsCycleBackward() const override { return m_speed < 0; }
    QDrivenSource *drivenSource() override;
    void computePendingFrameData() override;
    void classBegin() override;
    void componentComplete() override;

private:
    friend class QLeafCycle;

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
        QFrameKey slotKey; // key, interned
        QVariant *value = nullptr; // the key's value in the table, while the table is unchanged
        std::shared_ptr<QKeyframeEvaluator> evaluator;
    };

    void moveFrame(qreal frame, bool driven, int loops, bool backward = false);
    void releaseAnimationTarget();
    void takeRunningAnimation();
    void warnIfSharedAnimation(QQuickTimelineAnimation *animation) const;
    void warnIfTimelineEnabled();
    void warnIfWithoutAnimation();
    QLeafPlayback *playback();
    void readBaseValues();
    void handleDocumentCompleted();
    using GroupList = QQmlListProperty<QQuickKeyframeGroup>;
    bool mayResampleInPlace(GroupList &groups) const;
    bool groupsKept(GroupList *groups) const;
    // Without a list, from the groups of the last full sample.
    bool resampleInPlace(GroupList *groups, qreal frame);
    void resample(GroupList &groups, qreal frame);
    static QFrameSlots sampledSlots(QList<SampledGroup> &sampledGroups, QList<QVariant> &values);
    void watchGroups();
    const SampledGroup *sampledBefore(qsizetype index, const QObject *element,
                                      QHash<const QObject *, qsizetype> &elements) const;
    bool writableKey(const SampledGroup &sampled, const QVariant &value);

    QQuickTimelineAnimation *m_animation = nullptr;
    QQuickTimeline *m_timeline = nullptr;
    qreal m_currentFrame = -1.0;
    QMetaObject::Connection m_animationWatch;
    QMetaObject::Connection m_runningWatch;
    // Made when the speed or the cycle offset is first set.
    QLeafPlayback *m_playback = nullptr;
    qreal m_speed = 1;
    qreal m_cycleOffset = 0;
    QMetaObject::Connection m_timelineWatch;
    QMetaObject::Connection m_timelineEnabledWatch;
    QList<SampledGroup> m_sampledGroups;
    QSet<std::pair<const QObject *, QString>> m_warnedGroups;
    const QQuickTimeline *m_warnedEnabledTimeline = nullptr;
    bool m_beingCreated = false;
    bool m_beingDestroyed = false;
    bool m_timelineDying = false;
    bool m_frameWritten = false;
    bool m_warnedWithoutAnimation = false;
    // Set when a sampled group's target or property changed since the last full sample.
    bool m_groupsChanged = false;
    QList<QMetaObject::Connection> m_groupWatches;
    quint64 m_sampleCount = 0;
    std::unique_ptr<QLeafCycle> m_cycle; // made when a space first drives the node
    std::unique_ptr<QFrameMarkers> m_markers;
    qreal m_markerWeightThreshold = 0;
};

#endif // QTIMELINEANIMATIONNODE_H
