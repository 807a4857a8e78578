// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef CONTACTSHEET_H
#define CONTACTSHEET_H

#include <QtCore/qabstractanimation.h>
#include <QtCore/qlist.h>
#include <QtCore/qstring.h>

class QQuickView;

// The layout of the contact sheet: one row per sequence of clicks, one column per moment after
// the first click, each cell a scaled grab of the gauge above the selector's weights.
namespace ContactSheet {
constexpr int CellWidth = 192;
constexpr int CellHeight = 160;
constexpr int CaptionHeight = 20;
constexpr int RowHeight = CellHeight + CaptionHeight;
constexpr int LabelWidth = 168;
constexpr int LabelHeight = 28;
// Milliseconds of Qt's animation clock per step: every moment below is a whole number of them.
constexpr int Step = 25;
const QList<int> Moments { 0, 75, 150, 225, 300, 375, 450 };

// One row: the state at rest before the first click, then each click at its moment.
struct Click
{
    int moment;
    int state;
};
struct Sequence
{
    QString label;
    int from;
    QList<Click> clicks;
};
const QList<Sequence> Sequences {
    { QStringLiteral("calm → alert"), 0, { { 0, 1 } } },
    { QStringLiteral("alert → warning"), 1, { { 0, 2 } } },
    { QStringLiteral("calm → alert,\nwarning at 150 ms"), 0, { { 0, 1 }, { 150, 2 } } },
    { QStringLiteral("calm → warning,\nback at 150 ms"), 0, { { 0, 2 }, { 150, 0 } } },
};

// Qt's animation clock in fixed steps, so that every cell shows the same moment on every run.
// Installed before the scene is loaded, it drives the scene's own loops and the crossfades.
class SteppedClock : public QAnimationDriver
{
public:
    void step();
    qint64 elapsed() const override { return m_elapsed; }

private:
    qint64 m_elapsed = 0;
};

bool render(QQuickView &view, SteppedClock &clock, const QString &fileName);
} // namespace ContactSheet

#endif // CONTACTSHEET_H
