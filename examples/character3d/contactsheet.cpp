// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "contactsheet.h"

#include <qtimelineanimationnode.h>

#include <QtGui/qimage.h>
#include <QtGui/qpainter.h>
#include <QtQuick/qquickitem.h>
#include <QtQuick/qquickview.h>

namespace ContactSheet {
// Stops every animation and shows each leaf at one phase (0 to 1) of its clip, or paused at
// its default frame; the nod's reference stays at its first frame.
static QImage grab(QQuickView &view, const Row &row, qreal phase)
{
    QQuickItem *root = view.rootObject();
    root->setProperty("controls", false);
    root->setProperty("speed", row.speed);
    root->setProperty("nod", row.nod);
    root->setProperty("wave", row.wave);
    const auto leaves = root->findChildren<QTimelineAnimationNode *>();
    for (QTimelineAnimationNode *leaf : leaves) {
        QObject *animation = leaf->property("animation").value<QObject *>();
        const QObject *timeline = leaf->property("timeline").value<QObject *>();
        if (!animation || !timeline || leaf->objectName() == QLatin1String("reference"))
            continue;
        animation->setProperty("running", false);
        leaf->setCurrentFrame(row.paused ? -1 : phase * timeline->property("endFrame").toReal());
    }
    return view.grabWindow().scaled(CellWidth, CellHeight, Qt::IgnoreAspectRatio,
                                    Qt::SmoothTransformation);
}

bool render(QQuickView &view, const QString &fileName)
{
    QImage sheet(LabelWidth + CellWidth * int(Phases.size()),
                 LabelHeight + CellHeight * int(Rows.size()), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setPen(QColor(0x3a, 0x36, 0x30));
    for (int column = 0; column < Phases.size(); ++column) {
        painter.drawText(QRect(LabelWidth + column * CellWidth, 0, CellWidth, LabelHeight),
                         Qt::AlignCenter, QStringLiteral("phase %1").arg(Phases[column]));
    }
    for (int row = 0; row < Rows.size(); ++row) {
        const int y = LabelHeight + row * CellHeight;
        painter.drawText(QRect(0, y, LabelWidth, CellHeight), Qt::AlignCenter,
                         QString::fromLatin1(Rows[row].label));
        for (int column = 0; column < Phases.size(); ++column)
            painter.drawImage(LabelWidth + column * CellWidth, y,
                              grab(view, Rows[row], Phases[column]));
    }
    painter.end();
    return sheet.save(fileName);
}
} // namespace ContactSheet
