// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "qtimelineanimationnode.h"
#include "qframemixing_p.h"
#include "qkeyframeevaluator_p.h"

#include <QtQml/qqmlcomponent.h>
#include <QtQml/qqmlcontext.h>
#include <QtQml/qqmlinfo.h>
#include <QtQml/private/qqmlcomponentattached_p.h>
#include <QtQml/private/qqmlmetatype_p.h>
#include <QtQml/private/qqmlproperty_p.h>
#include <QtQuick/private/qquickanimation_p_p.h>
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
    QML samples when its document is complete, so a tree shows its pose at the stored frame
    even when no animation runs. Before a group's first keyframe the node shows what the
    timeline shows when it is enabled at that moment: it interpolates from the value the
    property has when the document completes, after its bindings ran.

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
    \qmlproperty real TimelineAnimationNode::currentFrame

    The frame at which the timeline is sampled. Changes within qFuzzyCompare's tolerance are
    ignored; a step between infinities is a change. The default is \c -1.
*/

QTimelineAnimationNode::QTimelineAnimationNode(QObject *parent) : QBlendTreeNode(parent)
{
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
        releaseAnimationTarget();
    }
    m_animation = animation;
    if (m_animation) {
        warnIfSharedAnimation(m_animation);
        m_animationWatch = connect(m_animation, &QObject::destroyed, this, [this] {
            // As setAnimation(nullptr), but the dying animation is not touched.
            m_animation = nullptr;
            Q_EMIT animationChanged();
        });
    }
    updateAnimationTarget();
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
        qmlWarning(this) << "the animation already drives another TimelineAnimationNode: an "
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
    const auto *d = static_cast<QQuickAbstractAnimationPrivate *>(QObjectPrivate::get(m_animation));
    if (!d->animationInstance || d->animationInstance->isStopped())
        return;
    const int time = m_animation->currentTime();
    const bool paused = m_animation->isPaused();
    m_animation->restart();
    m_animation->setCurrentTime(time);
    if (paused)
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
    if (m_timeline) {
        disconnect(m_timelineWatch);
        disconnect(m_timelineEnabledWatch);
    }
    m_timeline = timeline;
    if (m_timeline) {
        m_timelineWatch
            = connect(m_timeline, &QObject::destroyed, this, [this] { setTimeline(nullptr); });
        m_timelineEnabledWatch = connect(m_timeline, &QQuickTimeline::enabledChanged, this,
                                         &QTimelineAnimationNode::warnIfTimelineEnabled);
        warnIfTimelineEnabled();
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
    qmlWarning(this).nospace().noquote()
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
    if (fuzzyCompare(m_currentFrame, frame))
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
    if (!groups.count || !groups.at) {
        m_sampledGroups.clear();
        m_frameData = QHash<QQmlProperty, QVariant>();
        m_frameOrder.clear();
        frameLayoutChanged();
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
bool QTimelineAnimationNode::resampleInPlace(GroupList &groups, qreal frame)
{
    if (m_frameDataHandedOut || m_groupsChanged || !m_frameData.isDetached()
        || groups.count(&groups) != m_sampledGroups.size())
        return false;
    for (qsizetype i = 0; i < m_sampledGroups.size(); ++i) {
        const SampledGroup &sampled = m_sampledGroups.at(i);
        if (groups.at(&groups, i) != sampled.element)
            return false;
        if (!sampled.isGroup)
            continue;
        if (!sampled.elementGuard)
            return false; // the group died, and its address is not to be touched
        if (!sampled.value)
            continue;
        if (!sampled.targetGuard)
            return false; // the target died: the group would read it
        sampled.evaluator->evaluate(frame, sampled.value);
    }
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

namespace {

// One key per property: an alias stands for the property it names, so that nodes animating
// either blend together and, within a node, the later of two groups wins.
QQmlProperty frameKey(QObject *target, const QString &name)
{
    QQmlProperty property(target, name);
    if (!property.isProperty())
        return property;
    QObject *object = nullptr;
    QQmlPropertyIndex index;
    const QQmlPropertyIndex named = QQmlPropertyPrivate::propertyIndex(property);
    QQmlPropertyPrivate::findAliasTarget(target, named, &object, &index);
    if (!object || (object == target && index == named))
        return property;
    const QMetaProperty core = object->metaObject()->property(index.coreIndex());
    QString resolved = QString::fromUtf8(core.name());
    if (index.hasValueTypeIndex()) {
        const QMetaObject *valueType = QQmlMetaType::metaObjectForValueType(core.metaType());
        if (!valueType)
            return property;
        resolved += u'.' + QString::fromUtf8(valueType->property(index.valueTypeIndex()).name());
    }
    return QQmlProperty(object, resolved);
}

} // namespace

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
        qmlWarning(this).nospace().noquote()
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
    QHash<QQmlProperty, QVariant> frameData;
    frameData.reserve(sampledGroups.size());
    QList<QQmlProperty> keys;
    keys.reserve(sampledGroups.size());
    QHash<const QObject *, qsizetype> elements;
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
        sampled.key = sameKey ? before->key : frameKey(sampled.target, sampled.property);
        sampled.evaluator = before && before->evaluator
            ? before->evaluator
            : std::make_shared<QKeyframeEvaluator>(group);
        QVariant value;
        sampled.evaluator->evaluate(frame, &value);
        if (!writableKey(sampled, value)) {
            sampled.key = QQmlProperty();
            continue;
        }
        frameData.insert(sampled.key, std::move(value));
        keys.append(sampled.key);
    }
    for (SampledGroup &sampled : sampledGroups) {
        if (sampled.key.isValid())
            sampled.value = &frameData.find(sampled.key).value();
    }
    m_frameOrder = QFrameMixing::lastOccurrences(keys);
    m_sampledGroups = std::move(sampledGroups);
    m_frameData = std::move(frameData);
    m_frameDataHandedOut = false;
    frameLayoutChanged();
    watchGroups();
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
    auto *attached
        = qobject_cast<QQmlComponentAttached *>(qmlAttachedPropertiesObject<QQmlComponent>(this));
    if (attached) {
        connect(attached, &QQmlComponentAttached::completed, this,
                &QTimelineAnimationNode::handleDocumentCompleted);
    } else {
        handleDocumentCompleted();
    }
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

void QTimelineAnimationNode::handleDocumentCompleted()
{
    m_beingCreated = false;
    m_sampledGroups.clear(); // a full sample, which checks every group's property
    warnIfTimelineEnabled();
    updateFrameData();
}
