// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QMORVANELOGGING_P_H
#define QMORVANELOGGING_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Morvane API. It may change from version to version without
// notice, or even be removed.
//

#include <QtCore/qloggingcategory.h>
#include <QtQml/qqmlinfo.h>

// Through the engine's access, so that a part of the engine warns for its node as the node does.
#include "engine/qnodeaccess_p.h"

// morvane.tree: inputs set, refused and destroyed, and what a node finds wrong in its setup.
Q_DECLARE_LOGGING_CATEGORY(lcTree)
// morvane.output: the writes of the output nodes.
Q_DECLARE_LOGGING_CATEGORY(lcOutput)
// morvane.timing: the steps of crossfades and of synchronized cycles.
Q_DECLARE_LOGGING_CATEGORY(lcTiming)

// A node's warning, as a qmlWarning (with the document's file and line) that the category's
// rules can switch off. The node records that it warned either way, for its inspector.
#define qmlNodeWarning(category, node)                                                             \
    for (bool qmlNodeWarningEnabled = QNodeAccess::warns((node), category());                      \
         qmlNodeWarningEnabled; qmlNodeWarningEnabled = false)                                     \
    qmlWarning(node)

#endif // QMORVANELOGGING_P_H
