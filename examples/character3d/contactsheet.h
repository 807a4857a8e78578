// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef CONTACTSHEET_H
#define CONTACTSHEET_H

#include <QtCore/qlist.h>
#include <QtCore/qstring.h>

class QQuickView;

// The layout of the contact sheet: one row per speed, with or without the layers, and one of
// the tree paused at its default frame, before the clips' start; one column per phase of the
// cycle; each cell a scaled grab of the scene under its labels.
namespace ContactSheet {
constexpr int CellWidth = 240;
constexpr int CellHeight = 180;
constexpr int LabelWidth = 110;
constexpr int LabelHeight = 28;

struct Row
{
    const char *label;
    qreal speed;
    qreal nod;
    qreal wave;
    bool paused;
};
const QList<Row> Rows {
    { "idle", 0, 0, 0, false },       { "speed 0.5", 0.5, 0, 0, false },
    { "walk", 1, 0, 0, false },       { "speed 1.5", 1.5, 0, 0, false },
    { "run", 2, 0, 0, false },        { "walk, nod", 1, 1, 0, false },
    { "walk, wave", 1, 0, 1, false }, { "run, nod, wave", 2, 1, 1, false },
    { "paused", 1, 0, 0, true },
};
const QList<qreal> Phases { 0, 0.25, 0.5, 0.75 };

bool render(QQuickView &view, const QString &fileName);
} // namespace ContactSheet

#endif // CONTACTSHEET_H
