// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "qtimelineanimationnode.h"

#include <QtCore/qpointer.h>
#include <QtQml/qqmlcomponent.h>
#include <QtQml/private/qqmlcomponentattached_p.h>
#include <QtQuickTimeline/private/qquickkeyframe_p.h>
#include <QtQuickTimeline/private/qquicktimeline_p.h>
#include <QtQuickTimeline/private/qquicktimelineanimation_p.h>

/*!
    \qmltype TimelineAnimationNode
    \inqmlmodule Morvane
    \inherits BlendTreeNode
    \brief A leaf of a blend tree: samples a Timeline at its own frame.

    The node makes itself the target of its \l animation, so the running TimelineAnimation
    drives the node's \l currentFrame instead of the timeline's. At each new frame the node
    evaluates every KeyframeGroup of its \l timeline and holds the values as its frame data.
    The timeline is only read: several nodes may sample one timeline, each at its own frame.

    When the node lets go of its animation (another animation or null is set, or the node is
    destroyed) while it is still the animation's target, it resets the animation's target to
    null.

    A node samples only while both \l animation and \l timeline are set. A node declared in
    QML samples once more when its document is complete, so a tree shows its pose at the
    stored frame even when no animation runs.
*/

/*!
    \qmlproperty TimelineAnimation TimelineAnimationNode::animation

    The animation that drives \l currentFrame. Setting it makes the node the animation's
    target object. The default is \c null.
*/

/*!
    \qmlproperty Timeline TimelineAnimationNode::timeline

    The timeline whose keyframe groups the node samples. The default is \c null.
*/

/*!
    \qmlproperty real TimelineAnimationNode::currentFrame

    The frame at which the timeline is sampled. Changes within qFuzzyCompare's tolerance are
    ignored. The default is \c -1.
*/

QTimelineAnimationNode::QTimelineAnimationNode(QObject *parent)
    : QBlendTreeNode(parent)
{
}

QQuickTimelineAnimation *QTimelineAnimationNode::animation() const
{
    return m_animation;
}

void QTimelineAnimationNode::setAnimation(QQuickTimelineAnimation *animation)
{
    if (m_animation == animation)
        return;
    if (m_animation) {
        disconnect(m_animationWatch);
        releaseAnimationTarget();
    }
    m_animation = animation;
    if (m_animation) {
        m_animationWatch = connect(m_animation, &QObject::destroyed, this, [this] {
            // As setAnimation(nullptr), but the dying animation is not touched.
            m_animation = nullptr;
            Q_EMIT animationChanged();
        });
    }
    updateAnimationTarget();
    const QPointer<QTimelineAnimationNode> alive(this);
    updateFrameData();
    if (alive)
        Q_EMIT animationChanged();
}

QQuickTimeline *QTimelineAnimationNode::timeline() const
{
    return m_timeline;
}

void QTimelineAnimationNode::setTimeline(QQuickTimeline *timeline)
{
    if (m_timeline == timeline)
        return;
    if (m_timeline)
        disconnect(m_timelineWatch);
    m_timeline = timeline;
    if (m_timeline) {
        m_timelineWatch = connect(m_timeline, &QObject::destroyed, this,
                                  [this] { setTimeline(nullptr); });
    }
    const QPointer<QTimelineAnimationNode> alive(this);
    updateFrameData();
    if (alive)
        Q_EMIT timelineChanged();
}

qreal QTimelineAnimationNode::currentFrame() const
{
    return m_currentFrame;
}

void QTimelineAnimationNode::setCurrentFrame(qreal frame)
{
    if (qFuzzyCompare(m_currentFrame, frame))
        return;
    m_currentFrame = frame;
    // A receiver of frameDataChanged() may delete this node.
    const QPointer<QTimelineAnimationNode> alive(this);
    updateFrameData();
    if (alive)
        Q_EMIT currentFrameChanged();
}

QTimelineAnimationNode::~QTimelineAnimationNode()
{
    releaseAnimationTarget();
}

// A property animation keeps its target as a raw pointer, and starting it on a deleted target
// crashes: a node that lets go of its animation also lets go of being its target.
void QTimelineAnimationNode::releaseAnimationTarget()
{
    if (m_animation && m_animation->target() == this)
        m_animation->setTargetObject(nullptr);
}

void QTimelineAnimationNode::updateAnimationTarget()
{
    if (m_animation)
        m_animation->setTargetObject(this);
}

void QTimelineAnimationNode::updateFrameData()
{
    if (!m_animation || !m_timeline)
        return;
    const qreal frame = m_currentFrame;
    const QQmlListReference groups(m_timeline, "keyframeGroups");
    if (!groups.isValid() || !groups.isReadable()) {
        m_sampledGroups.clear();
        m_frameData = QHash<QQmlProperty, QVariant>();
    } else if (!resampleInPlace(groups, frame)) {
        resample(groups, frame);
    }
    Q_EMIT frameDataChanged();
}

// The per-frame path: while no one else holds the table (neither a copy nor a reference from
// frameData()) and the groups still animate the same properties, only the values change, so
// they are written into the table where they stand.
// Until the groups are known unchanged the table is this node's alone, so values written before
// a change is found are overwritten by the full sample that follows.
bool QTimelineAnimationNode::resampleInPlace(const QQmlListReference &groups, qreal frame)
{
    if (m_frameDataHandedOut || !m_frameData.isDetached()
        || groups.count() != m_sampledGroups.size())
        return false;
    for (qsizetype i = 0; i < m_sampledGroups.size(); ++i) {
        const SampledGroup &sampled = m_sampledGroups.at(i);
        if (groups.at(i) != sampled.element)
            return false;
        if (!sampled.isGroup)
            continue;
        const auto *group = static_cast<const QQuickKeyframeGroup *>(sampled.element);
        if (group->target() != sampled.target || group->property() != sampled.property)
            return false;
        if (!sampled.value)
            continue;
        if (sampled.key.object() != sampled.target)
            return false; // the target died, and another object now lives at its address
        *sampled.value = group->evaluate(frame);
    }
    return true;
}

// A full sample into a fresh table. Keys are reused for groups whose target and property did
// not change, since building a QQmlProperty resolves the property by name.
void QTimelineAnimationNode::resample(const QQmlListReference &groups, qreal frame)
{
    QList<SampledGroup> sampledGroups(groups.count());
    QHash<QQmlProperty, QVariant> frameData;
    frameData.reserve(sampledGroups.size());
    for (qsizetype i = 0; i < sampledGroups.size(); ++i) {
        SampledGroup &sampled = sampledGroups[i];
        sampled.element = groups.at(i);
        const auto *group = qobject_cast<QQuickKeyframeGroup *>(sampled.element);
        if (!group)
            continue;
        sampled.isGroup = true;
        sampled.target = group->target();
        sampled.property = group->property();
        if (!sampled.target)
            continue;
        const SampledGroup *before = i < m_sampledGroups.size() ? &m_sampledGroups.at(i) : nullptr;
        const bool sameKey = before && before->element == sampled.element
                && before->target == sampled.target && before->property == sampled.property
                && before->key.object() == sampled.target;
        sampled.key = sameKey ? before->key : QQmlProperty(sampled.target, sampled.property);
        frameData.insert(sampled.key, group->evaluate(frame));
    }
    for (SampledGroup &sampled : sampledGroups) {
        if (sampled.target)
            sampled.value = &frameData.find(sampled.key).value();
    }
    m_sampledGroups = std::move(sampledGroups);
    m_frameData = std::move(frameData);
    m_frameDataHandedOut = false;
}

void QTimelineAnimationNode::classBegin()
{
}

void QTimelineAnimationNode::componentComplete()
{
    // QML binds timeline and animation before the keyframe groups complete, and a group
    // evaluates to null until then. Sample once more when the whole document is complete.
    // Asked for here rather than in classBegin(), the completion handler runs before the
    // document's own Component.onCompleted handlers, so they see the tree's pose.
    auto *attached = qobject_cast<QQmlComponentAttached *>(
            qmlAttachedPropertiesObject<QQmlComponent>(this));
    if (attached)
        connect(attached, &QQmlComponentAttached::completed, this,
                &QTimelineAnimationNode::updateFrameData);
}
