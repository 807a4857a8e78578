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

/*!
    \class QNodeAccess
    \internal
    \brief The engine's one way into a node: its parts, its table's fields and its hooks.

    The engine's parts work across nodes: the edges tell each consumer, the effective weight
    walks every node above, a table reads its inputs' tables. A node keeps its parts private
    and its hooks protected, so that a node kind sees the protected API only and the rules
    stay in the parts; the parts, the inspector and the frame markers come in here instead,
    through inline calls that the per-frame path pays nothing for.
*/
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

    static QFrameTable &table(QBlendTreeNode *node) { return node->m_table; }
    static const QFrameTable &table(const QBlendTreeNode *node) { return node->m_table; }
    // The hash that mirrors the table and its write order, which stay the node's own fields
    // for the producers that set them.
    static QHash<QQmlProperty, QVariant> &frameData(QBlendTreeNode *node)
    {
        return node->m_frameData;
    }
    static const QHash<QQmlProperty, QVariant> &frameData(const QBlendTreeNode *node)
    {
        return node->m_frameData;
    }
    static QList<QQmlProperty> &frameOrder(QBlendTreeNode *node) { return node->m_frameOrder; }
    static const QList<QQmlProperty> &frameOrder(const QBlendTreeNode *node)
    {
        return node->m_frameOrder;
    }
    static void setFrameDataHandedOut(QBlendTreeNode *node) { node->m_frameDataHandedOut = true; }
    static void computePendingFrameData(QBlendTreeNode *node) { node->computePendingFrameData(); }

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
