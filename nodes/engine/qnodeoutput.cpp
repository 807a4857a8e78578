// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

// A node's output: the writes of its table into the animated properties, in write order
// through a plan kept from frame to frame, and the wait for the frame of an output that writes
// once per frame.

#include "qblendtreenode.h"
#include "engine/qoutputscheduler_p.h"
#include "engine/qqtaccess_p.h"
#include "qmorvanelogging_p.h"
#include "qnodedescription_p.h"

#include <QtCore/qpointer.h>
#include <QtCore/qvarlengtharray.h>

namespace {

// Beyond this many writes within writes, the output is taken to feed back into itself.
constexpr int MaxOutputReentry = 8;

} // namespace

void QBlendTreeNode::flushOutput()
{
    if (!std::exchange(m_outputPending, false))
        return;
    if (!std::exchange(m_mixPending, false)) {
        writeOutput();
        return;
    }
    // The mixing announces the new table, and the announcement writes it.
    const QPointer<QBlendTreeNode> alive(this);
    m_flushing = true;
    mixPostponed();
    if (alive)
        m_flushing = false;
}

void QBlendTreeNode::scheduleOutput()
{
    if (std::exchange(m_outputPending, true))
        return;
    QOutputScheduler::schedule(this);
}

bool QBlendTreeNode::postponesMixing()
{
    if (!m_writeOncePerFrame || !m_outputEnabled || m_flushing || !m_edges.consumers().isEmpty())
        return false;
    m_mixPending = true;
    scheduleOutput();
    return true;
}

void QBlendTreeNode::mixPostponed()
{
}

bool QBlendTreeNode::handleFrameDataChanged()
{
    if (!m_writeOncePerFrame || m_flushing)
        return writeOutput();
    if (m_outputEnabled)
        scheduleOutput();
    return true;
}

// A write that deletes this node tells no consumer.
void QBlendTreeNode::publishFrameData()
{
    m_planOpen = false;
    if (!handleFrameDataChanged())
        return;
    m_computed = true;
    m_edges.notifyConsumers(this);
}
bool QBlendTreeNode::writeOutput()
{
    if (!m_outputEnabled)
        return true;
    // A write may make this node recompute and write again (a handler changes its weight). A
    // write that keeps doing so is a loop through the output, as a binding that changes what it
    // depends on: beyond a few levels the nested write is dropped, with one warning.
    if (m_outputDepth > MaxOutputReentry) {
        if (!m_feedbackWarned) {
            m_feedbackWarned = true;
            qmlNodeWarning(lcOutput, this)
                << "loop detected: writing the output keeps changing this node's "
                   "frame data; the new frame data is not written";
        }
        return true;
    }
    // A write can run bindings that make this node replace its table or delete it, or write
    // again: the local copies keep the walked storage and the list of writes as they are until
    // the pass ends.
    const QBlendTreeNode *const table = current(this);
    const QHash<QQmlProperty, QVariant> frameData = table->m_frameData;
    const QList<QQtAccess::Write> writes = plannedWrites(table);
    if (Q_UNLIKELY(lcOutput().isDebugEnabled()))
        logWrites(writes);
    const QPointer<QBlendTreeNode> alive(this);
    ++m_outputDepth;
    for (const QQtAccess::Write &write : writes)
        QQtAccess::write(write.target, *write.value);
    if (!alive)
        return false;
    --m_outputDepth;
    return true;
}

void QBlendTreeNode::logWrites(const QList<QQtAccess::Write> &writes) const
{
    const QString node = QNodeDescription::label(this);
    for (const QQtAccess::Write &write : writes) {
        const QQmlProperty &property = *write.target.property;
        qCDebug(lcOutput).nospace().noquote()
            << node << " writes " << QNodeDescription::label(property.object()) << "."
            << property.name() << " = " << *write.value;
    }
}

// The per-frame path keeps the list of writes from the last pass: the table's storage and its
// write order are those it was made for.
QList<QQtAccess::Write> QBlendTreeNode::plannedWrites(const QBlendTreeNode *table)
{
    if (table->m_layout && m_writesNode == table && m_writesStorage == table->m_storage
        && table->m_frameOrder.isSharedWith(m_planOrder))
        return m_writes;
    const QHash<QQmlProperty, QVariant> &frameData = table->m_frameData;
    QVarLengthArray<FrameIterator, 64> planned(frameData.size());
    if (!planWrites(table, planned.data())) {
        makeWritePlan(table);
        planWrites(table, planned.data());
    }
    QList<QQtAccess::Write> writes;
    writes.reserve(planned.size());
    for (const FrameIterator &it : std::as_const(planned))
        writes.append({ QQtAccess::Target(it.key()), &it.value() });
    m_writes = writes;
    m_writesNode = table->m_layout ? table : nullptr;
    m_writesStorage = table->m_storage;
    return writes;
}

// The per-frame path: the table is laid out as when the plan was made, so each entry goes to
// its place among the writes without a lookup.
bool QBlendTreeNode::planWrites(const QBlendTreeNode *table, FrameIterator *writes) const
{
    const QHash<QQmlProperty, QVariant> &frameData = table->m_frameData;
    if (!table->m_frameOrder.isSharedWith(m_planOrder) || m_planLayout.size() != frameData.size())
        return false;
    qsizetype index = 0;
    for (auto it = frameData.cbegin(), end = frameData.cend(); it != end; ++it, ++index) {
        if (!QQtAccess::sharedKey(it.key(), m_planLayout.at(index)))
            return false;
        writes[m_planRank.at(index)] = it;
    }
    return true;
}

// The keys in m_frameOrder come first, in that order; keys that it misses (a holder of
// frameData() edited the table, or a producer keeps no order) follow in the table's order.
void QBlendTreeNode::makeWritePlan(const QBlendTreeNode *table)
{
    const QHash<QQmlProperty, QVariant> &frameData = table->m_frameData;
    QHash<QQmlProperty, qsizetype> ranks;
    ranks.reserve(frameData.size());
    for (const QQmlProperty &key : std::as_const(table->m_frameOrder)) {
        if (frameData.contains(key) && !ranks.contains(key))
            ranks.insert(key, ranks.size());
    }
    // Keys whose objects died compare equal: of those, one takes the ordered place.
    QList<bool> taken(ranks.size(), false);
    qsizetype unordered = ranks.size();
    m_planOrder = table->m_frameOrder;
    m_planLayout.clear();
    m_planRank.clear();
    m_planLayout.reserve(frameData.size());
    m_planRank.reserve(frameData.size());
    for (auto it = frameData.cbegin(), end = frameData.cend(); it != end; ++it) {
        const auto rank = ranks.constFind(it.key());
        const bool ordered = rank != ranks.cend() && !taken.at(rank.value());
        if (ordered)
            taken[rank.value()] = true;
        m_planLayout.append(it.key());
        m_planRank.append(ordered ? rank.value() : unordered++);
    }
}
