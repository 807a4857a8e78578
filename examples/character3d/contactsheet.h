// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef CONTACTSHEET_H
#define CONTACTSHEET_H

#include <QtCore/qlist.h>
#include <QtCore/qstring.h>

class QQuickView;

// The layout of the contact sheet: one row per speed, one column per phase of the cycle, each
// cell a scaled grab of the scene under its labels.
namespace ContactSheet {
constexpr int CellWidth = 240;
constexpr int CellHeight = 180;
constexpr int LabelWidth = 96;
constexpr int LabelHeight = 28;
const QList<qreal> Speeds { 0, 0.5, 1, 1.5, 2 };
const QList<qreal> Phases { 0, 0.25, 0.5, 0.75 };

bool render(QQuickView &view, const QString &fileName);
} // namespace ContactSheet

#endif // CONTACTSHEET_H
