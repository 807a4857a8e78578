// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "contactsheet.h"

#include <qblendspace2dnode.h>

#include <QtGui/qimage.h>
#include <QtGui/qpainter.h>
#include <QtQuick/qquickitem.h>
#include <QtQuick/qquickview.h>

namespace ContactSheet {

// Stops the clock and the smoothing and poses the mix at one place and one frame: the space
// drives its leaves from its phase (each cycle spans frames 0 to 100).
static void pose(QQuickView &view, QPointF value, qreal frame)
{
    // Each call sets every property again, so a picture does not depend on which pose came before
    // it.
    QQuickItem *root = view.rootObject();
    root->setProperty("playing", false);
    root->setProperty("smoothing", false);
    root->setProperty("stickX", value.x());
    root->setProperty("stickY", value.y());
    // The phase is the fraction of the cycle, so frame 25 gives 0.25. The node is dereferenced
    // unchecked here, which is why render() looks it up before its first pose.
    root->findChild<QBlendSpace2DNode *>()->setPhase(frame / 100);
}

bool render(QQuickView &view, const QString &fileName)
{
    if (!view.rootObject()->findChild<QBlendSpace2DNode *>())
        return false;
    // Four frames and six rows give 120 + 4 * 240 = 1080 by 28 + 6 * 180 = 1108 pixels.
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
        const QPointF value = Rows[row].value;
        // Each arg() fills the lowest marker left, so a label must not contain one of its own,
        // such as %1.
        painter.drawText(QRect(0, y, LabelWidth, CellHeight), Qt::AlignCenter,
                         QStringLiteral("%1\n(%2, %3)")
                             .arg(QLatin1String(Rows[row].label))
                             .arg(value.x())
                             .arg(value.y()));
        for (int column = 0; column < Frames.size(); ++column) {
            // The pose has to be set before the grab, which renders the scene as it stands at that
            // moment.
            pose(view, value, Frames[column]);
            painter.drawImage(LabelWidth + column * CellWidth, y,
                              view.grabWindow().scaled(CellWidth, CellHeight, Qt::IgnoreAspectRatio,
                                                       Qt::SmoothTransformation));
        }
    }
    painter.end();
    return sheet.save(fileName);
}

bool renderPlane(QQuickView &view, const QString &fileName)
{
    auto *pad = view.rootObject()->findChild<QQuickItem *>(QStringLiteral("pad"));
    if (!pad)
        return false;
    pad->setPosition(QPointF(0, 0));
    pad->setSize(QSizeF(PlaneSide, PlaneSide));
    // The index ties this picture to the order of Rows: entry 3 is the point (0.2, 0.3).
    pose(view, Rows[3].value, 0);
    const QImage window = view.grabWindow();
    // The grab covers the whole window, so the pad's own rectangle is mapped to the scene and
    // rounded outwards to whole pixels before it is cut out.
    const QRectF area = pad->mapRectToScene(QRectF(0, 0, pad->width(), pad->height()));
    return window.copy(area.toAlignedRect()).save(fileName);
}

} // namespace ContactSheet
