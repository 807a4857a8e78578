// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef MORVANEGLOBAL_H
#define MORVANEGLOBAL_H

#include <QtCore/qglobal.h>

#if defined(MORVANE_LIBRARY)
#  define MORVANE_EXPORT Q_DECL_EXPORT
#else
#  define MORVANE_EXPORT Q_DECL_IMPORT
#endif

#endif // MORVANEGLOBAL_H
