// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QPROPERTYMASK_P_H
#define QPROPERTYMASK_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Morvane API. It may change from version to version without
// notice, or even be removed.
//

#include "qpropertymask.h"

// Moves a node's connections from its old mask to mask (which may be null): a change of the
// mask calls changed, its destruction calls destroyed. A node only lets go of a destroyed mask,
// without recomputing: it may be one of many objects being destroyed.
template<typename Changed, typename Destroyed>
void reconnectMask(QList<QMetaObject::Connection> &connections, QPropertyMask *mask,
                   QObject *node, Changed changed, Destroyed destroyed)
{
    for (const QMetaObject::Connection &connection : std::as_const(connections))
        QObject::disconnect(connection);
    connections.clear();
    if (!mask)
        return;
    connections.append(QObject::connect(mask, &QPropertyMask::changed, node, changed));
    connections.append(QObject::connect(mask, &QObject::destroyed, node, destroyed));
}

#endif // QPROPERTYMASK_P_H
