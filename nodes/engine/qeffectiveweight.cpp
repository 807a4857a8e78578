// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

// The effective weight of a node: the share of what the outputs show that comes from it. Each
// kind of node says, in inputShare(), with which share it mixes an input; the walk here is the
// one place that combines the shares over the tree.

#include "qblendtreenode.h"

#include <QtCore/qhash.h>
#include <QtCore/qlist.h>
#include <QtCore/qset.h>

/*!
    \qmlproperty real BlendTreeNode::effectiveWeight

    Read-only: the node's share of what an output shows. Along a path from the node up to a
    node whose \l outputEnabled is on, the shares with which each node mixes its input are
    multiplied; the products are summed over the paths to that node, and the largest sum over
    such nodes is the effective weight. A node whose own output is on has \c 1, a node with no
    output at or above it \c 0.

    An input's share is the one its node mixes it with: under a SelectorNode or a
    BlendSpaceNode, its entry in \c weights; under a BlendAnimationNode at weight \c w,
    \c{1 - w} for \c source1 and \c w for \c source2, with \c w taken as \c 0 at or below 0
    (and for \c NaN) and as \c 1 at or above 1; under an AdditiveAnimationNode, the base has
    the node's share, the additive input that share times the node's weight (none at or below
    0), the reference none. A PropertyMask changes no share.

    The value is found when it is read. The node announces a change from the first time the
    property is read (as a binding does) on: after the change of a weight, an input or an
    output in the tree, it checks its value on the next pass of the event loop.
*/

namespace {

// Nodes whose effective weight is watched, in this thread: while there is none, a change of
// shares costs nothing. Plain counters, so that they outlive every node of the thread.
thread_local int t_watchedNodes = 0;
// Counts the changes of shares in this thread, from 1: a walk's result stays valid for as long
// as the count stands.
thread_local quint64 t_sharesEpoch = 1;

} // namespace

qreal QBlendTreeNode::effectiveWeight() const
{
    const qreal weight = shareOfOutputs();
    if (!m_weightWatched) {
        m_weightWatched = true;
        m_reportedWeight = weight;
        ++t_watchedNodes;
    }
    return weight;
}

qreal QBlendTreeNode::inputShare(const QBlendTreeNode *) const
{
    return 0;
}

// The nodes above this one are ordered so that each comes after all its inputs among them (the
// reverse of the order in which a depth-first walk up the tree finishes them); each node's sum
// over the paths from this one is then found from its inputs' sums in one pass.
qreal QBlendTreeNode::shareOfOutputs() const
{
    if (m_edges.consumers().isEmpty())
        return m_outputEnabled ? 1 : 0;
    if (m_weightEpoch == t_sharesEpoch)
        return m_weight;
    QList<const QBlendTreeNode *> finished;
    QSet<const QBlendTreeNode *> seen { this };
    QList<std::pair<const QBlendTreeNode *, qsizetype>> stack { { this, 0 } };
    while (!stack.isEmpty()) {
        const QBlendTreeNode *node = stack.last().first;
        const qsizetype next = stack.last().second++;
        if (next == node->m_edges.consumers().size()) {
            finished.append(node);
            stack.removeLast();
            continue;
        }
        const QBlendTreeNode *consumer = node->m_edges.consumers().at(next);
        if (!seen.contains(consumer)) {
            seen.insert(consumer);
            stack.append({ consumer, 0 });
        }
    }
    QHash<const QBlendTreeNode *, qreal> sums;
    sums.insert(this, 1);
    qreal weight = m_outputEnabled ? 1 : 0;
    // The last node finished is this one.
    for (auto it = std::next(finished.crbegin()); it != finished.crend(); ++it) {
        const QBlendTreeNode *node = *it;
        qreal sum = 0;
        for (auto input = node->m_edges.inputs().keyBegin(); input != node->m_edges.inputs().keyEnd();
             ++input) {
            const auto below = sums.constFind(*input);
            if (below != sums.cend())
                sum += below.value() * node->inputShare(*input);
        }
        sums.insert(node, sum);
        if (node->m_outputEnabled)
            weight = qMax(weight, sum);
    }
    m_weightEpoch = t_sharesEpoch;
    m_weight = weight;
    return weight;
}

// The shares of this node and of every node above it reach the nodes below it: those that are
// watched check their weight once the change is over, as a posted event.
void QBlendTreeNode::sharesChanged()
{
    ++t_sharesEpoch;
    if (t_watchedNodes == 0)
        return;
    QList<QBlendTreeNode *> below { this };
    QSet<QBlendTreeNode *> seen { this };
    while (!below.isEmpty()) {
        QBlendTreeNode *node = below.takeLast();
        if (node->m_weightWatched && !std::exchange(node->m_weightCheckPending, true)) {
            QMetaObject::invokeMethod(
                node, [node] { node->checkEffectiveWeight(); }, Qt::QueuedConnection);
        }
        for (auto input = node->m_edges.inputs().keyBegin(); input != node->m_edges.inputs().keyEnd();
             ++input) {
            if (!seen.contains(*input)) {
                seen.insert(*input);
                below.append(*input);
            }
        }
    }
}

void QBlendTreeNode::checkEffectiveWeight()
{
    m_weightCheckPending = false;
    const qreal weight = shareOfOutputs();
    if (weight == m_reportedWeight)
        return;
    m_reportedWeight = weight;
    Q_EMIT effectiveWeightChanged();
}

void QBlendTreeNode::unwatchWeight()
{
    if (std::exchange(m_weightWatched, false))
        --t_watchedNodes;
}
