// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QFRAMEMIRROR_P_H
#define QFRAMEMIRROR_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Morvane API. It may change from version to version without
// notice, or even be removed.
//

#include "engine/qframeslots_p.h"

#include <QtCore/qhash.h>

class QBlendTreeNode;

// The hash that mirrors a node's table for C++ code (the node's fields, which producers set):
// built from the slots on demand, and read back as slots once someone changed it. Each
// function takes the node whose fields it mirrors into.
class QFrameMirror
{
public:
    // Whether the mirror shows the table whose values carry the stamp values.
    bool shows(quint64 values) const { return m_values == values; }
    // The mirror takes the slots' values, in its own storage where it holds the same keys.
    void fill(QBlendTreeNode *node, const QFrameSlots &table, quint64 values);
    // The node's fields, as they are now, show the table stamped values.
    void keep(QBlendTreeNode *node, quint64 values);
    // Takes other's mirror, which shows the table stamped values, as this node's.
    void share(QBlendTreeNode *node, const QBlendTreeNode *other, quint64 values);
    // Whether someone assigned or changed the node's fields since the mirror was made: whoever
    // changed them made their storage their own.
    bool edited(const QBlendTreeNode *node) const;

    // The slots of a hash and its write order: keys that the order misses follow, unordered,
    // in the hash's order.
    static QFrameSlots slotsOf(const QHash<QQmlProperty, QVariant> &table,
                               const QList<QQmlProperty> &order);

private:
    quint64 m_values = 0;
    QHash<QQmlProperty, QVariant> m_kept;
    QList<QQmlProperty> m_orderKept;
};

#endif // QFRAMEMIRROR_P_H
