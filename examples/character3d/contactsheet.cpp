// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "contactsheet.h"

#include <qtimelineanimationnode.h>

#include <QtGui/qimage.h>
#include <QtGui/qpainter.h>
#include <QtQuick/qquickitem.h>
#include <QtQuick/qquickview.h>

namespace ContactSheet {
// Pauses every leaf's animation and shows each leaf at one phase (0 to 1) of its clip.
static QImage grab(QQuickView &view, qreal speed, qreal phase)
{
    QQuickItem *root = view.rootObject();
    root->setProperty("speed", speed);
    const auto leaves = root->findChildren<QTimelineAnimationNode *>();
    for (QTimelineAnimationNode *leaf : leaves) {
        QObject *animation = leaf->property("animation").value<QObject *>();
        const QObject *timeline = leaf->property("timeline").value<QObject *>();
        if (!animation || !timeline)
            continue;
        animation->setProperty("paused", true);
        leaf->setCurrentFrame(phase * timeline->property("endFrame").toReal());
    }
    return view.grabWindow().scaled(CellWidth, CellHeight, Qt::IgnoreAspectRatio,
                                    Qt::SmoothTransformation);
}

bool render(QQuickView &view, const QString &fileName)
{
    QImage sheet(LabelWidth + CellWidth * int(Phases.size()),
                 LabelHeight + CellHeight * int(Speeds.size()), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setPen(QColor(0x3a, 0x36, 0x30));
    for (int column = 0; column < Phases.size(); ++column) {
        painter.drawText(QRect(LabelWidth + column * CellWidth, 0, CellWidth, LabelHeight),
                         Qt::AlignCenter, QStringLiteral("phase %1").arg(Phases[column]));
    }
    for (int row = 0; row < Speeds.size(); ++row) {
        const int y = LabelHeight + row * CellHeight;
        painter.drawText(QRect(0, y, LabelWidth, CellHeight), Qt::AlignCenter,
                         QStringLiteral("speed %1").arg(Speeds[row]));
        for (int column = 0; column < Phases.size(); ++column)
            painter.drawImage(LabelWidth + column * CellWidth, y,
                              grab(view, Speeds[row], Phases[column]));
    }
    painter.end();
    return sheet.save(fileName);
}
} // namespace ContactSheet
