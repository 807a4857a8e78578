// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "engine/qnodeoutput_p.h"
#include "engine/qnodeaccess_p.h"
#include "engine/qoutputscheduler_p.h"
#include "engine/qqtaccess_p.h"
#include "qmorvanelogging_p.h"
#include "qnodedescription_p.h"

#include <QtCore/qpointer.h>

/*!
    \class QNodeOutput
    \internal
    \brief A node's output: the writes of its table into the animated properties, and the wait
    for the frame of an output that writes once per frame.

    Writing is the per-frame path of every output node, whatever its kind: the table's slots
    are in write order and each names a property whose write was resolved when it was first
    named, so the output walks the slots and writes, beside the flags that decide when the
    node writes, so that no kind of node has to know of them.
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
    // again: the local copy keeps the walked slots as they are until the pass ends.
    const QFrameSlots entries = QNodeAccess::table(QFrameTable::current(node)).tableSlots();
    if (Q_UNLIKELY(lcOutput().isDebugEnabled()))
        logWrites(node, entries);
    const QPointer<QBlendTreeNode> alive(node);
    ++m_depth;
    for (const QFrameSlot &slot : entries)
        QQtAccess::write(slot.key->target(), slot.value);
    if (!alive)
        return false;
    --m_depth;
    return true;
}

void QNodeOutput::logWrites(const QBlendTreeNode *node, const QFrameSlots &entries)
{
    const QString label = QNodeDescription::label(node);
    for (const QFrameSlot &slot : entries) {
        const QQmlProperty &property = slot.key->property();
        qCDebug(lcOutput).nospace().noquote()
            << label << " writes " << QNodeDescription::label(property.object()) << "."
            << property.name() << " = " << slot.value;
    }
}
