// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "contactsheet.h"

#include <qblendspacenode.h>
#include <qtimelineanimationnode.h>

#include <QtCore/qeventloop.h>
#include <QtCore/qtimer.h>
#include <QtGui/qimage.h>
#include <QtGui/qpainter.h>
#include <QtQuick/qquickitem.h>
#include <QtQuick/qquickview.h>

namespace ContactSheet {

// Stops the animations and poses every cycle at one frame, so each cell shows a known pose:
// the blend space drives its leaves from its phase (each cycle spans frames 0 to 100), and the
// layers' leaves are set directly.
static QImage pose(QQuickView &view, const Row &row, qreal frame)
{
    QQuickItem *root = view.rootObject();
    root->setProperty("playing", false);
    root->setProperty("smoothing", false);
    root->setProperty("speed", row.speed);
    // One flag switches both layers, so a row shows either the plain blend or the blend with the
    // wave and the breathing together.
    root->setProperty("waving", row.layers);
    root->setProperty("breathing", row.layers);
    auto *space = root->findChild<QBlendSpaceNode *>();
    // The pointer is used unchecked. render() returns false without such a node, before it reaches
    // the first pose.
    space->setPhase(frame / 100);
    const auto leaves = root->findChildren<QTimelineAnimationNode *>();
    for (QTimelineAnimationNode *leaf : leaves) {
        // The blend space's own sources already follow its phase. Setting their frame here as well
        // would overwrite what the space gave them, so only the leaves outside it are set.
        if (!space->sourceList().contains(leaf))
            leaf->setCurrentFrame(frame);
    }
    return view.grabWindow().scaled(CellWidth, CellHeight, Qt::IgnoreAspectRatio,
                                    Qt::SmoothTransformation);
}

bool render(QQuickView &view, const QString &fileName)
{
    if (!view.rootObject()->findChild<QBlendSpaceNode *>())
        return false;
    // Four frames and six rows give 96 + 4 * 240 = 1056 by 28 + 6 * 180 = 1108 pixels.
    QImage sheet(LabelWidth + CellWidth * int(Frames.size()),
                 LabelHeight + CellHeight * int(Rows.size()), QImage::Format_RGB32);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    painter.setPen(QColor(0x3a, 0x36, 0x30));
    for (int column = 0; column < Frames.size(); ++column) {
        painter.drawText(QRect(LabelWidth + column * CellWidth, 0, CellWidth, LabelHeight),
                         Qt::AlignCenter, QStringLiteral("frame %1").arg(Frames[column]));
    }
    for (int row = 0; row < Rows.size(); ++row) {
        const int y = LabelHeight + row * CellHeight;
        // Both texts keep a single marker, filled with the speed below, so the last row reads
        // "speed 1" above its two layers.
        const QString label = Rows[row].layers ? QStringLiteral("speed %1\n+ wave\n+ breathing")
                                               : QStringLiteral("speed %1");
        painter.drawText(QRect(0, y, LabelWidth, CellHeight), Qt::AlignCenter,
                         label.arg(Rows[row].speed));
        for (int column = 0; column < Frames.size(); ++column)
            painter.drawImage(LabelWidth + column * CellWidth, y, pose(view, Rows[row], Frames[column]));
    }
    painter.end();
    return sheet.save(fileName);
}

// Unlike render(), this leaves "playing" and "smoothing" untouched, so the pose in the picture
// depends on how far the scene has run.
bool renderInspector(QQuickView &view, const QString &fileName)
{
    QQuickItem *root = view.rootObject();
    view.resize(800, 360);
    root->setProperty("speed", 1.3);
    root->setProperty("waving", true);
    root->setProperty("breathing", true);
    root->setProperty("inspecting", true);
    // A local event loop keeps timers, animations and rendering going during the wait; a plain
    // sleep would block them on this thread. The timer ends the loop after 1500 ms.
    QEventLoop loop;
    QTimer::singleShot(1500, &loop, &QEventLoop::quit);
    loop.exec();
    return view.grabWindow().save(fileName);
}

} // namespace ContactSheet
