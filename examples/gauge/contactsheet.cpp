// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "contactsheet.h"

#include <qselectornode.h>

#include <QtCore/qcoreapplication.h>
#include <QtGui/qimage.h>
#include <QtGui/qpainter.h>
#include <QtQuick/qquickitem.h>
#include <QtQuick/qquickview.h>

namespace ContactSheet {

// Each row starts a whole number of the scene's loops after the previous one, so that every row
// begins at the same point of every motion and rows that share a history show the same cells.
constexpr int RowPeriod = 2400;
// Before the row's first click, the row's first state has had time to come to rest.
constexpr int Settle = 1200;

void SteppedClock::step()
{
    // A click starts a crossfade through queued calls: they run before the clock moves.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    m_elapsed += Step;
    advance();
}

static void runUntil(SteppedClock &clock, qint64 time)
{
    while (clock.elapsed() < time)
        clock.step();
}

static QImage grab(QQuickView &view)
{
    return view.grabWindow().scaled(CellWidth, CellHeight, Qt::IgnoreAspectRatio,
                                    Qt::SmoothTransformation);
}

bool render(QQuickView &view, SteppedClock &clock, const QString &fileName)
{
    QImage sheet(LabelWidth + CellWidth * int(Moments.size()),
                 LabelHeight + RowHeight * int(Sequences.size()), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setPen(QColor(0x3a, 0x36, 0x30));
    for (int column = 0; column < Moments.size(); ++column) {
        painter.drawText(QRect(LabelWidth + column * CellWidth, 0, CellWidth, LabelHeight),
                         Qt::AlignCenter, QStringLiteral("%1 ms").arg(Moments[column]));
    }
    QQuickItem *root = view.rootObject();
    const QSelectorNode *selector = root->findChild<QSelectorNode *>();
    if (!selector)
        return false;
    for (int row = 0; row < Sequences.size(); ++row) {
        const Sequence &sequence = Sequences[row];
        const qint64 start = (row + 1) * RowPeriod;
        runUntil(clock, start - Settle);
        root->setProperty("stateIndex", sequence.from);
        const int y = LabelHeight + row * RowHeight;
        painter.drawText(QRect(0, y, LabelWidth, CellHeight), Qt::AlignCenter, sequence.label);
        for (int column = 0; column < Moments.size(); ++column) {
            runUntil(clock, start + Moments[column]);
            const int x = LabelWidth + column * CellWidth;
            painter.drawImage(x, y, grab(view));
            QStringList weights;
            for (qreal weight : selector->weights())
                weights.append(QString::number(weight, 'f', 2));
            painter.drawText(QRect(x, y + CellHeight, CellWidth, CaptionHeight), Qt::AlignCenter,
                             weights.join(QStringLiteral(" · ")));
            for (const Click &click : sequence.clicks) {
                if (click.moment == Moments[column])
                    root->setProperty("stateIndex", click.state);
            }
        }
    }
    painter.end();
    return sheet.save(fileName);
}

} // namespace ContactSheet
