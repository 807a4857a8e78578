// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef CONTACTSHEET_H
#define CONTACTSHEET_H

#include <QtCore/qlist.h>
#include <QtCore/qstring.h>

class QQuickView;

// The layout of the contact sheet: one row per speed, and a last row at walking speed with
// both layers on (the masked wave and the added breathing); one column per frame of the cycle,
// each cell a scaled grab of the scene under its labels.
namespace ContactSheet {
struct Row
{
    qreal speed;
    bool layers;
};

constexpr int CellWidth = 240;
constexpr int CellHeight = 180;
constexpr int LabelWidth = 96;
constexpr int LabelHeight = 28;
const QList<Row> Rows { { 0, false }, { 0.5, false }, { 1, false }, { 1.5, false }, { 2, false },
                        { 1, true } };
const QList<qreal> Frames { 0, 25, 50, 75 };

bool render(QQuickView &view, const QString &fileName);
// The scene playing with both layers on, the inspector shown beside the figure, grabbed after
// a second and a half.
bool renderInspector(QQuickView &view, const QString &fileName);
} // namespace ContactSheet

#endif // CONTACTSHEET_H
