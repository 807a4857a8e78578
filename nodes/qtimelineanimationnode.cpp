// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "qtimelineanimationnode.h"
#include "engine/qdrivensource_p.h"
#include "engine/qqtaccess_p.h"
#include "qframemarkers_p.h"
#include "engine/qkeyframeevaluator_p.h"
#include "qleafplayback_p.h"
#include "qmorvanelogging_p.h"

#include <QtQml/qqmlcomponent.h>
#include <QtQml/qqmlcontext.h>
#include <QtQml/qqmlinfo.h>
#include <QtQuickTimeline/private/qquickkeyframe_p.h>
#include <QtQuickTimeline/private/qquicktimeline_p.h>
#include <QtQuickTimeline/private/qquicktimelineanimation_p.h>

#include <cmath>

// A leaf's cycle is its animation's range.
class QLeafCycle final : public QDrivenSource
{
public:
    explicit QLeafCycle(QTimelineAnimationNode *leaf) : m_leaf(leaf) { }

    bool hasCycle() const override
    {
        const QQuickTimelineAnimation *animation = m_leaf->animation();
        return animation && animation->from() != animation->to();
    }
    qreal cycleDuration() const override
    {
        return hasCycle() ? qMax(0, m_leaf->animation()->duration()) : 0;
    }
    qreal cycleProgress() const override
    {
        const QQuickTimelineAnimation *animation = m_leaf->animation();
        return hasCycle() ? QTimelineAnimationNode::progressBetween(
                       m_leaf->currentFrame(), animation->from(), animation->to())
                          : 0;
    }
    bool ownClockRuns() const override
    {
        return m_leaf->animation() && m_leaf->animation()->isRunning();
    }
    void driveCycle(qreal phase, int loops, bool backward) override
    {
        if (const QQuickTimelineAnimation *animation = m_leaf->animation()) {
            m_leaf->driveFrame(QTimelineAnimationNode::placeBetween(phase, animation->from(),
                                                                    animation->to()),
                               loops, backward);
        }
    }
    void reachDrivenMarkers() override { m_leaf->reachDrivenMarkers(); }
    QMetaObject::Connection
    relayMarkers(QObject *context, std::function<void(QFrameMarker *, qreal)> handler) override
    {
        return QObject::connect(m_leaf, &QTimelineAnimationNode::markerReached, context,
                                std::move(handler));
    }
    bool range(Range *range) const override
    {
        QTimelineAnimationNode::AnimationRange animation;
        if (!m_leaf->animationRange(&animation))
            return false;
        *range = { animation.from, animation.to, animation.duration, animation.running };
        return true;
    }
    qreal easedFrame(qreal progress) const override { return m_leaf->easedFrame(progress); }
    void moveTo(qreal frame) override { m_leaf->setCurrentFrame(frame); }

private:
    QTimelineAnimationNode *const m_leaf;
};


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

    A node samples only while both \l animation and \l timeline are set; a node without an
    animation warns once, the first time its \l currentFrame is written or its output is
    enabled. A node declared in QML samples when its document is complete, so a tree shows its
    pose at the stored frame even when no animation runs. Before a group's first keyframe the
    node shows what the timeline would show if it were enabled at the moment the first node
    takes it (when that node's document completes, or when the timeline is assigned to a node
    already complete): it interpolates from the value the property has then, after its
    bindings ran, for every value type. A later node on the same groups keeps those values,
    which are read once.

    A new frame that changes only values is sampled when the frame data is next read, by a
    node that mixes it or by an output: a leaf that nothing shows (a selector's resting source,
    a blend space's source outside the mix) does not sample its timeline, and when it is read
    again it shows its timeline at its current frame.

    The timeline is to stay disabled: an enabled timeline writes the same properties as the
    tree. A node warns once about an enabled timeline, and once about each group whose property
    does not exist, is read-only or cannot take the group's values; such a group is left out.
    A group or a target destroyed while the timeline still lists it is left out too.

    An alias and the property it names are one property for blending. Within one node the later
    of two groups on one property wins, and the values are written in the order of the groups,
    as the timeline applies them.
*/

/*!
    \qmlproperty TimelineAnimation TimelineAnimationNode::animation

    The animation that drives \l currentFrame. Setting it makes the node the animation's
    target object; an animation that is already running is restarted where it stands, so it
    drives the node at once. One animation drives one node: giving it to a second node warns
    and moves it to that node. The default is \c null.
*/

/*!
    \qmlproperty Timeline TimelineAnimationNode::timeline

    The timeline whose keyframe groups the node samples. The default is \c null.
*/

/*!
    \qmlproperty real TimelineAnimationNode::speed

    How fast the node's animation plays it: 2 twice as fast, 0 holds the frame, a negative
    value plays backward (wrapping in an endless animation, stopping at its start otherwise).
    It may change at any moment without a jump in the frame. A run at a speed other than 1
    lasts the animation's duration divided by |speed|, for ever at 0: Qt's TimelineAnimation
    has no rate of its own, so the node takes over its clock. Meanwhile the animation reads
    \c running true and \c paused true; at speed 1 again it resumes from where the node
    stands, and a run that reaches its end (or, backward, its start) stops the animation,
    which emits \c finished(). Pausing or resuming the animation while the node plays it at
    another speed acts on the animation only. \c NaN and the infinities are refused with a
    warning. The default is \c 1.
*/

/*!
    \qmlproperty real TimelineAnimationNode::cycleOffset

    The share of its cycle at which each run of the node's animation starts: at 0.25 an
    animation from 0 to 100 starts at frame 25 (at the easing's progress for a quarter of its
    duration), so two figures that share a tree do not march in step. A value outside 0 to 1
    is wrapped into it; \c NaN and the infinities are refused with a warning. Under a
    synchronizing blend space the space's own offset applies instead. The default is \c 0.
*/

/*!
    \qmlproperty real TimelineAnimationNode::currentFrame

    The frame at which the timeline is sampled. Changes within qFuzzyCompare's tolerance are
    ignored; a step between infinities is a change. The default is \c -1.
*/

/*!
    \qmlproperty list<FrameMarker> TimelineAnimationNode::markers
    \qmldefault

    The frames of the node at which something happens. While the node plays, each enabled
    marker whose frame the move passes emits FrameMarker::reached() once, and the node
    emits \l markerReached() for it right after, in the order of travel:

    \list
    \li The node plays while its own running \l animation writes its frame (the animation's
        job advanced), or while a BlendSpaceNode that is \l {AbstractBlendSpaceNode::running}{running}
        drives it from its advancing phase.
    \li A move reaches the frame it lands on and not the one it leaves, in either direction:
        a move backward, by an animation whose \c from is above its \c to, reaches the markers
        in descending order. Markers on one frame come in list order.
    \li A loop that wraps reaches the markers up to the animation's \c to, included, then
        those from its \c from, included, up to where it lands; a step over several loops
        reaches each marker once per loop passed. A wrap of a space's phase is a loop of each
        leaf it drives.
    \li A start (or restart) of the animation jumps to its \c from without reaching what it
        passes; a marker exactly on \c from is reached then, unless the node was on that frame
        already. So a clip started from 0 reaches a marker at 0 once.
    \li A seek reaches nothing: \l currentFrame written by a script or a binding, also while
        the animation runs (a write that is not a step of the animation's job is a seek), a
        jump of a paused animation, the writes of an animation that no longer is the node's,
        the takeover of an animation that was running when it was assigned, and every frame
        that a space sets other than by advancing its phase (its \c phase written, \c
        synchronizing switched on, a leaf entering the mix).
    \endlist

    \badcode
    frames:   0 --------- 30 -------------------- 100 | 0 --------- 30
    markers:  A           B                        C   | A           B
    play:     start ---------------------------------> wrap ---------->
    reached:  A           B                        C     A           B
    seek:          10 ===========================> 90       reaches nothing
    \endcode

    A marker is reached only while the node's \l {BlendTreeNode::effectiveWeight}
    {effective weight} is above \l markerWeightThreshold; the weight comes with the signal.
    A marker whose frame is not a finite number is never reached. A marker added, moved or
    enabled during a move counts from the next move. A handler that moves the node, gives it
    another animation, or destroys a marker or the node, ends the move: its markers not
    emitted yet are dropped. A node without markers pays nothing for them per frame. The
    default is an empty list.
*/

/*!
    \qmlproperty real TimelineAnimationNode::markerWeightThreshold

    The effective weight that the node must exceed for its markers to be reached; a threshold
    below 0 counts as 0, so a node at weight 0 never reaches a marker. A node that feeds no
    output reaches its markers with weight 1 while its own output is on, and not at all
    otherwise. The default is \c 0.
*/

/*!
    \qmlsignal TimelineAnimationNode::markerReached(FrameMarker marker, real weight)

    Emitted for each \a marker that a move of the node reaches, right after the marker's own
    \l {FrameMarker::reached()}{reached()}, with the node's effective \a weight.
*/

QTimelineAnimationNode::QTimelineAnimationNode(QObject *parent) : QBlendTreeNode(parent)
{
    connect(this, &QBlendTreeNode::outputEnabledChanged, this, [this] {
        if (outputEnabled())
            warnIfWithoutAnimation();
    });
}

QQuickTimelineAnimation *QTimelineAnimationNode::animation() const
{
    return m_animation;
}

void QTimelineAnimationNode::setAnimation(QQuickTimelineAnimation *animation)
{
    // A handler that runs from this node's destructor cannot make it the target of another
    // animation, which would keep a pointer to the freed node.
    if (m_animation == animation || m_beingDestroyed)
        return;
    if (m_animation) {
        disconnect(m_animationWatch);
        disconnect(m_runningWatch);
        releaseAnimationTarget();
    }
    m_animation = animation;
    if (m_markers)
        m_markers->interrupt();
    if (m_animation) {
        warnIfSharedAnimation(m_animation);
        m_animationWatch = connect(m_animation, &QObject::destroyed, this, [this] {
            // As setAnimation(nullptr), but the dying animation is not touched.
            m_animation = nullptr;
            Q_EMIT animationChanged();
        });
        // A switch that waits for the end of this node's cycle ends when the cycle stops.
        m_runningWatch = connect(m_animation, &QQuickAbstractAnimation::runningChanged, this,
                                 &QTimelineAnimationNode::cycleChanged);
    }
    updateAnimationTarget();
    if (m_playback)
        m_playback->setAnimation(m_animation);
    const QPointer<QTimelineAnimationNode> alive(this);
    takeRunningAnimation();
    if (alive)
        updateFrameData();
    if (alive)
        Q_EMIT animationChanged();
}

void QTimelineAnimationNode::warnIfSharedAnimation(QQuickTimelineAnimation *animation) const
{
    const auto *other = qobject_cast<const QTimelineAnimationNode *>(animation->target());
    if (other && other != this && other->m_animation == animation) {
        qmlNodeWarning(lcTree, this)
            << "the animation already drives another TimelineAnimationNode: an "
               "animation drives one node, from now on this one";
    }
}

// An animation that has started resolved its target then, so it would drive this node only from
// its next start: it is restarted at the time where it stands. One that is only set to run
// (its document is not complete) takes this node as its target when it starts.
void QTimelineAnimationNode::takeRunningAnimation()
{
    if (!m_animation)
        return;
    if (!QQtAccess::hasStarted(m_animation))
        return;
    const int time = m_animation->currentTime();
    const bool paused = m_animation->isPaused();
    // The restart only hands the animation over: its jumps are seeks, and the markers play
    // on from the next step.
    if (m_markers)
        m_markers->setSeeking(true);
    const QPointer<QTimelineAnimationNode> alive(this);
    m_animation->restart();
    if (alive)
        m_animation->setCurrentTime(time);
    if (alive && m_markers)
        m_markers->setSeeking(false);
    if (alive && paused)
        m_animation->pause();
}

QQuickTimeline *QTimelineAnimationNode::timeline() const
{
    return m_timeline;
}

void QTimelineAnimationNode::setTimeline(QQuickTimeline *timeline)
{
    if (m_timeline == timeline)
        return;
    // A table left as it was (the timeline destroyed) is the one that the last frame announced.
    settleFrameData();
    m_timelineDying = false;
    if (m_timeline) {
        disconnect(m_timelineWatch);
        disconnect(m_timelineEnabledWatch);
    }
    m_timeline = timeline;
    if (m_timeline) {
        m_timelineWatch
            = connect(m_timeline, &QObject::destroyed, this, [this] {
                  m_timelineDying = true;
                  setTimeline(nullptr);
              });
        m_timelineEnabledWatch = connect(m_timeline, &QQuickTimeline::enabledChanged, this,
                                         &QTimelineAnimationNode::warnIfTimelineEnabled);
        warnIfTimelineEnabled();
        // Given after completion, the node takes the Timeline now, with the values its
        // properties have now; during creation it does so when its document completes.
        if (!m_beingCreated)
            readBaseValues();
    }
    const QPointer<QTimelineAnimationNode> alive(this);
    updateFrameData();
    if (alive)
        Q_EMIT timelineChanged();
}

void QTimelineAnimationNode::warnIfTimelineEnabled()
{
    if (m_beingCreated || !m_timeline || !m_timeline->enabled()
        || m_warnedEnabledTimeline == m_timeline)
        return;
    m_warnedEnabledTimeline = m_timeline;
    const QQmlContext *context = qmlContext(m_timeline);
    QString name = context ? context->nameForObject(m_timeline) : QString();
    if (name.isEmpty())
        name = m_timeline->objectName();
    qmlNodeWarning(lcOutput, this).nospace().noquote()
        << "the Timeline " << name
        << " is enabled: it writes the same properties as the tree, "
           "set its enabled to false";
}

qreal QTimelineAnimationNode::currentFrame() const
{
    return m_currentFrame;
}

void QTimelineAnimationNode::setCurrentFrame(qreal frame)
{
    moveFrame(frame, false, -1);
}

void QTimelineAnimationNode::driveFrame(qreal frame, int loops, bool backward)
{
    moveFrame(frame, true, loops, backward);
}

// A frame written through the property plays when the node's own animation wrote it; a driven
// one plays when the space advanced its phase. The markers come after the frame is shown: a
// driven node's once the space that drives it has mixed.
void QTimelineAnimationNode::moveFrame(qreal frame, bool driven, int loops, bool backward)
{
    m_frameWritten = true;
    warnIfWithoutAnimation();
    // Every write tells where the animation's job stands, also one that moves nothing.
    const bool marked = m_markers && !m_markers->isEmpty();
    QFrameMarkers::Travel travel;
    if (marked) {
        travel
            = driven ? QFrameMarkers::driven(m_animation, loops, backward)
                     : m_markers->travelOf(m_animation);
    }
    if (fuzzyCompare(m_currentFrame, frame))
        return;
    quint64 move = 0;
    if (marked) {
        m_markers->interrupt();
        move = m_markers->moves();
    }
    const qreal left = std::exchange(m_currentFrame, frame);
    // A receiver of frameDataChanged() may delete this node.
    const QPointer<QTimelineAnimationNode> alive(this);
    updateFrameData();
    if (alive)
        Q_EMIT currentFrameChanged();
    if (!alive || !marked || !m_markers)
        return;
    if (driven)
        m_markers->hold(left, frame, travel, move);
    else
        m_markers->reach(left, frame, travel, m_markerWeightThreshold, move);
}

void QTimelineAnimationNode::reachDrivenMarkers()
{
    if (m_markers)
        m_markers->reachHeld(m_markerWeightThreshold);
}

bool QTimelineAnimationNode::animationRange(AnimationRange *range) const
{
    if (!m_animation)
        return false;
    *range = { m_animation->from(), m_animation->to(), m_animation->duration(),
               m_animation->isRunning() };
    return true;
}

qreal QTimelineAnimationNode::easedFrame(qreal progress) const
{
    if (!m_animation)
        return m_currentFrame;
    return placeBetween(m_animation->easing().valueForProgress(progress), m_animation->from(),
                        m_animation->to());
}

QDrivenSource *QTimelineAnimationNode::drivenSource()
{
    if (!m_cycle)
        m_cycle = std::make_unique<QLeafCycle>(this);
    return m_cycle.get();
}

QQmlListProperty<QFrameMarker> QTimelineAnimationNode::markers()
{
    if (!m_markers)
        m_markers = std::make_unique<QFrameMarkers>(this);
    return m_markers->list();
}

qreal QTimelineAnimationNode::markerWeightThreshold() const
{
    return m_markerWeightThreshold;
}

void QTimelineAnimationNode::setMarkerWeightThreshold(qreal threshold)
{
    if (fuzzyCompare(m_markerWeightThreshold, threshold))
        return;
    m_markerWeightThreshold = threshold;
    Q_EMIT markerWeightThresholdChanged();
}

// The leaf's cycle is its animation's run from its from to its to, while the animation runs.
bool QTimelineAnimationNode::cyclePhase(qreal *phase) const
{
    if (!m_animation || !m_animation->isRunning() || m_animation->from() == m_animation->to())
        return false;
    *phase = qBound(0.0, progressBetween(m_currentFrame, m_animation->from(), m_animation->to()),
                    1.0);
    return true;
}

// A running animation is moved to the time of the phase in its loop, so it plays on from
// there; a leaf whose animation stands is moved to the frame.
void QTimelineAnimationNode::seekCycle(qreal phase)
{
    if (!m_animation || m_animation->from() == m_animation->to())
        return;
    if (!m_animation->isRunning()) {
        setCurrentFrame(placeBetween(phase, m_animation->from(), m_animation->to()));
        return;
    }
    // The animation's time counts every loop so far; its public time only the current one.
    const int duration = m_animation->duration();
    m_animation->setCurrentTime(QQtAccess::currentLoop(m_animation) * duration
                                + qRound(phase * duration));
}

qreal QTimelineAnimationNode::speed() const
{
    return m_speed;
}

void QTimelineAnimationNode::setSpeed(qreal speed)
{
    if (!replaceFinite(m_speed, speed, "speed"))
        return;
    playback()->setSpeed(speed);
    Q_EMIT speedChanged();
}

qreal QTimelineAnimationNode::cycleOffset() const
{
    return m_cycleOffset;
}

void QTimelineAnimationNode::setCycleOffset(qreal offset)
{
    if (!replaceFinite(m_cycleOffset, qIsFinite(offset) ? wrappedShare(offset) : offset,
                       "cycleOffset"))
        return;
    playback()->setCycleOffset(m_cycleOffset);
    Q_EMIT cycleOffsetChanged();
}

QLeafPlayback *QTimelineAnimationNode::playback()
{
    if (!m_playback) {
        // The playback's frames are play, as the animation's own steps are.
        m_playback = new QLeafPlayback(this, [this](qreal progress, int loops, bool backward) {
            const QPointer<QTimelineAnimationNode> alive(this);
            moveFrame(easedFrame(progress), true, loops, backward);
            if (alive)
                reachDrivenMarkers();
        });
        m_playback->setAnimation(m_animation);
    }
    return m_playback;
}

QTimelineAnimationNode::~QTimelineAnimationNode()
{
    // A consumer keeps the last table of a source that dies: the one its frame announced.
    settleFrameData();
    m_beingDestroyed = true;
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
    // While its document is created the node does not sample: nothing the tree writes may
    // reach a property before the values before the first keyframes are read.
    if (!m_animation || !m_timeline || m_beingCreated)
        return;
    const qreal frame = m_currentFrame;
    // Read through the list's functions: a list reference would look the property up by name.
    GroupList groups = m_timeline->keyframeGroups();
    const bool inPlace = groups.count && groups.at && mayResampleInPlace(groups);
    setFrameDataPending(inPlace);
    if (!groups.count || !groups.at) {
        m_sampledGroups.clear();
        setFrameData(QFrameSlots());
    } else if (!inPlace) {
        resample(groups, frame);
    }
    Q_EMIT frameDataChanged();
}

// Only the values change: the sample waits for a reader, and a leaf whose table nothing reads
// (a selector's resting source, a space's source outside the mix) does not sample.
void QTimelineAnimationNode::computePendingFrameData()
{
    // A timeline being destroyed is no longer one to ask for its list; its groups still live.
    if (m_timelineDying) {
        resampleInPlace(nullptr, m_currentFrame);
        return;
    }
    GroupList groups = m_timeline ? m_timeline->keyframeGroups() : GroupList();
    if (!groups.count || !groups.at)
        return;
    if (!resampleInPlace(&groups, m_currentFrame))
        resample(groups, m_currentFrame);
}

bool QTimelineAnimationNode::mayResampleInPlace(GroupList &groups) const
{
    return mayDefer() && !m_frameDataHandedOut && !m_sampledGroups.isEmpty() && groupsKept(&groups);
}

// No group was added, removed or changed since the last full sample, as far as known here.
bool QTimelineAnimationNode::groupsKept(GroupList *groups) const
{
    return !m_groupsChanged && (!groups || groups->count(groups) == m_sampledGroups.size());
}

// The per-frame path: while no one else holds the table (neither a copy nor a reference from
// frameData()) and the groups still animate the same properties, only the values change, so
// they are written into the table where they stand.
// Until the groups are known unchanged the table is this node's alone, so values written before
// a change is found are overwritten by the full sample that follows.
bool QTimelineAnimationNode::resampleInPlace(GroupList *groups, qreal frame)
{
    if (!mayUpdateInPlace() || !groupsKept(groups))
        return false;
    QKeyframeEvaluator::Interpolators interpolators;
    for (qsizetype i = 0; i < m_sampledGroups.size(); ++i) {
        const SampledGroup &sampled = m_sampledGroups.at(i);
        if (groups && groups->at(groups, i) != sampled.element)
            return false;
        if (!sampled.isGroup)
            continue;
        if (!sampled.elementGuard)
            return false; // the group died, and its address is not to be touched
        if (!sampled.value)
            continue;
        if (!sampled.targetGuard)
            return false; // the target died: the group would read it
        sampled.evaluator->evaluate(frame, sampled.value, interpolators);
    }
    ++m_sampleCount;
    return true;
}

// The entry that the last full sample made for element: at the same index as a rule, else
// looked up, so that a group moved in the list keeps what is known about it.
const QTimelineAnimationNode::SampledGroup *
QTimelineAnimationNode::sampledBefore(qsizetype index, const QObject *element,
                                      QHash<const QObject *, qsizetype> &elements) const
{
    if (index < m_sampledGroups.size() && m_sampledGroups.at(index).element == element)
        return &m_sampledGroups.at(index);
    if (elements.isEmpty()) {
        for (qsizetype i = 0; i < m_sampledGroups.size(); ++i)
            elements.insert(m_sampledGroups.at(i).element, i);
    }
    const auto found = elements.constFind(element);
    return found == elements.cend() ? nullptr : &m_sampledGroups.at(found.value());
}

// Whether the group's values can be written through its key; warns once per group and
// property about one that cannot, as the timeline itself would fail to write it.
bool QTimelineAnimationNode::writableKey(const SampledGroup &sampled, const QVariant &value)
{
    const char *problem = nullptr;
    if (!sampled.key.isValid())
        problem = "has no property";
    else if (!sampled.key.isWritable())
        problem = "cannot write the read-only property";
    else if (value.isValid() && !value.canConvert(sampled.key.propertyMetaType()))
        problem = "gives values of a type that cannot be written to";
    if (!problem)
        return true;
    const std::pair<const QObject *, QString> cause(sampled.element, sampled.property);
    if (!m_warnedGroups.contains(cause)) {
        m_warnedGroups.insert(cause);
        qmlNodeWarning(lcTree, this).nospace().noquote()
            << "a KeyframeGroup on " << sampled.target << " " << problem << " \""
            << sampled.property << "\"; it is left out";
    }
    return false;
}

// A full sample into a fresh table. Keys are reused for groups whose target and property did
// not change, since building a QQmlProperty resolves the property by name. Groups and targets
// that died since a sample are left out: the timeline and the groups still point at them.
void QTimelineAnimationNode::resample(GroupList &groups, qreal frame)
{
    QList<SampledGroup> sampledGroups(groups.count(&groups));
    QList<QVariant> values(sampledGroups.size());
    QHash<const QObject *, qsizetype> elements;
    QKeyframeEvaluator::Interpolators interpolators;
    for (qsizetype i = 0; i < sampledGroups.size(); ++i) {
        SampledGroup &sampled = sampledGroups[i];
        sampled.element = groups.at(&groups, i);
        const SampledGroup *before = sampledBefore(i, sampled.element, elements);
        if (before && !before->elementGuard)
            continue; // dead: stays marked as such
        sampled.elementGuard = sampled.element;
        auto *group = qobject_cast<QQuickKeyframeGroup *>(sampled.element);
        if (!group)
            continue;
        sampled.isGroup = true;
        sampled.target = group->target();
        sampled.property = group->property();
        const bool sameTarget = before && before->target == sampled.target;
        if (!sampled.target || (sameTarget && !before->targetGuard))
            continue;
        sampled.targetGuard = sampled.target;
        const bool sameKey = sameTarget && before->property == sampled.property
            && before->key.object() == sampled.target;
        sampled.key = sameKey ? before->key
                              : QQtAccess::resolvedProperty(sampled.target, sampled.property);
        sampled.evaluator = before && before->evaluator
            ? before->evaluator
            : std::make_shared<QKeyframeEvaluator>(group);
        sampled.evaluator->evaluate(frame, &values[i], interpolators);
        if (!writableKey(sampled, values.at(i))) {
            sampled.key = QQmlProperty();
            continue;
        }
        sampled.slotKey = sameKey && before->slotKey ? before->slotKey
                                                     : QFrameProperty::intern(sampled.key);
    }
    setFrameData(sampledSlots(sampledGroups, values));
    m_sampledGroups = std::move(sampledGroups);
    ++m_sampleCount;
    watchGroups();
}

// Two groups that animate the same property write one slot, at the later group's place and
// with its value, as the timeline's later group is the one that shows. The slots stay where
// they are: the table moves with its storage.
QFrameSlots QTimelineAnimationNode::sampledSlots(QList<SampledGroup> &sampledGroups,
                                                 QList<QVariant> &values)
{
    QHash<const QFrameProperty *, qsizetype> last;
    for (qsizetype i = 0; i < sampledGroups.size(); ++i) {
        if (sampledGroups.at(i).key.isValid())
            last.insert(sampledGroups.at(i).slotKey.get(), i);
    }
    QFrameSlots entries;
    entries.reserve(last.size());
    QHash<const QFrameProperty *, qsizetype> placed;
    for (qsizetype i = 0; i < sampledGroups.size(); ++i) {
        const SampledGroup &sampled = sampledGroups.at(i);
        if (sampled.key.isValid() && last.value(sampled.slotKey.get()) == i) {
            placed.insert(sampled.slotKey.get(), entries.size());
            entries.append({ sampled.slotKey, std::move(values[i]) });
        }
    }
    QFrameSlot *const stored = entries.data();
    for (SampledGroup &sampled : sampledGroups) {
        if (sampled.key.isValid())
            sampled.value = &stored[placed.value(sampled.slotKey.get())].value;
    }
    return entries;
}

// Groups announce a new target or property; comparing the names on every frame would not be
// cheaper than this.
void QTimelineAnimationNode::watchGroups()
{
    for (const QMetaObject::Connection &watch : std::as_const(m_groupWatches))
        disconnect(watch);
    m_groupWatches.clear();
    m_groupsChanged = false;
    const auto changed = [this] { m_groupsChanged = true; };
    for (const SampledGroup &sampled : std::as_const(m_sampledGroups)) {
        if (!sampled.isGroup)
            continue;
        const auto *group = static_cast<QQuickKeyframeGroup *>(sampled.element);
        m_groupWatches.append(connect(group, &QQuickKeyframeGroup::targetChanged, this, changed));
        m_groupWatches.append(connect(group, &QQuickKeyframeGroup::propertyChanged, this, changed));
    }
}

void QTimelineAnimationNode::classBegin()
{
    m_beingCreated = true;
}

void QTimelineAnimationNode::componentComplete()
{
    // Bindings have run and no node of the document has sampled yet: the values that the
    // timeline would interpolate from if it were enabled now are read here, before any node
    // writes, and the node samples when the whole document is complete, which is also when
    // the keyframe groups have their keyframes. Asked for here rather than in classBegin(),
    // the completion handler runs before the document's own Component.onCompleted handlers,
    // so they see the tree's pose.
    readBaseValues();
    if (!QQtAccess::whenDocumentCompleted(this, this, [this] { handleDocumentCompleted(); }))
        handleDocumentCompleted();
}

namespace {
constexpr char BaseReadMark[] = "_q_morvaneBaseRead";
}

// As an enabled timeline does when it starts, but once per group: a node completed later, when
// the tree may have written the properties, keeps the values read first.
void QTimelineAnimationNode::readBaseValues()
{
    if (!m_timeline)
        return;
    const QQmlListReference groups(m_timeline, "keyframeGroups");
    for (qsizetype i = 0, count = groups.isReadable() ? groups.count() : 0; i < count; ++i) {
        // The mark is a dynamic property, so that it lives and dies with the group.
        QObject *const element = groups.at(i);
        auto *group = qobject_cast<QQuickKeyframeGroup *>(element);
        if (!group || element->property(BaseReadMark).toBool())
            continue;
        element->setProperty(BaseReadMark, true);
        group->init();
    }
}

// A node without an animation never samples, which nothing else would show. While its document
// is created the animation may still come after the frame, so the check waits for completion.
void QTimelineAnimationNode::warnIfWithoutAnimation()
{
    if (m_animation || m_beingCreated || m_warnedWithoutAnimation
        || !(m_frameWritten || outputEnabled()))
        return;
    m_warnedWithoutAnimation = true;
    qmlNodeWarning(lcTree, this) << "this node has no animation: it samples its timeline only while it has "
                        "both, so its currentFrame and its output show nothing";
}

void QTimelineAnimationNode::handleDocumentCompleted()
{
    m_beingCreated = false;
    warnIfWithoutAnimation();
    m_sampledGroups.clear(); // a full sample, which checks every group's property
    warnIfTimelineEnabled();
    updateFrameData();
}
