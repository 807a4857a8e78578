// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

// The edges of the tree: each node's inputs and consumers, the check that keeps the tree free of
// cycles, and the notifications of new frame data that travel the edges up.

#include "qblendtreenode.h"
#include "engine/qqtaccess_p.h"
#include "qmorvanelogging_p.h"
#include "qnodedescription_p.h"

#include <QtCore/qlist.h>
#include <QtCore/qpointer.h>
#include <QtCore/qset.h>
#include <QtCore/qthread.h>
#include <QtQml/qqmlinfo.h>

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

QBlendTreeNode::~QBlendTreeNode()
{
    unwatchWeight();
    sharesChanged();
    qCDebug(lcTree).noquote() << "node" << QNodeDescription::name(this) << "destroyed";
    // A queued notification from this node is dropped; t_depth is checked first because the
    // list itself may be gone when a node is destroyed at the thread's exit.
    if (t_depth > 0) {
        for (Notification &notification : t_notifications) {
            if (notification.input == this)
                notification.input = nullptr;
        }
    }
    // Consumers let go of this node while it is still a node. Whatever a consumer keeps, the
    // edges go, and a consumer that deletes itself meanwhile removes its own.
    while (!m_consumers.isEmpty()) {
        const QPointer<QBlendTreeNode> consumer = m_consumers.constFirst();
        QBlendTreeNode *const address = consumer.data();
        consumer->settleFrameData();
        if (consumer->m_shown == this)
            consumer->ownTable(true);
        consumer->inputDestroyed(this);
        if (consumer)
            consumer->m_inputs.remove(this);
        m_consumers.removeAll(address);
    }
    for (auto it = m_inputs.cbegin(), end = m_inputs.cend(); it != end; ++it) {
        for (int record = 0; record < it.value(); ++record)
            it.key()->m_consumers.removeOne(this);
    }
}
void QBlendTreeNode::notifyConsumers()
{
    m_computed = true;
    if (m_consumers.isEmpty())
        return;
    // The thread's state is looked up once: in a shared library each use of a thread_local is
    // a call. A single consumer is told at once, above the level that walks the queue.
    int &depth = t_depth;
    if (m_consumers.size() == 1 && depth < RecursionLimit - 1) {
        ++depth;
        m_consumers.constFirst()->inputFrameDataChanged(this);
        --depth;
        return;
    }
    // A consumer may change the tree or delete nodes while it recomputes: the list is copied,
    // and each consumer is checked before it is told.
    QList<Notification> &notifications = t_notifications;
    notifications.append({ this, m_consumers, 0 });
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
        if (input->m_consumers.contains(consumer))
            consumer->inputFrameDataChanged(input);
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

bool QBlendTreeNode::refusesInput(const QBlendTreeNode *input, const QString &name) const
{
    if (!input)
        return false;
    if (input->thread() != thread()) {
        qmlNodeWarning(lcTree, this).nospace().noquote()
            << "refusing " << name << ": it lives in another thread than this node";
        return true;
    }
    const auto below = [](const QBlendTreeNode *node, const auto &visit) {
        for (auto it = node->m_inputs.keyBegin(), end = node->m_inputs.keyEnd(); it != end; ++it)
            visit(*it);
    };
    const auto above = [](const QBlendTreeNode *node, const auto &visit) {
        for (const QBlendTreeNode *consumer : node->m_consumers)
            visit(consumer);
    };
    if (!closesCycle(input, this, below, above))
        return false;
    qmlNodeWarning(lcTree, this).nospace().noquote()
        << "refusing " << name << ": the tree would contain a cycle";
    return true;
}

void QBlendTreeNode::addInput(QBlendTreeNode *input)
{
    if (!input)
        return;
    // A consumer that shows the input's table in place of its own, or plans to read it, could
    // now be read after the table changed and before it is told: each takes its table now.
    settleFrameData();
    for (QBlendTreeNode *consumer : std::as_const(input->m_consumers)) {
        consumer->settleFrameData();
        if (consumer->m_shown == input)
            consumer->ownTable(true);
    }
    ++m_inputs[input];
    input->m_consumers.append(this);
    sharesChanged();
    qCDebug(lcTree).noquote() << QNodeDescription::label(this) << "takes input"
                              << QNodeDescription::label(input);
}

void QBlendTreeNode::removeInput(QBlendTreeNode *input)
{
    const auto record = input ? m_inputs.find(input) : m_inputs.end();
    if (record == m_inputs.end())
        return;
    settleFrameData();
    // Told first, while the input is still below this node.
    sharesChanged();
    if (--record.value() == 0) {
        if (m_shown == input)
            ownTable(true);
        m_inputs.erase(record);
    }
    input->m_consumers.removeOne(this);
    qCDebug(lcTree).noquote() << QNodeDescription::label(this) << "lets go of input"
                              << QNodeDescription::label(input);
}

bool QBlendTreeNode::replaceInput(QBlendTreeNode *&member, QBlendTreeNode *input,
                                  const QString &name)
{
    if (member == input || refusesInput(input, name))
        return false;
    removeInput(member);
    member = input;
    addInput(member);
    return true;
}
