// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "engine/qnodeedges_p.h"
#include "engine/qnodeaccess_p.h"

#include <QtCore/qset.h>

/*!
    \class QNodeEdges
    \internal
    \brief The edges of the tree at one node: its inputs, its consumers, the check that keeps
    the tree free of cycles, and the notifications of new frame data that travel the edges up.

    Every kind of node records its inputs here, whatever properties it takes them through, so
    that each walk over the tree (the cycle check, the effective weight, whether a table has
    one reader) sees the inputs of every kind of node, and a change of frame data reaches every
    consumer in the same order.
*/

namespace {

// A change of frame data travels up the tree depth first. For the first levels it does so by
// recursion, as a signal would; deeper, each level is queued on this thread's stack of
// notifications and walked by the deepest caller still recursing, so a tree of any depth
// propagates in bounded stack, in the same order.
struct Notification
{
    QBlendTreeNode *input;
    QList<QBlendTreeNode *> consumers;
    qsizetype next;
};
constexpr int RecursionLimit = 64;
thread_local int t_depth = 0;
thread_local QList<Notification> t_notifications;

} // namespace

void QNodeEdges::dropNotifications(const QBlendTreeNode *node)
{
    // t_depth is checked first because the list itself may be gone when a node is destroyed at
    // the thread's exit.
    if (t_depth > 0) {
        for (Notification &notification : t_notifications) {
            if (notification.input == node)
                notification.input = nullptr;
        }
    }
}

void QNodeEdges::leaveInputs(const QBlendTreeNode *node) const
{
    for (auto it = m_inputs.cbegin(), end = m_inputs.cend(); it != end; ++it) {
        for (int record = 0; record < it.value(); ++record)
            QNodeAccess::edges(it.key()).m_consumers.removeOne(node);
    }
}

void QNodeEdges::notifyConsumers(QBlendTreeNode *node) const
{
    if (m_consumers.isEmpty())
        return;
    // The thread's state is looked up once: in a shared library each use of a thread_local is
    // a call. A single consumer is told at once, above the level that walks the queue.
    int &depth = t_depth;
    if (m_consumers.size() == 1 && depth < RecursionLimit - 1) {
        ++depth;
        QNodeAccess::inputFrameDataChanged(m_consumers.constFirst(), node);
        --depth;
        return;
    }
    // A consumer may change the tree or delete nodes while it recomputes: the list is copied,
    // and each consumer is checked before it is told.
    QList<Notification> &notifications = t_notifications;
    notifications.append({ node, m_consumers, 0 });
    if (depth >= RecursionLimit)
        return;
    const qsizetype bottom = notifications.size() - 1;
    ++depth;
    while (notifications.size() > bottom) {
        Notification &top = notifications.last();
        if (!top.input || top.next == top.consumers.size()) {
            notifications.removeLast();
            continue;
        }
        QBlendTreeNode *const input = top.input;
        QBlendTreeNode *const consumer = top.consumers.at(top.next++);
        if (QNodeAccess::edges(input).m_consumers.contains(consumer))
            QNodeAccess::inputFrameDataChanged(consumer, input);
    }
    --depth;
}

namespace {

// Whether adding the edge input -> node closes a cycle, that is whether node lies below input.
// The walk goes down from input and up from node in turns, and stops as soon as either side
// has nothing left to visit, so adding a node at either end of a long chain costs little.
// below(node, visit) and above(node, visit) call visit for each node next to node.
template<typename Below, typename Above>
bool closesCycle(const QBlendTreeNode *input, const QBlendTreeNode *node, Below below, Above above)
{
    QList<const QBlendTreeNode *> down { input };
    QList<const QBlendTreeNode *> up { node };
    QSet<const QBlendTreeNode *> seenDown { input };
    QSet<const QBlendTreeNode *> seenUp { node };
    if (input == node)
        return true;
    bool closed = false;
    const auto step
        = [&closed](const QBlendTreeNode *next, QList<const QBlendTreeNode *> &queue,
                    QSet<const QBlendTreeNode *> &seen, const QSet<const QBlendTreeNode *> &other) {
              closed = closed || other.contains(next);
              if (!closed && !seen.contains(next)) {
                  seen.insert(next);
                  queue.append(next);
              }
          };
    while (!closed && !down.isEmpty() && !up.isEmpty()) {
        below(down.takeLast(),
              [&](const QBlendTreeNode *next) { step(next, down, seenDown, seenUp); });
        if (closed)
            break;
        above(up.takeLast(), [&](const QBlendTreeNode *next) { step(next, up, seenUp, seenDown); });
    }
    return closed;
}

} // namespace

bool QNodeEdges::closesCycle(const QBlendTreeNode *input, const QBlendTreeNode *node)
{
    const auto below = [](const QBlendTreeNode *node, const auto &visit) {
        const QHash<QBlendTreeNode *, int> &inputs = QNodeAccess::edges(node).m_inputs;
        for (auto it = inputs.keyBegin(), end = inputs.keyEnd(); it != end; ++it)
            visit(*it);
    };
    const auto above = [](const QBlendTreeNode *node, const auto &visit) {
        for (const QBlendTreeNode *consumer : QNodeAccess::edges(node).m_consumers)
            visit(consumer);
    };
    return ::closesCycle(input, node, below, above);
}

void QNodeEdges::add(QBlendTreeNode *node, QBlendTreeNode *input)
{
    ++m_inputs[input];
    QNodeAccess::edges(input).m_consumers.append(node);
}

void QNodeEdges::remove(QBlendTreeNode *node, QBlendTreeNode *input)
{
    const auto record = m_inputs.find(input);
    if (record == m_inputs.end())
        return;
    if (--record.value() == 0)
        m_inputs.erase(record);
    QNodeAccess::edges(input).m_consumers.removeOne(node);
}
