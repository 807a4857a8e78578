// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "qmorvanelogging_p.h"

// Debug output is off until a rule switches it on; warnings are on.
Q_LOGGING_CATEGORY(lcTree, "morvane.tree", QtWarningMsg)
Q_LOGGING_CATEGORY(lcOutput, "morvane.output", QtWarningMsg)
Q_LOGGING_CATEGORY(lcTiming, "morvane.timing", QtWarningMsg)
