// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "qabstractblendspacenode.h"
#include "qmorvanelogging_p.h"
#include "qnodedescription_p.h"
#include "engine/qdrivensource_p.h"
#include "engine/qnodeclock_p.h"

#include <QtQml/qqmlinfo.h>

#include <algorithm>
#include <cmath>
#include <limits>

/*!
    \qmltype AbstractBlendSpaceNode
    \inqmlmodule Morvane
    \inherits BlendTreeNode
    \brief The base of BlendSpaceNode and BlendSpace2DNode: their clock, phase and markers.

    AbstractBlendSpaceNode cannot be created. BlendSpaceNode and BlendSpace2DNode document how
    each lays out its sources and mixes them; the properties below work alike in both.
*/

/*!
    \qmlproperty bool AbstractBlendSpaceNode::running

    Whether \l phase advances with time while the node is \c synchronizing. The default is
    \c false.
*/

/*!
    \qmlproperty real AbstractBlendSpaceNode::phase

    Where the driven leaves are in their cycle, from 0 up to 1, where it wraps. Writing
    it seeks: the mixed leaves move at once. A value outside that range is wrapped into it; one
    that is not finite is ignored with a warning. The default is \c 0.
*/

/*!
    \qmlproperty real AbstractBlendSpaceNode::speed

    How fast \l phase advances while the node runs in step: 2 twice as fast, 0 holds it, a
    negative value plays the leaves backward. It scales the mixed cycle; the sources' own
    speeds and cycle offsets are ignored while the node drives them. \c NaN and the
    infinities are refused with a warning. The default is \c 1.
*/

/*!
    \qmlproperty real AbstractBlendSpaceNode::cycleOffset

    A share of the cycle by which the driven leaves stand ahead of \l phase: they are driven
    at \c{phase + cycleOffset}, wrapped, and \l phase reads without it, so two figures with
    the same tree do not march in step. A value outside 0 to 1 is wrapped into it; \c NaN and
    the infinities are refused with a warning. The default is \c 0.
*/

/*!
    \qmlproperty bool AbstractBlendSpaceNode::mergeMarkers

    Whether \l markerReached() forwards, of the markers of one name that the sources reach in
    one animation frame, only the one reached with the highest weight (the first of equal
    weights). Merged markers are forwarded once the frame's animations have advanced, on the
    next pass of the event loop; without merging each marker is forwarded as it is reached.
    The default is \c false.
*/

/*!
    \qmlsignal AbstractBlendSpaceNode::markerReached(FrameMarker marker, real weight)

    Forwards the \l {TimelineAnimationNode::markerReached()}{markerReached()} of each
    TimelineAnimationNode directly in \c sources: the \a marker, and the \a weight that the
    leaf reached it with. With \l mergeMarkers, a handler of two synchronised clips that both
    mark a footstep runs once per step at any mix.
*/

namespace {

// A source with a cycle to be driven through.
const QDrivenSource *rangeOf(const QDrivenSource *leaf)
{
    return leaf && leaf->hasCycle() ? leaf : nullptr;
}

} // namespace

QAbstractBlendSpaceNode::QAbstractBlendSpaceNode(QObject *parent)
    : QBlendTreeNode(parent), m_clock(new QNodeClock(this, [this](int step) { advance(step); }))
{
    setMixesOnRead(true);
    connect(this, &QAbstractBlendSpaceNode::weightsChanged, this,
            &QAbstractBlendSpaceNode::sharesChanged);
}

QQmlListProperty<QBlendTreeNode> QAbstractBlendSpaceNode::sources()
{
    if (++m_listToken == 0)
        ++m_listToken;
    return QQmlListProperty<QBlendTreeNode>(this, reinterpret_cast<void *>(m_listToken),
                                            &appendSource, &sourceCount, &sourceAt, &clearSources,
                                            &replaceSource, &removeLastSource);
}

QList<QBlendTreeNode *> QAbstractBlendSpaceNode::sourceList() const
{
    return m_sources;
}

bool QAbstractBlendSpaceNode::setSourceList(const QList<QBlendTreeNode *> &sources)
{
    // Two empty lists may compare their storage with a null pointer.
    if (m_sources.size() == sources.size() && (sources.isEmpty() || m_sources == sources))
        return true;
    for (qsizetype index = 0; index < sources.size(); ++index) {
        if (refusesSource(sources.at(index), index))
            return false;
    }
    applySources(sources);
    return true;
}

void QAbstractBlendSpaceNode::appendSource(QQmlListProperty<QBlendTreeNode> *list,
                                           QBlendTreeNode *source)
{
    auto *node = static_cast<QAbstractBlendSpaceNode *>(list->object);
    const auto token = reinterpret_cast<quintptr>(list->data);
    if (token == node->m_refusedToken)
        return;
    if (!node->refusesSource(source, node->m_sources.size())) {
        node->m_sources.append(nullptr);
        node->m_leaves.append(nullptr);
        node->setEntry(node->m_sources.size() - 1, source);
    } else if (token == node->m_assignmentToken) {
        node->m_refusedToken = token;
        QList<QBlendTreeNode *> before;
        for (const QPointer<QBlendTreeNode> &source :
             std::as_const(node->m_sourcesBeforeAssignment))
            before.append(source.data());
        node->setSourceList(before);
    }
}

qsizetype QAbstractBlendSpaceNode::sourceCount(QQmlListProperty<QBlendTreeNode> *list)
{
    return static_cast<QAbstractBlendSpaceNode *>(list->object)->m_sources.size();
}

QBlendTreeNode *QAbstractBlendSpaceNode::sourceAt(QQmlListProperty<QBlendTreeNode> *list,
                                                  qsizetype index)
{
    return static_cast<QAbstractBlendSpaceNode *>(list->object)->m_sources.value(index);
}

void QAbstractBlendSpaceNode::clearSources(QQmlListProperty<QBlendTreeNode> *list)
{
    auto *node = static_cast<QAbstractBlendSpaceNode *>(list->object);
    // Sources may be destroyed while the assignment runs.
    node->m_sourcesBeforeAssignment.clear();
    for (QBlendTreeNode *source : std::as_const(node->m_sources))
        node->m_sourcesBeforeAssignment.append(source);
    node->m_assignmentToken = reinterpret_cast<quintptr>(list->data);
    node->m_refusedToken = 0;
    node->setSourceList({});
}

void QAbstractBlendSpaceNode::replaceSource(QQmlListProperty<QBlendTreeNode> *list, qsizetype index,
                                            QBlendTreeNode *source)
{
    auto *node = static_cast<QAbstractBlendSpaceNode *>(list->object);
    if (index >= 0 && index < node->m_sources.size() && !node->refusesSource(source, index))
        node->setEntry(index, source);
}

void QAbstractBlendSpaceNode::removeLastSource(QQmlListProperty<QBlendTreeNode> *list)
{
    auto *node = static_cast<QAbstractBlendSpaceNode *>(list->object);
    if (node->m_sources.isEmpty())
        return;
    node->erasePoint(node->m_sources.size() - 1);
    node->m_leaves.removeLast();
    node->unrecord(node->m_sources.takeLast());
    node->sourcesEdited();
}

// An input listed already passes: it closes no cycle.
bool QAbstractBlendSpaceNode::refusesSource(const QBlendTreeNode *source, qsizetype index) const
{
    return refusesInput(source, QStringLiteral("sources[%1]").arg(index));
}

// The whole list replaced: a source kept stays recorded, so it is neither removed nor added.
void QAbstractBlendSpaceNode::applySources(const QList<QBlendTreeNode *> &sources)
{
    const QList<QBlendTreeNode *> old = std::exchange(m_sources, sources);
    m_leaves.clear();
    for (QBlendTreeNode *source : std::as_const(m_sources)) {
        record(source);
        m_leaves.append(drivenSourceOf(source));
    }
    for (QBlendTreeNode *source : old)
        unrecord(source);
    rebuildPoints();
    const QPointer<QAbstractBlendSpaceNode> alive(this);
    recompute(true);
    if (alive)
        Q_EMIT sourcesChanged();
}

// One entry edited in place: the engine assigns a list as a clear and one append per entry,
// so an edit costs what the subclass's points cost to edit.
void QAbstractBlendSpaceNode::setEntry(qsizetype index, QBlendTreeNode *source)
{
    erasePoint(index);
    unrecord(m_sources.at(index));
    m_sources[index] = source;
    m_leaves[index] = drivenSourceOf(source);
    record(source);
    insertPoint(index);
    sourcesEdited();
}

// Each distinct source is recorded once, so a source listed twice recomputes the node once.
void QAbstractBlendSpaceNode::record(QBlendTreeNode *source)
{
    if (!source || m_entries[source]++ > 0)
        return;
    addInput(source);
    if (QDrivenSource *leaf = drivenSourceOf(source)) {
        m_markerRelays.insert(source, leaf->relayMarkers(this, [this](QFrameMarker *marker, qreal weight) {
                                  relayMarker(marker, weight);
                              }));
    }
}

void QAbstractBlendSpaceNode::unrecord(QBlendTreeNode *source)
{
    const auto entries = source ? m_entries.find(source) : m_entries.end();
    if (entries == m_entries.end() || --entries.value() > 0)
        return;
    m_entries.erase(entries);
    removeInput(source);
    disconnect(m_markerRelays.take(source));
    m_warnedLeaves.remove(source);
}

void QAbstractBlendSpaceNode::insertPoint(qsizetype)
{
}

void QAbstractBlendSpaceNode::erasePoint(qsizetype)
{
}

void QAbstractBlendSpaceNode::clearPoints()
{
}

void QAbstractBlendSpaceNode::pointsEdited()
{
}

void QAbstractBlendSpaceNode::sourcesEdited()
{
    pointsChanged();
    const QPointer<QAbstractBlendSpaceNode> alive(this);
    recompute(true);
    if (alive)
        Q_EMIT sourcesChanged();
}

void QAbstractBlendSpaceNode::rebuildPoints()
{
    clearPoints();
    for (qsizetype index = 0, count = qMin(m_sources.size(), positionCount()); index < count;
         ++index)
        insertPoint(index);
    pointsChanged();
}

// The mix found last named points that changed.
void QAbstractBlendSpaceNode::pointsChanged()
{
    m_mix = Mix();
    std::fill(std::begin(m_mixed), std::end(m_mixed), nullptr);
    m_pointsRebuilt = true;
    pointsEdited();
    // Lists assigned one after the other differ in length for a moment: the check waits for
    // the event loop, so only a lasting difference is reported.
    if (m_sources.size() != positionCount() && !m_lengthCheckPending) {
        m_lengthCheckPending = true;
        QMetaObject::invokeMethod(this, &QAbstractBlendSpaceNode::checkLengths,
                                  Qt::QueuedConnection);
    }
}

void QAbstractBlendSpaceNode::checkLengths()
{
    m_lengthCheckPending = false;
    const qsizetype positions = positionCount();
    if (m_sources.size() == positions)
        return;
    const qsizetype extra = qAbs(m_sources.size() - positions);
    qmlNodeWarning(lcTree, this).nospace().noquote()
        << m_sources.size() << " sources and " << positions << " positions: the last " << extra
        << (m_sources.size() > positions ? " sources" : " positions") << " are ignored";
}

QList<qreal> QAbstractBlendSpaceNode::weights() const
{
    return m_weights;
}

void QAbstractBlendSpaceNode::recompute(bool drive)
{
    Mix mix = mixAt();
    if (drive && m_synchronizing) {
        if (!driveLeaves(mix))
            return;
        // The leaves' consumers ran, and may have changed this node.
        mix = mixAt();
    }
    mixFrameData(mix);
    const bool weightsMoved = updateWeights(mix);
    const QPointer<QAbstractBlendSpaceNode> alive(this);
    Q_EMIT frameDataChanged();
    if (alive && weightsMoved)
        Q_EMIT weightsChanged();
    if (alive)
        reachPlayedMarkers();
}

// The markers come after the frame is shown, as under a leaf's own animation.
void QAbstractBlendSpaceNode::reachPlayedMarkers()
{
    QPointer<QBlendTreeNode> played[MaxMixed];
    bool any = false;
    for (int k = 0; k < MaxMixed; ++k) {
        played[k] = std::exchange(m_played[k], nullptr);
        any = any || played[k];
    }
    if (!any)
        return;
    const QPointer<QAbstractBlendSpaceNode> alive(this);
    for (const QPointer<QBlendTreeNode> &leaf : played) {
        if (leaf && alive)
            drivenSourceOf(leaf)->reachDrivenMarkers();
    }
}

// The entries folded pairwise in order, as a chain of BlendAnimationNodes would: an entry
// blended in at a weight of 1 replaces what came before, one at 0 (a share that rounds away
// against the sum) leaves it.
void QAbstractBlendSpaceNode::mixFrameData(const Mix &mix)
{
    const MixEntry *entries = mix.entries;
    if (mix.count == 0) {
        takeFrameData(nullptr);
        return;
    }
    const qreal blend = mix.count > 1 ? entries[1].blend : 0;
    if (blend <= 0)
        takeFrameData(m_sources.at(entries[0].index));
    else if (blend >= 1)
        takeFrameData(m_sources.at(entries[1].index));
    else
        blendFrameData(m_sources.at(entries[0].index), m_sources.at(entries[1].index), blend);
    for (int k = 2; k < mix.count; ++k) {
        if (entries[k].blend >= 1)
            copyFrameData(m_sources.at(entries[k].index));
        else if (entries[k].blend > 0)
            blendFrameData(this, m_sources.at(entries[k].index), entries[k].blend);
    }
}

// Stores the mix; returns whether a share changed. Only the entries of the mixes before and
// after can change, so the list is not walked.
bool QAbstractBlendSpaceNode::updateWeights(const Mix &mix)
{
    const bool rebuilt = std::exchange(m_pointsRebuilt, false);
    bool same = !rebuilt && mix.count == m_mix.count;
    for (int k = 0; same && k < mix.count; ++k) {
        same = mix.entries[k].index == m_mix.entries[k].index
            && mix.entries[k].share == m_mix.entries[k].share;
    }
    if (same)
        return false;
    bool changed = m_weights.size() != m_sources.size();
    m_weights.resize(m_sources.size());
    const auto inMix = [&mix](qsizetype index) {
        for (int k = 0; k < mix.count; ++k) {
            if (mix.entries[k].index == index)
                return true;
        }
        return false;
    };
    for (const qsizetype index : m_weighted) {
        if (index >= 0 && index < m_weights.size() && !inMix(index)) {
            changed = changed || m_weights.at(index) != 0;
            m_weights[index] = 0;
        }
    }
    for (int k = 0; k < MaxMixed; ++k) {
        const MixEntry *entry = k < mix.count ? &mix.entries[k] : nullptr;
        m_mixed[k] = entry ? m_sources.at(entry->index) : nullptr;
        m_weighted[k] = entry ? entry->index : -1;
        if (entry) {
            changed = changed || m_weights.at(entry->index) != entry->share;
            m_weights[entry->index] = entry->share;
        }
    }
    m_mix = mix;
    return changed;
}

// A leaf's consumers run while it is driven, and may delete this node or another leaf.
// Returns whether this node still exists.
bool QAbstractBlendSpaceNode::driveLeaves(const Mix &mix)
{
    const QPointer<QAbstractBlendSpaceNode> alive(this);
    QPointer<QBlendTreeNode> leaves[MaxMixed];
    for (int k = 0; k < mix.count; ++k) {
        if (m_leaves.at(mix.entries[k].index))
            leaves[k] = m_sources.at(mix.entries[k].index);
    }
    const int loops = std::exchange(m_advanceLoops, -1);
    m_driving = true;
    for (int k = 0; k < mix.count; ++k) {
        if (leaves[k])
            driveLeaf(leaves[k], mix.entries[k].index, loops);
        if (!alive)
            return false;
        if (leaves[k] && loops >= 0)
            m_played[k] = leaves[k];
    }
    m_driving = false;
    return true;
}

void QAbstractBlendSpaceNode::driveLeaf(QBlendTreeNode *node, qsizetype index, int loops)
{
    QDrivenSource *const leaf = drivenSourceOf(node);
    if (leaf->ownClockRuns() && !m_warnedLeaves.contains(node)) {
        m_warnedLeaves.insert(node);
        qmlNodeWarning(lcTiming, this).nospace() << "the animation of sources[" << index
                                   << "] runs while this node drives the leaf: the two fight "
                                      "over its frame";
    }
    leaf->driveCycle(wrappedShare(m_phase + m_cycleOffset), loops, m_speed < 0);
}

void QAbstractBlendSpaceNode::inputFrameDataChanged(QBlendTreeNode *input)
{
    if (!m_driving && std::find(std::begin(m_mixed), std::end(m_mixed), input) != std::end(m_mixed))
        recompute(false);
}

void QAbstractBlendSpaceNode::inputDestroyed(QBlendTreeNode *input)
{
    QList<QBlendTreeNode *> sources = m_sources;
    std::replace(sources.begin(), sources.end(), input, static_cast<QBlendTreeNode *>(nullptr));
    applySources(sources);
}

bool QAbstractBlendSpaceNode::isSynchronizing() const
{
    return m_synchronizing;
}

void QAbstractBlendSpaceNode::setSynchronizing(bool synchronizing)
{
    if (m_synchronizing == synchronizing)
        return;
    m_synchronizing = synchronizing;
    const qreal phase = m_phase;
    const QPointer<QAbstractBlendSpaceNode> alive(this);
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

// The phase of the mixed leaf with the largest share, from its current frame; of equal shares,
// the first entry's.
void QAbstractBlendSpaceNode::adoptPhase()
{
    const Mix mix = mixAt();
    const QDrivenSource *leader = nullptr;
    qreal leaderShare = 0;
    for (int k = 0; k < mix.count; ++k) {
        const QDrivenSource *leaf = m_leaves.at(mix.entries[k].index);
        if (rangeOf(leaf) && (!leader || mix.entries[k].share > leaderShare)) {
            leader = leaf;
            leaderShare = mix.entries[k].share;
        }
    }
    if (!leader)
        return;
    const qreal progress = leader->cycleProgress();
    m_phase = wrappedShare(qBound(0.0, progress, 1.0) - m_cycleOffset);
}

bool QAbstractBlendSpaceNode::isRunning() const
{
    return m_running;
}

void QAbstractBlendSpaceNode::setRunning(bool running)
{
    if (m_running == running)
        return;
    m_running = running;
    updateClock();
    Q_EMIT runningChanged();
}

void QAbstractBlendSpaceNode::updateClock()
{
    const bool run = m_synchronizing && m_running;
    if (run && m_clock->state() != QAbstractAnimation::Running)
        m_clock->start();
    else if (!run && m_clock->state() != QAbstractAnimation::Stopped)
        m_clock->stop();
}

qreal QAbstractBlendSpaceNode::phase() const
{
    return m_phase;
}

void QAbstractBlendSpaceNode::setPhase(qreal phase)
{
    if (!std::isfinite(phase)) {
        qmlNodeWarning(lcTiming, this) << "phase must be a finite number: ignored";
        return;
    }
    if (fuzzyCompare(m_phase, wrappedShare(phase)))
        return;
    movePhase(phase);
}

void QAbstractBlendSpaceNode::movePhase(qreal phase)
{
    phase = wrappedShare(phase);
    if (m_phase == phase)
        return;
    m_phase = phase;
    const QPointer<QAbstractBlendSpaceNode> alive(this);
    if (m_synchronizing)
        recompute(true);
    if (alive)
        Q_EMIT phaseChanged();
}

// The share-weighted mean of the mixed leaves' durations, over the leaves that have one.
qreal QAbstractBlendSpaceNode::cycleLength() const
{
    qreal length = 0;
    qreal shares = 0;
    for (int k = 0; k < m_mix.count; ++k) {
        const MixEntry &entry = m_mix.entries[k];
        const QDrivenSource *leaf = rangeOf(m_leaves.at(entry.index));
        if (leaf && leaf->cycleDuration() > 0) {
            length += entry.share * leaf->cycleDuration();
            shares += entry.share;
        }
    }
    return shares > 0 ? length / shares : 0;
}

// Each wrap of the phase, either way, is a loop of every leaf driven by this step.
void QAbstractBlendSpaceNode::advance(int milliseconds)
{
    const qreal length = cycleLength();
    if (milliseconds <= 0 || length <= 0 || m_speed == 0)
        return;
    const qreal phase = m_phase + milliseconds * m_speed / length;
    qCDebug(lcTiming).noquote() << QNodeDescription::label(this) << "sync step of"
                                << milliseconds << "ms to phase" << wrappedShare(phase);
    m_advanceLoops = int(qMin<qreal>(qAbs(std::floor(phase)), std::numeric_limits<int>::max()));
    const QPointer<QAbstractBlendSpaceNode> alive(this);
    movePhase(phase);
    if (alive)
        m_advanceLoops = -1;
}

qreal QAbstractBlendSpaceNode::speed() const
{
    return m_speed;
}

void QAbstractBlendSpaceNode::setSpeed(qreal speed)
{
    if (replaceFinite(m_speed, speed, "speed"))
        Q_EMIT speedChanged();
}

qreal QAbstractBlendSpaceNode::cycleOffset() const
{
    return m_cycleOffset;
}

// The leaves move with the offset; the phase reads without it.
void QAbstractBlendSpaceNode::setCycleOffset(qreal offset)
{
    if (!replaceFinite(m_cycleOffset, qIsFinite(offset) ? wrappedShare(offset) : offset,
                       "cycleOffset"))
        return;
    const QPointer<QAbstractBlendSpaceNode> alive(this);
    if (m_synchronizing)
        recompute(true);
    if (alive)
        Q_EMIT cycleOffsetChanged();
}

qreal QAbstractBlendSpaceNode::inputShare(const QBlendTreeNode *input) const
{
    qreal share = 0;
    for (const qsizetype index : m_weighted) {
        if (index >= 0 && index < m_sources.size() && m_sources.at(index) == input)
            share += m_weights.value(index);
    }
    return share;
}

// The space's cycle is its phase, while it runs in step.
bool QAbstractBlendSpaceNode::cyclePhase(qreal *phase) const
{
    if (!m_synchronizing || !m_running)
        return false;
    *phase = m_phase;
    return true;
}

void QAbstractBlendSpaceNode::seekCycle(qreal phase)
{
    if (m_synchronizing)
        setPhase(phase);
}

bool QAbstractBlendSpaceNode::mergesMarkers() const
{
    return m_mergeMarkers;
}

void QAbstractBlendSpaceNode::setMergeMarkers(bool merge)
{
    if (m_mergeMarkers == merge)
        return;
    m_mergeMarkers = merge;
    Q_EMIT mergeMarkersChanged();
}

// A merged marker waits for the other sources of the frame: of one name, the one reached with
// the highest weight stays.
void QAbstractBlendSpaceNode::relayMarker(QFrameMarker *marker, qreal weight)
{
    if (!m_mergeMarkers) {
        Q_EMIT markerReached(marker, weight);
        return;
    }
    for (auto &merged : m_mergedMarkers) {
        if (merged.first && merged.first->name() == marker->name()) {
            if (weight > merged.second)
                merged = { marker, weight };
            return;
        }
    }
    m_mergedMarkers.append({ marker, weight });
    if (!std::exchange(m_mergePending, true))
        QMetaObject::invokeMethod(this, &QAbstractBlendSpaceNode::relayMergedMarkers,
                                  Qt::QueuedConnection);
}

void QAbstractBlendSpaceNode::relayMergedMarkers()
{
    m_mergePending = false;
    const auto merged = std::exchange(m_mergedMarkers, {});
    const QPointer<QAbstractBlendSpaceNode> alive(this);
    for (const auto &[marker, weight] : merged) {
        if (!alive)
            return;
        if (marker)
            Q_EMIT markerReached(marker, weight);
    }
}
