// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef CONTACTSHEET_H
#define CONTACTSHEET_H

#include <QtCore/qlist.h>
#include <QtCore/qpoint.h>
#include <QtCore/qstring.h>

class QQuickView;

// The layout of the contact sheet: one row per point of the plane (on the motions' own
// points, inside a triangle, on an edge and beyond the hull), one column per frame of the
// cycle, each cell a scaled grab of the scene, pad included, under its labels.
namespace ContactSheet {
struct Row
{
    QPointF value;
    const char *label;
};

constexpr int CellWidth = 240;
constexpr int CellHeight = 180;
constexpr int LabelWidth = 120;
constexpr int LabelHeight = 28;
const QList<Row> Rows { { { 0, 0 }, "idle" },
                        { { 0, 1 }, "forward" },
                        { { 0.5, 0.5 }, "forward and right" },
                        { { 0.2, 0.3 }, "between three" },
                        { { -1, 0 }, "left" },
                        { { -0.6, -1 }, "beyond back left" } };
const QList<qreal> Frames { 0, 25, 50, 75 };
// The pad alone, enlarged, at the row that lies between three motions.
constexpr int PlaneSide = 340;

bool render(QQuickView &view, const QString &fileName);
bool renderPlane(QQuickView &view, const QString &fileName);
} // namespace ContactSheet

#endif // CONTACTSHEET_H
