// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "qselectornode.h"
#include "qmorvanelogging_p.h"
#include "engine/qnodeclock_p.h"
#include "qnodedescription_p.h"

#include <QtQml/qqmlinfo.h>

#include <limits>

/*!
    \qmltype SelectorNode
    \inqmlmodule Morvane
    \inherits BlendTreeNode
    \brief Picks one of several nodes by an index, and crossfades to it over a time.

    At rest the node's frame data is exactly that of the source at \l currentIndex. When the
    index changes, every source's weight moves linearly toward its goal (1 for the current
    source, 0 for the others) over \l crossfadeDuration milliseconds of Qt's animation clock,
    each from where it stands: a switch in the middle of a crossfade continues from the present
    mix, and switching back returns along the same way. The sources keep playing meanwhile.

    While the weights move, the node mixes the sources with a non-zero weight in list order:
    the first one, then each next one blended in at weight \c {w_k / (w_1 + ... + w_k)}, by the
    rules of BlendAnimationNode. It recomputes on each tick of the crossfade and whenever a
    source with a non-zero weight changes its frame data; a source at weight 0 costs nothing.
    At rest the frame data is the current source's as soon as the node has both, whatever came
    first. A change of \l sources that changes which node is current is a switch to it, with
    the crossfade if one is set; an edit that touches a source with a weight recomputes at
    once. The destruction of a source recomputes nothing by itself: its entries leave the
    frame data at the next recompute, which during a crossfade is the next tick.

    A source that would make the tree a cycle, or that lives in another thread, is refused
    with a warning and takes its place in the list as \c null, so the indices of the others
    stay. A source that is destroyed becomes \c null in the list, at weight 0.
*/

/*!
    \qmlproperty list<BlendTreeNode> SelectorNode::sources

    The nodes to choose from. A source that stays in the list when the list changes keeps its
    weight, also during a crossfade; a new one starts at weight 0. The default is empty.
*/

/*!
    \qmlproperty int SelectorNode::currentIndex

    The index in \l sources of the node to show. An index outside the list fades every source
    out, with a warning, and the frame data ends empty. The default is \c 0.
*/

/*!
    \qmlproperty real SelectorNode::crossfadeDuration

    The time in milliseconds that a weight takes to move from 0 to 1, rounded to whole
    milliseconds. Below half a millisecond, and for a negative number, \c NaN or an infinity,
    a change of \l currentIndex switches at once. Changes within qFuzzyCompare's tolerance are
    ignored; a step between infinities is a change. Until the node's QML document is complete
    the weights always take their goals at once. The default is \c 0.
*/

/*!
    \qmlproperty list<real> SelectorNode::weights

    The share of each source in the mix, one per entry of \l sources, adding up to 1 while
    any source has a weight. Read-only.
*/

/*!
    \qmlproperty bool SelectorNode::fading

    Whether the weights are moving toward their goals. Read-only.
*/

/*!
    \qmlproperty enumeration SelectorNode::switchMode

    When a change of \l currentIndex takes effect:
    \value SelectorNode.Immediate at once (the default).
    \value SelectorNode.AtCycleEnd once the current source completes its cycle: a leaf when
        its running animation reaches its end or wraps, a blend space when its phase wraps
        while it runs in step; at a negative speed the end is the start of the cycle. A source
        that plays no cycle (its animation stopped, or a node without a cycle of its own)
        switches at once, and one whose animation stops while a switch waits switches then.

    While a switch waits, \l currentIndex still reads the source that shows, and its change
    signal comes at the switch; a further change replaces the index that waits, assigning the
    current index again cancels it, and switching back to \c Immediate switches at once.
*/

/*!
    \qmlproperty int SelectorNode::pendingIndex

    Read-only: the index that waits for the current source's cycle to end, or -1.
*/

/*!
    \qmlproperty bool SelectorNode::syncIncoming

    Whether, when a switch starts, the incoming source takes the outgoing one's place in its
    cycle: a leaf whose animation runs is moved in its current loop, a leaf whose animation
    stands is moved to the frame, a blend space that runs in step to the phase. Sources
    without a cycle keep theirs. The default is \c false.
*/

QSelectorNode::QSelectorNode(QObject *parent)
    : QBlendTreeNode(parent),
      m_clock(new QNodeClock(
          this, [this](int step) { advance(step); }, [this](bool running) { setFading(running); }))
{
    setMixesOnRead(true);
    connect(this, &QSelectorNode::weightsChanged, this, &QSelectorNode::sharesChanged);
}

QQmlListProperty<QBlendTreeNode> QSelectorNode::sources()
{
    return QQmlListProperty<QBlendTreeNode>(
        this, nullptr, &QSelectorNode::appendSource, &QSelectorNode::sourceCount,
        &QSelectorNode::sourceAt, &QSelectorNode::clearSources, &QSelectorNode::replaceSource,
        &QSelectorNode::removeLastSource);
}

void QSelectorNode::appendSource(QQmlListProperty<QBlendTreeNode> *list, QBlendTreeNode *node)
{
    auto *self = static_cast<QSelectorNode *>(list->object);
    self->m_sources.append(Source());
    self->setEntry(self->m_sources.size() - 1, node);
}

qsizetype QSelectorNode::sourceCount(QQmlListProperty<QBlendTreeNode> *list)
{
    return static_cast<QSelectorNode *>(list->object)->m_sources.size();
}

QBlendTreeNode *QSelectorNode::sourceAt(QQmlListProperty<QBlendTreeNode> *list, qsizetype index)
{
    const auto *self = static_cast<QSelectorNode *>(list->object);
    return index >= 0 && index < self->m_sources.size() ? self->m_sources.at(index).node : nullptr;
}

void QSelectorNode::clearSources(QQmlListProperty<QBlendTreeNode> *list)
{
    auto *self = static_cast<QSelectorNode *>(list->object);
    const QList<Source> sources = std::exchange(self->m_sources, {});
    bool weighted = false;
    for (const Source &source : sources) {
        self->leave(source);
        weighted = weighted || source.progress > 0;
    }
    self->sourcesEdited(-1, weighted);
}

void QSelectorNode::replaceSource(QQmlListProperty<QBlendTreeNode> *list, qsizetype index,
                                  QBlendTreeNode *node)
{
    auto *self = static_cast<QSelectorNode *>(list->object);
    if (index >= 0 && index < self->m_sources.size())
        self->setEntry(index, node);
}

void QSelectorNode::removeLastSource(QQmlListProperty<QBlendTreeNode> *list)
{
    auto *self = static_cast<QSelectorNode *>(list->object);
    if (self->m_sources.isEmpty())
        return;
    const Source source = self->m_sources.takeLast();
    self->leave(source);
    self->sourcesEdited(source.progress > 0 ? -1 : self->m_sources.size(), source.progress > 0);
}

// Puts node in the list at index, where the previous entry leaves. A change of the list is a
// switch like a change of the index: the entry moves toward its goal from where it stands.
void QSelectorNode::setEntry(qsizetype index, QBlendTreeNode *node)
{
    const Source previous = m_sources.at(index);
    leave(previous);
    Source source = enter(node);
    const int target = source.node && index == m_currentIndex ? m_span : 0;
    if (!crossfades())
        source.progress = target;
    else if (source.progress != target)
        m_clock->start();
    m_sources[index] = source;
    const bool weighted = previous.progress > 0 || source.progress > 0;
    sourcesEdited(previous.progress == source.progress ? index : -1, weighted);
}

// A source entering the list, with the weight it had if it just left.
QSelectorNode::Source QSelectorNode::enter(QBlendTreeNode *node)
{
    if (refusesInput(node, QStringLiteral("a source")))
        return Source();
    addInput(node);
    Source source { node, 0 };
    const auto departed = node ? m_departed.find(node) : m_departed.end();
    if (departed != m_departed.end()) {
        if (departed->guard == node)
            source.progress = departed->progress.takeFirst();
        if (departed->progress.isEmpty() || departed->guard != node)
            m_departed.erase(departed);
    }
    return source;
}

void QSelectorNode::leave(const Source &source)
{
    if (!source.node)
        return;
    removeInput(source.node);
    Departed &departed = m_departed[source.node];
    departed.guard = source.node;
    departed.progress.append(source.progress);
}

// After an edit of the list. Only the entry at index changed its progress, or with index -1
// any may have: then every share is divided anew. A list is assigned as a clear and one append
// per entry, so an edit costs what the entry it touches costs, and a whole assignment of n
// sources is linear in n for as long as the progress of no weighted source changes.
void QSelectorNode::sourcesEdited(qsizetype index, bool weighted)
{
    const bool changed = index < 0 ? updateWeights() : updateWeight(index);
    const QPointer<QSelectorNode> alive(this);
    if (weighted)
        recompute();
    if (alive && changed)
        Q_EMIT weightsChanged();
    if (!alive)
        return;
    if (!m_settlePending) {
        m_settlePending = true;
        QMetaObject::invokeMethod(this, &QSelectorNode::settle, Qt::QueuedConnection);
    }
    Q_EMIT sourcesChanged();
}

// After the edits of one pass over the list: what left for good is forgotten, and only the
// list as it ends up is checked against the index.
void QSelectorNode::settle()
{
    m_settlePending = false;
    m_departed.clear();
    checkIndex();
}

int QSelectorNode::currentIndex() const
{
    return m_currentIndex;
}

void QSelectorNode::setCurrentIndex(int index)
{
    if (m_currentIndex == index) {
        setPending(-1);
        return;
    }
    if (!waitForCycle(index))
        switchTo(index);
}

// In AtCycleEnd mode a switch waits while the current source plays a cycle; true when it
// waits (a further change replaces the index that waits).
bool QSelectorNode::waitForCycle(int index)
{
    qreal phase = 0;
    if (m_switchMode != AtCycleEnd || !cyclePhaseOf(currentNode(), &phase))
        return false;
    if (m_pendingIndex < 0)
        m_pendingPhase = phase;
    setPending(index);
    return true;
}

// While a switch waits: the current source's cycle is complete once its phase reached its end
// (1, or 0 played backward) or wrapped, or once it no longer plays one. Returns whether the
// switch was made.
bool QSelectorNode::followCycle()
{
    qreal phase = 0;
    const bool playing = cyclePhaseOf(currentNode(), &phase);
    const bool within = playsCycleBackwardOf(currentNode())
        ? phase > 0 && phase <= m_pendingPhase
        : phase < 1 && phase >= m_pendingPhase;
    if (playing && within) {
        m_pendingPhase = phase;
        return false;
    }
    switchTo(m_pendingIndex);
    return true;
}

void QSelectorNode::setPending(int index)
{
    if (m_pendingIndex == index)
        return;
    m_pendingIndex = index;
    Q_EMIT pendingIndexChanged();
}

// A switch starts: with syncIncoming the incoming source first takes the outgoing one's phase.
void QSelectorNode::switchTo(int index)
{
    const QPointer<QSelectorNode> alive(this);
    qreal phase = 0;
    if (m_syncIncoming && cyclePhaseOf(currentNode(), &phase) && index >= 0
        && index < m_sources.size())
        seekCycleOf(m_sources.at(index).node, phase);
    if (!alive)
        return;
    m_currentIndex = index;
    const bool waited = m_pendingIndex >= 0;
    m_pendingIndex = -1;
    checkIndex();
    if (!switched())
        return;
    if (waited)
        Q_EMIT pendingIndexChanged();
    if (alive)
        Q_EMIT currentIndexChanged();
}

QBlendTreeNode *QSelectorNode::currentNode() const
{
    return m_currentIndex >= 0 && m_currentIndex < m_sources.size()
        ? m_sources.at(m_currentIndex).node
        : nullptr;
}

// After a change of index or duration: the weights that jumped to their goals are shown at once.
// Returns false when a handler destroyed this node meanwhile.
bool QSelectorNode::switched()
{
    if (!retarget())
        return true;
    const QPointer<QSelectorNode> guard(this);
    recompute();
    if (guard)
        Q_EMIT weightsChanged();
    return guard;
}

qreal QSelectorNode::crossfadeDuration() const
{
    return m_crossfadeDuration;
}

// The duration in whole milliseconds: anything but a finite positive number counts as 0.
static int wholeMilliseconds(qreal duration)
{
    constexpr int longest = std::numeric_limits<int>::max();
    if (!qIsFinite(duration) || duration <= 0)
        return 0;
    return duration < longest ? int(qMin<qint64>(qRound64(duration), longest)) : longest;
}

void QSelectorNode::setCrossfadeDuration(qreal duration)
{
    if (fuzzyCompare(m_crossfadeDuration, duration))
        return;
    m_crossfadeDuration = duration;
    // The weights keep their values in the new span.
    const int span = qMax(wholeMilliseconds(duration), 1);
    for (Source &source : m_sources)
        source.progress = int((qint64(source.progress) * span + m_span / 2) / m_span);
    m_span = span;
    if (switched())
        Q_EMIT crossfadeDurationChanged();
}

QList<qreal> QSelectorNode::weights() const
{
    return m_weights;
}

bool QSelectorNode::fading() const
{
    return m_fading;
}

QSelectorNode::SwitchMode QSelectorNode::switchMode() const
{
    return m_switchMode;
}

void QSelectorNode::setSwitchMode(SwitchMode mode)
{
    if (m_switchMode == mode)
        return;
    m_switchMode = mode;
    const QPointer<QSelectorNode> alive(this);
    if (mode == Immediate && m_pendingIndex >= 0)
        switchTo(m_pendingIndex);
    if (alive)
        Q_EMIT switchModeChanged();
}

int QSelectorNode::pendingIndex() const
{
    return m_pendingIndex;
}

bool QSelectorNode::syncIncoming() const
{
    return m_syncIncoming;
}

void QSelectorNode::setSyncIncoming(bool sync)
{
    if (m_syncIncoming == sync)
        return;
    m_syncIncoming = sync;
    Q_EMIT syncIncomingChanged();
}

void QSelectorNode::classBegin()
{
    m_complete = false;
}

void QSelectorNode::componentComplete()
{
    m_complete = true;
    checkIndex();
}

void QSelectorNode::inputFrameDataChanged(QBlendTreeNode *input)
{
    if (m_pendingIndex >= 0 && input == currentNode() && followCycle())
        return;
    for (const Source &source : std::as_const(m_sources)) {
        if (source.node == input && source.progress > 0) {
            recompute();
            return;
        }
    }
}

// A source that stops while a switch waits for the end of its cycle has no cycle left to end.
void QSelectorNode::inputCycleChanged(QBlendTreeNode *input)
{
    if (m_pendingIndex >= 0 && input == currentNode())
        followCycle();
}

// The destruction of a source recomputes nothing by itself: its entries leave the frame data
// at the next recompute, which the next tick of a crossfade is.
void QSelectorNode::inputDestroyed(QBlendTreeNode *input)
{
    bool edited = false;
    for (Source &source : m_sources) {
        if (source.node == input) {
            removeInput(input);
            m_mixStale = m_mixStale || source.progress > 0;
            source = Source();
            edited = true;
        }
    }
    if (edited)
        sourcesEdited(-1, false);
}

qreal QSelectorNode::inputShare(const QBlendTreeNode *input) const
{
    qreal share = 0;
    for (qsizetype index = 0; index < m_sources.size(); ++index) {
        if (m_sources.at(index).node == input)
            share += m_weights.value(index);
    }
    return share;
}

int QSelectorNode::goal(qsizetype index) const
{
    return index == m_currentIndex && m_sources.at(index).node ? m_span : 0;
}

bool QSelectorNode::crossfades() const
{
    return m_complete && wholeMilliseconds(m_crossfadeDuration) > 0;
}

// Sets the weights moving toward their goals: on the clock while a crossfade can run, else at
// once. Returns whether the normalised weights changed.
bool QSelectorNode::retarget()
{
    const bool crossfade = crossfades();
    bool atGoals = true;
    for (qsizetype i = 0; i < m_sources.size(); ++i) {
        if (!crossfade)
            m_sources[i].progress = goal(i);
        atGoals = atGoals && m_sources.at(i).progress == goal(i);
    }
    if (!atGoals)
        m_clock->start();
    else
        m_clock->stop();
    return updateWeights();
}

// One tick of the clock: each weight moves by the elapsed time without passing its goal.
void QSelectorNode::advance(int milliseconds)
{
    bool atGoals = true;
    for (qsizetype i = 0; i < m_sources.size(); ++i) {
        int &progress = m_sources[i].progress;
        const int target = goal(i);
        progress = progress < target ? int(qMin<qint64>(target, qint64(progress) + milliseconds))
                                     : int(qMax<qint64>(target, qint64(progress) - milliseconds));
        atGoals = atGoals && progress == target;
    }
    // A handler may destroy this node, which also destroys the clock that called.
    const QPointer<QSelectorNode> guard(this);
    qCDebug(lcTiming).noquote() << QNodeDescription::label(this) << "crossfade step of"
                                << milliseconds << "ms to index" << m_currentIndex;
    const bool moved = updateWeights();
    if (moved || m_mixStale) {
        recompute();
        if (!guard)
            return;
    }
    if (moved) {
        Q_EMIT weightsChanged();
        if (!guard)
            return;
    }
    if (atGoals)
        m_clock->stop();
}

// Each weight is its progress divided by the sum: integers divided once, the same bits on
// every target.
bool QSelectorNode::updateWeights()
{
    qint64 sum = 0;
    for (const Source &source : std::as_const(m_sources))
        sum += source.progress;
    m_progressSum = sum;
    bool changed = m_weights.size() != m_sources.size();
    m_weights.resize(m_sources.size());
    for (qsizetype i = 0; i < m_sources.size(); ++i) {
        const qreal weight = sum > 0 ? qreal(m_sources.at(i).progress) / qreal(sum) : 0;
        changed = changed || m_weights.at(i) != weight;
        m_weights[i] = weight;
    }
    return changed;
}

// As updateWeights() after an edit that kept the sum of the progress: only the entry at index,
// and the length of the list, may have changed.
bool QSelectorNode::updateWeight(qsizetype index)
{
    bool changed = m_weights.size() != m_sources.size();
    m_weights.resize(m_sources.size());
    if (index >= m_sources.size())
        return changed;
    const qreal weight
        = m_progressSum > 0 ? qreal(m_sources.at(index).progress) / qreal(m_progressSum) : 0;
    changed = changed || m_weights.at(index) != weight;
    m_weights[index] = weight;
    return changed;
}

// The sources with a non-zero weight folded pairwise in list order: the first, then each next
// one at its share of the weights so far, so the result is that of a chain of blend nodes.
void QSelectorNode::recompute()
{
    m_mixStale = false;
    const QBlendTreeNode *first = nullptr;
    bool folded = false;
    qreal sum = 0;
    for (qsizetype i = 0; i < m_sources.size(); ++i) {
        const qreal weight = m_weights.at(i);
        if (weight <= 0)
            continue;
        sum += weight;
        if (!first) {
            first = m_sources.at(i).node;
            continue;
        }
        const qreal share = weight / sum;
        if (share >= 1)
            copyFrameData(m_sources.at(i).node);
        else
            blendFrameData(folded ? this : first, m_sources.at(i).node, share);
        folded = true;
    }
    if (!folded)
        takeFrameData(first);
    Q_EMIT frameDataChanged();
}

void QSelectorNode::checkIndex()
{
    const bool outside
        = !m_sources.isEmpty() && (m_currentIndex < 0 || m_currentIndex >= m_sources.size());
    if (outside && !m_indexOutside && m_complete) {
        qmlNodeWarning(lcTree, this).nospace()
            << "currentIndex " << m_currentIndex << " is outside the " << m_sources.size()
            << " sources: every source fades out";
    }
    m_indexOutside = outside && m_complete;
}

void QSelectorNode::setFading(bool fading)
{
    if (m_fading == fading)
        return;
    m_fading = fading;
    Q_EMIT fadingChanged();
}
