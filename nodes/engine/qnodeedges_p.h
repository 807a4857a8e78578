// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QNODEEDGES_P_H
#define QNODEEDGES_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Morvane API. It may change from version to version without
// notice, or even be removed.
//

#include <QtCore/qhash.h>
#include <QtCore/qlist.h>

class QBlendTreeNode;

class QNodeEdges
{
public:
    // Each input with the number of its records: a list of any length is edited in constant
    // time. A consumer is listed once per record.
    const QHash<QBlendTreeNode *, int> &inputs() const { return m_inputs; }
    const QList<QBlendTreeNode *> &consumers() const { return m_consumers; }
    int records(QBlendTreeNode *input) const { return m_inputs.value(input); }
    bool feedsOnly(const QBlendTreeNode *consumer) const
    {
        return m_consumers.size() == 1 && m_consumers.constFirst() == consumer;
    }

    // Whether adding the edge input -> node closes a cycle.
    static bool closesCycle(const QBlendTreeNode *input, const QBlendTreeNode *node);
    // node is the one these edges belong to.
    void add(QBlendTreeNode *node, QBlendTreeNode *input);
    // One record of input goes.
    void remove(QBlendTreeNode *node, QBlendTreeNode *input);
    // Tells node's consumers, depth first, that its frame data changed.
    void notifyConsumers(QBlendTreeNode *node) const;

    // For a node that is destroyed: its queued notifications are dropped, every record of it
    // goes from consumer's inputs and from its own consumers, and node leaves its inputs.
    static void dropNotifications(const QBlendTreeNode *node);
    void dropInput(QBlendTreeNode *input) { m_inputs.remove(input); }
    void dropConsumer(QBlendTreeNode *consumer) { m_consumers.removeAll(consumer); }
    void leaveInputs(const QBlendTreeNode *node) const;

private:
    QHash<QBlendTreeNode *, int> m_inputs;
    QList<QBlendTreeNode *> m_consumers;
};

#endif // QNODEEDGES_P_H
