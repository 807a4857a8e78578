// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QNODEACCESS_P_H
#define QNODEACCESS_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Morvane API. It may change from version to version without
// notice, or even be removed.
//

#include "qblendtreenode.h"

// The engine's parts work across nodes: the edges tell each consumer, the effective weight
// walks every node above. A node keeps its parts and its hooks from the node kinds' view, so
// that a subclass sees the protected API only; this is the engine's one way in, and inline, so
// that the per-frame path pays nothing for it.
class QNodeAccess
{
public:
    static QNodeEdges &edges(QBlendTreeNode *node) { return node->m_edges; }
    static const QNodeEdges &edges(const QBlendTreeNode *node) { return node->m_edges; }

    static QEffectiveWeight &effectiveWeight(const QBlendTreeNode *node)
    {
        return node->m_effectiveWeight;
    }
    // For inspection: the effective weight, read without making the node announce it.
    static qreal shareOfOutputs(const QBlendTreeNode *node)
    {
        return node->m_effectiveWeight.shareOfOutputs(node);
    }

    // The table that node shows, as the output writes it.
    static const QBlendTreeNode *current(const QBlendTreeNode *node)
    {
        return QBlendTreeNode::current(node);
    }
    static const QHash<QQmlProperty, QVariant> &frameData(const QBlendTreeNode *node)
    {
        return node->m_frameData;
    }
    static const QList<QQmlProperty> &frameOrder(const QBlendTreeNode *node)
    {
        return node->m_frameOrder;
    }
    static quint64 layout(const QBlendTreeNode *node) { return node->m_layout; }
    static quint64 storage(const QBlendTreeNode *node) { return node->m_storage; }

    static bool warns(const QBlendTreeNode *node, const QLoggingCategory &category)
    {
        return node->warns(category);
    }
    static void mixPostponed(QBlendTreeNode *node) { node->mixPostponed(); }
    static qreal inputShare(const QBlendTreeNode *node, const QBlendTreeNode *input)
    {
        return node->inputShare(input);
    }
    static void inputFrameDataChanged(QBlendTreeNode *consumer, QBlendTreeNode *input)
    {
        consumer->inputFrameDataChanged(input);
    }
};

#endif // QNODEACCESS_P_H
