// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "engine/qnodeoutput_p.h"
#include "engine/qnodeaccess_p.h"
#include "engine/qoutputscheduler_p.h"
#include "engine/qqtaccess_p.h"
#include "qmorvanelogging_p.h"
#include "qnodedescription_p.h"

#include <QtCore/qpointer.h>
#include <QtCore/qvarlengtharray.h>

/*!
    \class QNodeOutput
    \internal
    \brief A node's output: the writes of its table into the animated properties, and the wait
    for the frame of an output that writes once per frame.

    Writing is the per-frame path of every output node, whatever its kind: the plan that puts
    each entry of the table in its place among the writes, and the list of writes itself, are
    kept from frame to frame here, beside the flags that decide when the node writes, so that
    no kind of node has to know of them.
*/

namespace {

// Beyond this many writes within writes, the output is taken to feed back into itself.
constexpr int MaxOutputReentry = 8;

} // namespace

void QNodeOutput::flush(QBlendTreeNode *node)
{
    if (!std::exchange(m_pending, false))
        return;
    if (!std::exchange(m_mixPending, false)) {
        write(node);
        return;
    }
    // The mixing announces the new table, and the announcement writes it.
    const QPointer<QBlendTreeNode> alive(node);
    m_flushing = true;
    QNodeAccess::mixPostponed(node);
    if (alive)
        m_flushing = false;
}

void QNodeOutput::schedule(QBlendTreeNode *node)
{
    if (std::exchange(m_pending, true))
        return;
    QOutputScheduler::schedule(node);
}

bool QNodeOutput::postponesMixing(QBlendTreeNode *node, bool feedsNone)
{
    if (!m_writeOncePerFrame || !m_enabled || m_flushing || !feedsNone)
        return false;
    m_mixPending = true;
    schedule(node);
    return true;
}

bool QNodeOutput::frameDataChanged(QBlendTreeNode *node)
{
    if (!m_writeOncePerFrame || m_flushing)
        return write(node);
    if (m_enabled)
        schedule(node);
    return true;
}

bool QNodeOutput::write(QBlendTreeNode *node)
{
    if (!m_enabled)
        return true;
    // A write may make this node recompute and write again (a handler changes its weight). A
    // write that keeps doing so is a loop through the output, as a binding that changes what it
    // depends on: beyond a few levels the nested write is dropped, with one warning.
    if (m_depth > MaxOutputReentry) {
        if (!m_feedbackWarned) {
            m_feedbackWarned = true;
            qmlNodeWarning(lcOutput, node)
                << "loop detected: writing the output keeps changing this node's frame data; "
                   "the new frame data is not written";
        }
        return true;
    }
    // A write can run bindings that make this node replace its table or delete it, or write
    // again: the local copies keep the walked storage and the list of writes as they are until
    // the pass ends.
    const QBlendTreeNode *const table = QFrameTable::current(node);
    const QHash<QQmlProperty, QVariant> frameData = QNodeAccess::frameData(table);
    const QList<QQtAccess::Write> writes = plannedWrites(table);
    if (Q_UNLIKELY(lcOutput().isDebugEnabled()))
        logWrites(node, writes);
    const QPointer<QBlendTreeNode> alive(node);
    ++m_depth;
    for (const QQtAccess::Write &write : writes)
        QQtAccess::write(write.target, *write.value);
    if (!alive)
        return false;
    --m_depth;
    return true;
}

void QNodeOutput::logWrites(const QBlendTreeNode *node, const QList<QQtAccess::Write> &writes)
{
    const QString label = QNodeDescription::label(node);
    for (const QQtAccess::Write &write : writes) {
        const QQmlProperty &property = *write.target.property;
        qCDebug(lcOutput).nospace().noquote()
            << label << " writes " << QNodeDescription::label(property.object()) << "."
            << property.name() << " = " << *write.value;
    }
}

// The per-frame path keeps the list of writes from the last pass: the table's storage and its
// write order are those it was made for.
QList<QQtAccess::Write> QNodeOutput::plannedWrites(const QBlendTreeNode *table)
{
    const quint64 layout = QNodeAccess::table(table).layout();
    if (layout && m_writesNode == table && m_writesStorage == QNodeAccess::table(table).storage()
        && QNodeAccess::frameOrder(table).isSharedWith(m_planOrder))
        return m_writes;
    const QHash<QQmlProperty, QVariant> &frameData = QNodeAccess::frameData(table);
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
    m_writesNode = layout ? table : nullptr;
    m_writesStorage = QNodeAccess::table(table).storage();
    return writes;
}

// The per-frame path: the table is laid out as when the plan was made, so each entry goes to
// its place among the writes without a lookup.
bool QNodeOutput::planWrites(const QBlendTreeNode *table, FrameIterator *writes) const
{
    const QHash<QQmlProperty, QVariant> &frameData = QNodeAccess::frameData(table);
    if (!QNodeAccess::frameOrder(table).isSharedWith(m_planOrder)
        || m_planLayout.size() != frameData.size())
        return false;
    qsizetype index = 0;
    for (auto it = frameData.cbegin(), end = frameData.cend(); it != end; ++it, ++index) {
        if (!QQtAccess::sharedKey(it.key(), m_planLayout.at(index)))
            return false;
        writes[m_planRank.at(index)] = it;
    }
    return true;
}

// The keys in the table's write order come first, in that order; keys that it misses (a holder
// of frameData() edited the table, or a producer keeps no order) follow in the table's order.
void QNodeOutput::makeWritePlan(const QBlendTreeNode *table)
{
    const QHash<QQmlProperty, QVariant> &frameData = QNodeAccess::frameData(table);
    const QList<QQmlProperty> &order = QNodeAccess::frameOrder(table);
    QHash<QQmlProperty, qsizetype> ranks;
    ranks.reserve(frameData.size());
    for (const QQmlProperty &key : order) {
        if (frameData.contains(key) && !ranks.contains(key))
            ranks.insert(key, ranks.size());
    }
    // Keys whose objects died compare equal: of those, one takes the ordered place.
    QList<bool> taken(ranks.size(), false);
    qsizetype unordered = ranks.size();
    m_planOrder = order;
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
