// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "contactsheet.h"

#include <qblendspacenode.h>
#include <qtimelineanimationnode.h>

#include <QtGui/qimage.h>
#include <QtGui/qpainter.h>
#include <QtQuick/qquickitem.h>
#include <QtQuick/qquickview.h>

namespace ContactSheet {
// Stops the blend space and every animation, and poses the tree at one phase (0 to 1) of the
// cycle: the space drives idle, walk and run from its phase, the nod and the wave are set to
// the same phase of their own clips. Paused, every leaf stands at its default frame; the nod's
// reference stays at its first frame.
static QImage grab(QQuickView &view, QBlendSpaceNode *space, const Row &row, qreal phase)
{
    QQuickItem *root = view.rootObject();
    root->setProperty("controls", false);
    root->setProperty("speed", row.speed);
    root->setProperty("nod", row.nod);
    root->setProperty("wave", row.wave);
    space->setRunning(false);
    space->setSynchronizing(!row.paused);
    space->setPhase(phase);
    const QList<QBlendTreeNode *> driven = space->sourceList();
    const auto leaves = root->findChildren<QTimelineAnimationNode *>();
    for (QTimelineAnimationNode *leaf : leaves) {
        QObject *animation = leaf->property("animation").value<QObject *>();
        const QObject *timeline = leaf->property("timeline").value<QObject *>();
        if (!animation || !timeline || leaf->objectName() == QLatin1String("reference"))
            continue;
        animation->setProperty("running", false);
        if (row.paused)
            leaf->setCurrentFrame(-1);
        else if (!driven.contains(leaf))
            leaf->setCurrentFrame(phase * timeline->property("endFrame").toReal());
    }
    return view.grabWindow().scaled(CellWidth, CellHeight, Qt::IgnoreAspectRatio,
                                    Qt::SmoothTransformation);
}

bool render(QQuickView &view, const QString &fileName)
{
    auto *space = view.rootObject()->findChild<QBlendSpaceNode *>();
    if (!space)
        return false;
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
                              grab(view, space, Rows[row], Phases[column]));
    }
    painter.end();
    return sheet.save(fileName);
}
} // namespace ContactSheet
