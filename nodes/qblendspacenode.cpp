// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "qblendspacenode.h"
#include "qnodeclock_p.h"
#include "qtimelineanimationnode.h"

#include <QtCore/qpointer.h>
#include <QtQml/qqmlinfo.h>
#include <QtQuickTimeline/private/qquicktimelineanimation_p.h>

#include <algorithm>
#include <cmath>

/*!
    \qmltype BlendSpaceNode
    \inqmlmodule Morvane
    \inherits BlendTreeNode
    \brief Mixes any number of nodes laid out along one axis, and can keep its leaves in step.

    Point \c i of the space is \c{sources[i]} at \c{positions[i]}. The points are ordered by
    position; points at equal positions keep their list order. At or below the first position
    the frame data is the first point's, at or above the last position the last point's. In
    between, with \c a the last point at or below \l value and \c b the next one, the frame
    data is exactly what a BlendAnimationNode with \c a as \c source1, \c b as \c source2 and
    the weight \c{(value - a) / (b - a)} gives. With one point the frame data is its source's;
    with none it is empty.

    The node recomputes when \l value, \l sources or \l positions change, and when a source in
    the current mix changes its frame data. A source whose share is 0 makes it neither
    recompute nor emit, so a space over many clips costs per frame what its two mixed clips
    cost.

    While \l synchronizing is true, the node drives the \l {TimelineAnimationNode::currentFrame}
    {currentFrame} of each TimelineAnimationNode that is directly in \l sources and in the
    current mix from one \l phase: a leaf whose animation runs from \c from to \c to is set to
    \c{from + phase * (to - from)}, and a leaf that enters the mix is set before the node
    recomputes. While \l running is also true, the phase advances on Qt's animation clock and
    cycles in the share-weighted mean of the mixed leaves' durations, so clips of different
    lengths stay in step while they are mixed. The node neither starts nor stops the leaves'
    animations; a leaf whose animation runs while the node drives it gets one warning. Sources
    that are not leaves are mixed but not driven.

    Mistakes get a warning, never a crash: entries of one list beyond the other's length and
    points whose position is not finite are ignored, a \l value that is not a number gives the
    first point's frame data, and a \l sources assignment in which one source would make the
    tree a cycle is refused whole. A source that is destroyed becomes \c null in \l sources, and
    a \c null source is no point of the space.
*/

/*!
    \qmlproperty list<BlendTreeNode> BlendSpaceNode::sources

    The nodes that the space mixes, one per entry of \l positions. Assigning a list in which one
    source would make the tree a cycle is refused with a warning naming its index, and the
    node keeps its previous sources. The default is an empty list.
*/

/*!
    \qmlproperty list<real> BlendSpaceNode::positions

    Where each source lies on the axis of \l value. A position that is not finite leaves its
    point out, with a warning. The default is an empty list.
*/

/*!
    \qmlproperty real BlendSpaceNode::value

    The place on the axis at which the node samples. Changes within qFuzzyCompare's tolerance
    are ignored; a step between infinities is a change. The default is \c 0.
*/

/*!
    \qmlproperty list<real> BlendSpaceNode::weights

    Read-only: each source's share in the current frame data, one entry per source, 0 for
    sources outside the mix. The shares in the mix add up to 1.
*/

/*!
    \qmlproperty bool BlendSpaceNode::synchronizing

    Whether the node drives the mixed leaves from \l phase. Switching it on takes the phase
    from the mixed leaf with the largest share, so the pose does not jump; switching it off
    leaves every leaf where it is. The default is \c false.
*/

/*!
    \qmlproperty bool BlendSpaceNode::running

    Whether \l phase advances with time while the node is \l synchronizing. The default is
    \c false.
*/

/*!
    \qmlproperty real BlendSpaceNode::phase

    Where the driven leaves are in their cycle, from 0 up to 1, where it wraps. Writing
    it seeks: the mixed leaves move at once. A value outside that range is wrapped into it; one
    that is not finite is ignored with a warning. The default is \c 0.
*/

namespace {

qreal wrapped(qreal phase)
{
    phase -= std::floor(phase);
    return phase < 1 ? phase : 0;
}

// A leaf's animation, when it gives the leaf a range to be driven through.
QQuickTimelineAnimation *rangeOf(const QTimelineAnimationNode *leaf)
{
    QQuickTimelineAnimation *animation = leaf ? leaf->animation() : nullptr;
    return animation && animation->from() != animation->to() ? animation : nullptr;
}

} // namespace

QBlendSpaceNode::QBlendSpaceNode(QObject *parent)
    : QBlendTreeNode(parent), m_clock(new QNodeClock(this, [this](int step) { advance(step); }))
{
}

QQmlListProperty<QBlendTreeNode> QBlendSpaceNode::sources()
{
    if (++m_listToken == 0)
        ++m_listToken;
    return QQmlListProperty<QBlendTreeNode>(this, reinterpret_cast<void *>(m_listToken),
                                            &appendSource, &sourceCount, &sourceAt, &clearSources,
                                            &replaceSource, &removeLastSource);
}

QList<QBlendTreeNode *> QBlendSpaceNode::sourceList() const
{
    return m_sources;
}

bool QBlendSpaceNode::setSourceList(const QList<QBlendTreeNode *> &sources)
{
    if (m_sources == sources)
        return true;
    for (qsizetype index = 0; index < sources.size(); ++index) {
        if (refusesSource(sources.at(index), index))
            return false;
    }
    applySources(sources);
    return true;
}

void QBlendSpaceNode::appendSource(QQmlListProperty<QBlendTreeNode> *list, QBlendTreeNode *source)
{
    auto *node = static_cast<QBlendSpaceNode *>(list->object);
    const auto token = reinterpret_cast<quintptr>(list->data);
    if (token == node->m_refusedToken)
        return;
    if (!node->refusesSource(source, node->m_sources.size())) {
        node->applySources(node->m_sources + QList<QBlendTreeNode *> { source });
    } else if (token == node->m_assignmentToken) {
        node->m_refusedToken = token;
        QList<QBlendTreeNode *> before;
        for (const QPointer<QBlendTreeNode> &source :
             std::as_const(node->m_sourcesBeforeAssignment))
            before.append(source.data());
        node->setSourceList(before);
    }
}

qsizetype QBlendSpaceNode::sourceCount(QQmlListProperty<QBlendTreeNode> *list)
{
    return static_cast<QBlendSpaceNode *>(list->object)->m_sources.size();
}

QBlendTreeNode *QBlendSpaceNode::sourceAt(QQmlListProperty<QBlendTreeNode> *list, qsizetype index)
{
    return static_cast<QBlendSpaceNode *>(list->object)->m_sources.value(index);
}

void QBlendSpaceNode::clearSources(QQmlListProperty<QBlendTreeNode> *list)
{
    auto *node = static_cast<QBlendSpaceNode *>(list->object);
    // Sources may be destroyed while the assignment runs.
    node->m_sourcesBeforeAssignment.clear();
    for (QBlendTreeNode *source : std::as_const(node->m_sources))
        node->m_sourcesBeforeAssignment.append(source);
    node->m_assignmentToken = reinterpret_cast<quintptr>(list->data);
    node->m_refusedToken = 0;
    node->setSourceList({});
}

void QBlendSpaceNode::replaceSource(QQmlListProperty<QBlendTreeNode> *list, qsizetype index,
                                    QBlendTreeNode *source)
{
    auto *node = static_cast<QBlendSpaceNode *>(list->object);
    if (index < 0 || index >= node->m_sources.size())
        return;
    if (node->refusesSource(source, index))
        return;
    QList<QBlendTreeNode *> sources = node->m_sources;
    sources[index] = source;
    node->applySources(sources);
}

void QBlendSpaceNode::removeLastSource(QQmlListProperty<QBlendTreeNode> *list)
{
    auto *node = static_cast<QBlendSpaceNode *>(list->object);
    if (!node->m_sources.isEmpty())
        node->applySources(node->m_sources.first(node->m_sources.size() - 1));
}

// An input listed already passes: it closes no cycle.
bool QBlendSpaceNode::refusesSource(const QBlendTreeNode *source, qsizetype index) const
{
    return refusesInput(source, QStringLiteral("sources[%1]").arg(index));
}

// Each distinct source is recorded once, so a source listed twice recomputes the node once.
void QBlendSpaceNode::applySources(const QList<QBlendTreeNode *> &sources)
{
    const QList<QBlendTreeNode *> old = std::exchange(m_sources, sources);
    for (qsizetype index = 0; index < old.size(); ++index) {
        QBlendTreeNode *source = old.at(index);
        if (old.indexOf(source) == index && !m_sources.contains(source)) {
            removeInput(source);
            m_warnedLeaves.remove(source);
        }
    }
    for (qsizetype index = 0; index < m_sources.size(); ++index) {
        QBlendTreeNode *source = m_sources.at(index);
        if (m_sources.indexOf(source) == index && !old.contains(source))
            addInput(source);
    }
    rebuildPoints();
    const QPointer<QBlendSpaceNode> alive(this);
    recompute(true);
    if (alive)
        Q_EMIT sourcesChanged();
}

void QBlendSpaceNode::rebuildPoints()
{
    const qsizetype count = qMin(m_sources.size(), m_positions.size());
    QList<Point> points;
    points.reserve(count);
    for (qsizetype index = 0; index < count; ++index) {
        QBlendTreeNode *source = m_sources.at(index);
        const qreal position = m_positions.at(index);
        if (source && std::isfinite(position))
            points.append(
                { position, index, source, qobject_cast<QTimelineAnimationNode *>(source) });
    }
    std::stable_sort(points.begin(), points.end(),
                     [](const Point &a, const Point &b) { return a.position < b.position; });
    m_points = std::move(points);
    m_mix = Mix();
    m_mixed[0] = m_mixed[1] = nullptr;
    m_pointsRebuilt = true;
    // Lists assigned one after the other differ in length for a moment: the check waits for
    // the event loop, so only a lasting difference is reported.
    if (m_sources.size() != m_positions.size() && !m_lengthCheckPending) {
        m_lengthCheckPending = true;
        QMetaObject::invokeMethod(this, &QBlendSpaceNode::checkLengths, Qt::QueuedConnection);
    }
}

void QBlendSpaceNode::checkLengths()
{
    m_lengthCheckPending = false;
    if (m_sources.size() == m_positions.size())
        return;
    const qsizetype extra = qAbs(m_sources.size() - m_positions.size());
    qmlWarning(this).nospace().noquote()
        << m_sources.size() << " sources and " << m_positions.size() << " positions: the last "
        << extra << (m_sources.size() > m_positions.size() ? " sources" : " positions")
        << " are ignored";
}

QList<qreal> QBlendSpaceNode::positions() const
{
    return m_positions;
}

void QBlendSpaceNode::setPositions(const QList<qreal> &positions)
{
    if (m_positions == positions)
        return;
    m_positions = positions;
    for (qsizetype index = 0; index < m_positions.size(); ++index) {
        if (!std::isfinite(m_positions.at(index))) {
            qmlWarning(this).nospace()
                << "positions[" << index << "] is not a finite number: the point is ignored";
        }
    }
    rebuildPoints();
    const QPointer<QBlendSpaceNode> alive(this);
    recompute(true);
    if (alive)
        Q_EMIT positionsChanged();
}

qreal QBlendSpaceNode::value() const
{
    return m_value;
}

void QBlendSpaceNode::setValue(qreal value)
{
    if (fuzzyCompare(m_value, value))
        return;
    m_value = value;
    const QPointer<QBlendSpaceNode> alive(this);
    recompute(true);
    if (alive)
        Q_EMIT valueChanged();
}

QList<qreal> QBlendSpaceNode::weights() const
{
    return m_weights;
}

// At or below the first position, and for a value that is not a number, the first point
// alone; at or above the last, the last alone; else the two around the value, by the rules of
// BlendAnimationNode's weight.
QBlendSpaceNode::Mix QBlendSpaceNode::mixAt(qreal value) const
{
    Mix mix;
    if (m_points.isEmpty())
        return mix;
    if (!(value > m_points.constFirst().position)) {
        mix.first = 0;
        return mix;
    }
    if (value >= m_points.constLast().position) {
        mix.first = m_points.size() - 1;
        return mix;
    }
    const auto above
        = std::upper_bound(m_points.cbegin(), m_points.cend(), value,
                           [](qreal value, const Point &point) { return value < point.position; });
    const qsizetype second = above - m_points.cbegin();
    const qreal low = m_points.at(second - 1).position;
    mix.weight = (value - low) / (above->position - low);
    if (mix.weight <= 0) {
        mix.first = second - 1;
    } else if (mix.weight >= 1) {
        mix.first = second;
    } else {
        mix.first = second - 1;
        mix.second = second;
    }
    return mix;
}

qreal QBlendSpaceNode::share(const Mix &mix, int slot) const
{
    if (slot == 1)
        return mix.second < 0 ? 0 : mix.weight;
    return mix.first < 0 ? 0 : mix.second < 0 ? 1 : 1 - mix.weight;
}

void QBlendSpaceNode::recompute(bool drive)
{
    Mix mix = mixAt(m_value);
    if (drive && m_synchronizing) {
        if (!driveLeaves(mix))
            return;
        // The leaves' consumers ran, and may have changed this node.
        mix = mixAt(m_value);
    }
    if (mix.first < 0)
        takeFrameData(nullptr);
    else if (mix.second < 0)
        takeFrameData(m_points.at(mix.first).source);
    else
        blendFrameData(m_points.at(mix.first).source, m_points.at(mix.second).source, mix.weight);
    if (!updateWeights(mix)) {
        Q_EMIT frameDataChanged();
        return;
    }
    const QPointer<QBlendSpaceNode> alive(this);
    Q_EMIT frameDataChanged();
    if (alive)
        Q_EMIT weightsChanged();
}

// Stores the mix; returns whether a share changed.
bool QBlendSpaceNode::updateWeights(const Mix &mix)
{
    const bool rebuilt = std::exchange(m_pointsRebuilt, false);
    if (!rebuilt && mix.first == m_mix.first && mix.second == m_mix.second
        && (mix.second < 0 || mix.weight == m_mix.weight))
        return false;
    QList<qreal> weights(m_sources.size(), 0);
    for (int slot = 0; slot < 2; ++slot) {
        const qsizetype point = slot == 0 ? mix.first : mix.second;
        m_mixed[slot] = point < 0 ? nullptr : m_points.at(point).source;
        if (point >= 0)
            weights[m_points.at(point).index] = share(mix, slot);
    }
    m_mix = mix;
    if (weights == m_weights)
        return false;
    m_weights = weights;
    return true;
}

// A leaf's consumers run while it is driven, and may delete this node or the other leaf.
// Returns whether this node still exists.
bool QBlendSpaceNode::driveLeaves(const Mix &mix)
{
    const QPointer<QBlendSpaceNode> alive(this);
    QPointer<QTimelineAnimationNode> leaves[2];
    qsizetype indices[2] = { -1, -1 };
    for (int slot = 0; slot < 2; ++slot) {
        const qsizetype point = slot == 0 ? mix.first : mix.second;
        if (point >= 0) {
            leaves[slot] = m_points.at(point).leaf;
            indices[slot] = m_points.at(point).index;
        }
    }
    m_driving = true;
    for (int slot = 0; slot < 2; ++slot) {
        if (leaves[slot])
            driveLeaf(leaves[slot], indices[slot]);
        if (!alive)
            return false;
    }
    m_driving = false;
    return true;
}

void QBlendSpaceNode::driveLeaf(QTimelineAnimationNode *leaf, qsizetype index)
{
    QQuickTimelineAnimation *animation = leaf->animation();
    if (!animation)
        return;
    if (animation->isRunning() && !m_warnedLeaves.contains(leaf)) {
        m_warnedLeaves.insert(leaf);
        qmlWarning(this).nospace() << "the animation of sources[" << index
                                   << "] runs while this node drives the leaf: the two fight "
                                      "over its frame";
    }
    const qreal from = animation->from();
    leaf->setCurrentFrame(from + m_phase * (animation->to() - from));
}

void QBlendSpaceNode::inputFrameDataChanged(QBlendTreeNode *input)
{
    if (!m_driving && (input == m_mixed[0] || input == m_mixed[1]))
        recompute(false);
}

void QBlendSpaceNode::inputDestroyed(QBlendTreeNode *input)
{
    QList<QBlendTreeNode *> sources = m_sources;
    std::replace(sources.begin(), sources.end(), input, static_cast<QBlendTreeNode *>(nullptr));
    applySources(sources);
}

bool QBlendSpaceNode::isSynchronizing() const
{
    return m_synchronizing;
}

void QBlendSpaceNode::setSynchronizing(bool synchronizing)
{
    if (m_synchronizing == synchronizing)
        return;
    m_synchronizing = synchronizing;
    const qreal phase = m_phase;
    const QPointer<QBlendSpaceNode> alive(this);
    if (m_synchronizing) {
        adoptPhase();
        recompute(true);
        if (!alive)
            return;
    }
    updateClock();
    if (m_phase != phase)
        Q_EMIT phaseChanged();
    if (alive)
        Q_EMIT synchronizingChanged();
}

// The phase of the mixed leaf with the largest share, from its current frame.
void QBlendSpaceNode::adoptPhase()
{
    const Mix mix = mixAt(m_value);
    const QTimelineAnimationNode *leader = nullptr;
    qreal leaderShare = 0;
    for (int slot = 0; slot < 2; ++slot) {
        const qsizetype point = slot == 0 ? mix.first : mix.second;
        const QTimelineAnimationNode *leaf = point < 0 ? nullptr : m_points.at(point).leaf;
        if (rangeOf(leaf) && (!leader || share(mix, slot) > leaderShare)) {
            leader = leaf;
            leaderShare = share(mix, slot);
        }
    }
    if (!leader)
        return;
    const QQuickTimelineAnimation *animation = rangeOf(leader);
    const qreal progress
        = (leader->currentFrame() - animation->from()) / (animation->to() - animation->from());
    m_phase = wrapped(qBound(0.0, progress, 1.0));
}

bool QBlendSpaceNode::isRunning() const
{
    return m_running;
}

void QBlendSpaceNode::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    updateClock();
    Q_EMIT runningChanged();
}

void QBlendSpaceNode::updateClock()
{
    const bool run = m_synchronizing && m_running;
    if (run && m_clock->state() != QAbstractAnimation::Running)
        m_clock->start();
    else if (!run && m_clock->state() != QAbstractAnimation::Stopped)
        m_clock->stop();
}

qreal QBlendSpaceNode::phase() const
{
    return m_phase;
}

void QBlendSpaceNode::setPhase(qreal phase)
{
    if (!std::isfinite(phase)) {
        qmlWarning(this) << "phase must be a finite number: ignored";
        return;
    }
    if (fuzzyCompare(m_phase, wrapped(phase)))
        return;
    movePhase(phase);
}

void QBlendSpaceNode::movePhase(qreal phase)
{
    phase = wrapped(phase);
    if (m_phase == phase)
        return;
    m_phase = phase;
    const QPointer<QBlendSpaceNode> alive(this);
    if (m_synchronizing)
        recompute(true);
    if (alive)
        Q_EMIT phaseChanged();
}

// The share-weighted mean of the mixed leaves' durations, over the leaves that have one.
qreal QBlendSpaceNode::cycleLength() const
{
    qreal length = 0;
    qreal shares = 0;
    for (int slot = 0; slot < 2; ++slot) {
        const qsizetype point = slot == 0 ? m_mix.first : m_mix.second;
        const QQuickTimelineAnimation *animation
            = point < 0 ? nullptr : rangeOf(m_points.at(point).leaf);
        if (animation && animation->duration() > 0) {
            length += share(m_mix, slot) * animation->duration();
            shares += share(m_mix, slot);
        }
    }
    return shares > 0 ? length / shares : 0;
}

void QBlendSpaceNode::advance(int milliseconds)
{
    const qreal length = cycleLength();
    if (milliseconds > 0 && length > 0)
        movePhase(m_phase + milliseconds / length);
}
