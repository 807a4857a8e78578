// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QEFFECTIVEWEIGHT_P_H
#define QEFFECTIVEWEIGHT_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Morvane API. It may change from version to version without
// notice, or even be removed.
//

#include <QtCore/qglobal.h>

class QBlendTreeNode;

class QEffectiveWeight
{
public:
    // The weight of node, which holds this part. The first read has node announce its changes
    // from then on; shareOfOutputs() reads it without that, for inspection.
    qreal read(const QBlendTreeNode *node);
    qreal shareOfOutputs(const QBlendTreeNode *node);
    // The shares of node and of every node above it changed.
    static void sharesChanged(QBlendTreeNode *node);
    void unwatch();

private:
    void check(QBlendTreeNode *node);

    // Once the weight is read the node announces its changes, checked on a posted event
    // after the shares above it change.
    bool m_watched = false;
    qreal m_reported = 0;
    bool m_checkPending = false;
    // The last walk's result, valid while no share in this thread changed since.
    quint64 m_epoch = 0;
    qreal m_weight = 0;
};

#endif // QEFFECTIVEWEIGHT_P_H
