// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include <qtimelineanimationnode.h>

#include <QtCore/qcommandlineparser.h>
#include <QtGui/qguiapplication.h>
#include <QtGui/qimage.h>
#include <QtGui/qpainter.h>
#include <QtQml/qqmlengine.h>
#include <QtQuick/qquickitem.h>
#include <QtQuick/qquickview.h>
#include <QtQuick3D/qquick3d.h>

#include <cstdio>

namespace {
constexpr int CellWidth = 240;
constexpr int CellHeight = 180;
constexpr int LabelWidth = 96;
constexpr int LabelHeight = 28;
const QList<qreal> Speeds { 0, 0.5, 1, 1.5, 2 };
const QList<qreal> Phases { 0, 0.25, 0.5, 0.75 };

// Pauses every leaf's animation and shows each leaf at one phase (0 to 1) of its clip.
QImage grab(QQuickView &view, qreal speed, qreal phase)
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

// One row per speed, one column per phase of the cycle, each cell a scaled grab of the scene.
bool renderContactSheet(QQuickView &view, const QString &fileName)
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
} // namespace

// The converted character in a window or, with --contact-sheet, rendered into a picture. Linked
// to libMorvane, the application imports the module without any import path; the converted
// character's module, CharacterAsset, is built next to the executable.
int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QSurfaceFormat::setDefaultFormat(QQuick3D::idealSurfaceFormat(4));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A skinned character that a blend tree drives"));
    parser.addHelpOption();
    const QCommandLineOption sheetOption(QStringLiteral("contact-sheet"),
            QStringLiteral("Render the character at several speeds and phases into <file> and exit."),
            QStringLiteral("file"));
    parser.addOption(sheetOption);
    parser.process(app);

    QQuickView view;
    view.engine()->addImportPath(QCoreApplication::applicationDirPath());
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("qrc:/character3d/Main.qml")));
    if (view.status() != QQuickView::Ready)
        return 1;
    view.setTitle(QStringLiteral("Morvane character"));
    view.show();

    if (parser.isSet(sheetOption)) {
        // Qt Quick 3D renders skinned models only in an exposed window: an offscreen grab of
        // a window that was never shown crashes in its renderer.
        while (!view.isExposed())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const QString fileName = parser.value(sheetOption);
        if (!renderContactSheet(view, fileName))
            return 1;
        std::printf("%s\n", qPrintable(fileName));
        return 0;
    }
    return app.exec();
}
