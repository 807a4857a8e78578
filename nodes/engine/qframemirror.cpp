// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "engine/qframemirror_p.h"
#include "engine/qnodeaccess_p.h"

#include <QtCore/qset.h>

/*!
    \class QFrameMirror
    \internal
    \brief The hash through which C++ code reads and writes a node's table.

    A node's table is its slots; C++ code written against the hash API reads and writes the
    node's \c m_frameData and \c m_frameOrder instead. The mirror fills them from the slots
    when they are asked for, and keeps copies of them as it left them: a holder that assigns or
    edits them makes their storage their own, which is how the engine knows to read them back
    as the table, without comparing a single value.
*/

void QFrameMirror::fill(QBlendTreeNode *node, const QFrameSlots &table, quint64 values)
{
    QHash<QQmlProperty, QVariant> &mirror = QNodeAccess::frameData(node);
    QList<QQmlProperty> &order = QNodeAccess::frameOrder(node);
    // Released first, so that the values are written where they stand.
    m_kept = QHash<QQmlProperty, QVariant>();
    m_orderKept = QList<QQmlProperty>();
    bool sameKeys = mirror.size() == table.size();
    qsizetype ordered = 0;
    for (qsizetype i = 0; sameKeys && i < table.size(); ++i) {
        const QFrameSlot &slot = table.at(i);
        const auto it = mirror.find(slot.key->property());
        sameKeys = it != mirror.end()
            && (!slot.ordered
                || (ordered < order.size() && order.at(ordered++) == slot.key->property()));
        if (sameKeys)
            it.value() = slot.value;
    }
    if (!sameKeys || ordered != order.size()) {
        mirror = QHash<QQmlProperty, QVariant>();
        mirror.reserve(table.size());
        order = QList<QQmlProperty>();
        for (const QFrameSlot &slot : table) {
            mirror.insert(slot.key->property(), slot.value);
            if (slot.ordered)
                order.append(slot.key->property());
        }
    }
    keep(node, values);
}

void QFrameMirror::keep(QBlendTreeNode *node, quint64 values)
{
    m_kept = QNodeAccess::frameData(node);
    m_orderKept = QNodeAccess::frameOrder(node);
    m_values = values;
}

void QFrameMirror::share(QBlendTreeNode *node, const QBlendTreeNode *other, quint64 values)
{
    QNodeAccess::frameData(node) = QNodeAccess::frameData(other);
    QNodeAccess::frameOrder(node) = QNodeAccess::frameOrder(other);
    keep(node, values);
}

bool QFrameMirror::edited(const QBlendTreeNode *node) const
{
    return !QNodeAccess::frameData(node).isSharedWith(m_kept)
        || !QNodeAccess::frameOrder(node).isSharedWith(m_orderKept);
}

QFrameSlots QFrameMirror::slotsOf(const QHash<QQmlProperty, QVariant> &table,
                                  const QList<QQmlProperty> &order)
{
    QFrameSlots entries;
    entries.reserve(table.size());
    QSet<QQmlProperty> placed;
    for (const QQmlProperty &key : order) {
        const auto it = table.constFind(key);
        if (it != table.cend() && !placed.contains(key)) {
            placed.insert(key);
            entries.append({ QFrameProperty::intern(it.key()), it.value() });
        }
    }
    for (auto it = table.cbegin(), end = table.cend(); it != end; ++it) {
        if (!placed.contains(it.key()))
            entries.append({ QFrameProperty::intern(it.key()), it.value(), false });
    }
    return entries;
}
