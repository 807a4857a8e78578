// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "qselectornode.h"
#include "qnodeclock_p.h"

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
    Changing \l sources or \l currentIndex during a crossfade recomputes at the next tick;
    changing \l sources, or the destruction of a source, recomputes nothing by itself.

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
    a change of \l currentIndex switches at once. Until the node's QML document is complete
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

QSelectorNode::QSelectorNode(QObject *parent)
    : QBlendTreeNode(parent),
      m_clock(new QNodeClock(
          this, [this](int step) { advance(step); }, [this](bool running) { setFading(running); }))
{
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
    self->m_sources.append(self->enter(node));
    self->sourcesEdited();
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
    for (const Source &source : sources)
        self->leave(source);
    self->sourcesEdited();
}

void QSelectorNode::replaceSource(QQmlListProperty<QBlendTreeNode> *list, qsizetype index,
                                  QBlendTreeNode *node)
{
    auto *self = static_cast<QSelectorNode *>(list->object);
    if (index < 0 || index >= self->m_sources.size())
        return;
    self->leave(self->m_sources.at(index));
    self->m_sources[index] = self->enter(node);
    self->sourcesEdited();
}

void QSelectorNode::removeLastSource(QQmlListProperty<QBlendTreeNode> *list)
{
    auto *self = static_cast<QSelectorNode *>(list->object);
    if (self->m_sources.isEmpty())
        return;
    self->leave(self->m_sources.takeLast());
    self->sourcesEdited();
}

// A source entering the list, with the weight it had if it just left.
QSelectorNode::Source QSelectorNode::enter(QBlendTreeNode *node)
{
    if (refusesInput(node, QStringLiteral("a source")))
        return Source();
    addInput(node);
    Source source { node, 0 };
    for (qsizetype i = 0; node && i < m_departed.size(); ++i) {
        if (m_departed.at(i).first == node) {
            source.progress = m_departed.takeAt(i).second;
            break;
        }
    }
    return source;
}

void QSelectorNode::leave(const Source &source)
{
    if (!source.node)
        return;
    removeInput(source.node);
    m_departed.append({ source.node, source.progress });
}

void QSelectorNode::sourcesEdited()
{
    if (retarget(true))
        Q_EMIT weightsChanged();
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
    if (m_currentIndex == index)
        return;
    m_currentIndex = index;
    checkIndex();
    if (switched())
        Q_EMIT currentIndexChanged();
}

// After a change of index or duration: the weights that jumped to their goals are shown at once.
// Returns false when a handler destroyed this node meanwhile.
bool QSelectorNode::switched()
{
    if (!retarget(false))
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
    if (qFuzzyCompare(m_crossfadeDuration, duration))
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
    for (const Source &source : std::as_const(m_sources)) {
        if (source.node == input && source.progress > 0) {
            recompute();
            return;
        }
    }
}

void QSelectorNode::inputDestroyed(QBlendTreeNode *input)
{
    bool edited = false;
    for (Source &source : m_sources) {
        if (source.node == input) {
            removeInput(input);
            source = Source();
            edited = true;
        }
    }
    if (edited)
        sourcesEdited();
}

int QSelectorNode::goal(qsizetype index) const
{
    return index == m_currentIndex && m_sources.at(index).node ? m_span : 0;
}

// Sets the weights moving toward their goals: on the clock while a crossfade can run, else at
// once. Returns whether the normalised weights changed. An edit of the list leaves a running
// clock to its next tick, as the list passes through other states while it is assigned anew.
bool QSelectorNode::retarget(bool editingSources)
{
    const bool crossfade = m_complete && wholeMilliseconds(m_crossfadeDuration) > 0;
    bool atGoals = true;
    for (qsizetype i = 0; i < m_sources.size(); ++i) {
        if (!crossfade)
            m_sources[i].progress = goal(i);
        atGoals = atGoals && m_sources.at(i).progress == goal(i);
    }
    if (!atGoals)
        m_clock->start();
    else if (!crossfade || !editingSources)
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
    if (updateWeights()) {
        recompute();
        if (!guard)
            return;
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
    bool changed = m_weights.size() != m_sources.size();
    m_weights.resize(m_sources.size());
    for (qsizetype i = 0; i < m_sources.size(); ++i) {
        const qreal weight = sum > 0 ? qreal(m_sources.at(i).progress) / qreal(sum) : 0;
        changed = changed || m_weights.at(i) != weight;
        m_weights[i] = weight;
    }
    return changed;
}

// The sources with a non-zero weight folded pairwise in list order: the first, then each next
// one at its share of the weights so far, so the result is that of a chain of blend nodes.
void QSelectorNode::recompute()
{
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
        copyFrameData(first);
    Q_EMIT frameDataChanged();
}

void QSelectorNode::checkIndex()
{
    const bool outside
        = !m_sources.isEmpty() && (m_currentIndex < 0 || m_currentIndex >= m_sources.size());
    if (outside && !m_indexOutside && m_complete) {
        qmlWarning(this).nospace() << "currentIndex " << m_currentIndex << " is outside the "
                                   << m_sources.size() << " sources: every source fades out";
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
