// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include <QtQuickTest/quicktest.h>

QUICK_TEST_MAIN(morvane)
