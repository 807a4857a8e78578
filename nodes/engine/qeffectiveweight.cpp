// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "engine/qeffectiveweight_p.h"
#include "engine/qnodeaccess_p.h"

#include <QtCore/qhash.h>
#include <QtCore/qlist.h>
#include <QtCore/qset.h>

/*!
    \class QEffectiveWeight
    \internal
    \brief The effective weight of a node, with its walk's cache and its watch.

    Each kind of node says, in inputShare(), with which share it mixes an input; this part is
    the one place that combines the shares over the tree. The walk is cached per thread until
    a share changes, and a node whose weight was read is checked after each change, so that the
    node announces its changes without every frame walking the tree.
*/

namespace {

// Nodes whose effective weight is watched, in this thread: while there is none, a change of
// shares costs nothing. Plain counters, so that they outlive every node of the thread.
thread_local int t_watchedNodes = 0;
// Counts the changes of shares in this thread, from 1: a walk's result stays valid for as long
// as the count stands.
thread_local quint64 t_sharesEpoch = 1;

} // namespace

qreal QEffectiveWeight::read(const QBlendTreeNode *node)
{
    const qreal weight = shareOfOutputs(node);
    if (!m_watched) {
        m_watched = true;
        m_reported = weight;
        ++t_watchedNodes;
    }
    return weight;
}

// The nodes above this one are ordered so that each comes after all its inputs among them (the
// reverse of the order in which a depth-first walk up the tree finishes them); each node's sum
// over the paths from this one is then found from its inputs' sums in one pass.
qreal QEffectiveWeight::shareOfOutputs(const QBlendTreeNode *self)
{
    if (QNodeAccess::edges(self).consumers().isEmpty())
        return self->outputEnabled() ? 1 : 0;
    if (m_epoch == t_sharesEpoch)
        return m_weight;
    QList<const QBlendTreeNode *> finished;
    QSet<const QBlendTreeNode *> seen { self };
    QList<std::pair<const QBlendTreeNode *, qsizetype>> stack { { self, 0 } };
    while (!stack.isEmpty()) {
        const QBlendTreeNode *node = stack.last().first;
        const qsizetype next = stack.last().second++;
        const QList<QBlendTreeNode *> &consumers = QNodeAccess::edges(node).consumers();
        if (next == consumers.size()) {
            finished.append(node);
            stack.removeLast();
            continue;
        }
        const QBlendTreeNode *consumer = consumers.at(next);
        if (!seen.contains(consumer)) {
            seen.insert(consumer);
            stack.append({ consumer, 0 });
        }
    }
    QHash<const QBlendTreeNode *, qreal> sums;
    sums.insert(self, 1);
    qreal weight = self->outputEnabled() ? 1 : 0;
    // The last node finished is this one.
    for (auto it = std::next(finished.crbegin()); it != finished.crend(); ++it) {
        const QBlendTreeNode *node = *it;
        const QHash<QBlendTreeNode *, int> &inputs = QNodeAccess::edges(node).inputs();
        qreal sum = 0;
        for (auto input = inputs.keyBegin(); input != inputs.keyEnd(); ++input) {
            const auto below = sums.constFind(*input);
            if (below != sums.cend())
                sum += below.value() * QNodeAccess::inputShare(node, *input);
        }
        sums.insert(node, sum);
        if (node->outputEnabled())
            weight = qMax(weight, sum);
    }
    m_epoch = t_sharesEpoch;
    m_weight = weight;
    return weight;
}

// The shares of this node and of every node above it reach the nodes below it: those that are
// watched check their weight once the change is over, as a posted event.
void QEffectiveWeight::sharesChanged(QBlendTreeNode *self)
{
    ++t_sharesEpoch;
    if (t_watchedNodes == 0)
        return;
    QList<QBlendTreeNode *> below { self };
    QSet<QBlendTreeNode *> seen { self };
    while (!below.isEmpty()) {
        QBlendTreeNode *node = below.takeLast();
        QEffectiveWeight &weight = QNodeAccess::effectiveWeight(node);
        if (weight.m_watched && !std::exchange(weight.m_checkPending, true)) {
            QMetaObject::invokeMethod(
                node, [node] { QNodeAccess::effectiveWeight(node).check(node); },
                Qt::QueuedConnection);
        }
        const QHash<QBlendTreeNode *, int> &inputs = QNodeAccess::edges(node).inputs();
        for (auto input = inputs.keyBegin(); input != inputs.keyEnd(); ++input) {
            if (!seen.contains(*input)) {
                seen.insert(*input);
                below.append(*input);
            }
        }
    }
}

void QEffectiveWeight::check(QBlendTreeNode *node)
{
    m_checkPending = false;
    const qreal weight = shareOfOutputs(node);
    if (weight == m_reported)
        return;
    m_reported = weight;
    Q_EMIT node->effectiveWeightChanged();
}

void QEffectiveWeight::unwatch()
{
    if (std::exchange(m_watched, false))
        --t_watchedNodes;
}
