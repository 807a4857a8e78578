// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef CONTACTSHEET_H
#define CONTACTSHEET_H

#include <QtCore/qlist.h>
#include <QtCore/qstring.h>

class QQuickView;

// The layout of the contact sheet: one row per speed, and one of the tree paused at its
// default frame, before the clips' start; one column per phase of the cycle; each cell a scaled
// grab of the scene under its labels.
namespace ContactSheet {
constexpr int CellWidth = 240;
constexpr int CellHeight = 180;
constexpr int LabelWidth = 110;
constexpr int LabelHeight = 28;

struct Row
{
    const char *label;
    qreal speed;
    bool paused;
};
const QList<Row> Rows {
    { "idle", 0, false },        { "speed 0.5", 0.5, false }, { "walk", 1, false },
    { "speed 1.5", 1.5, false }, { "run", 2, false },         { "paused", 1, true },
};
const QList<qreal> Phases { 0, 0.25, 0.5, 0.75 };

bool render(QQuickView &view, const QString &fileName);
} // namespace ContactSheet

#endif // CONTACTSHEET_H
