// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "contactsheet.h"

#include <QtCore/qcommandlineparser.h>
#include <QtGui/qguiapplication.h>
#include <QtQml/qqmlengine.h>
#include <QtQuick/qquickview.h>
#include <QtQuick3D/qquick3d.h>

#include <cstdio>

// The converted character in a window or, with --contact-sheet, rendered into a picture. Linked
// to libMorvane, the application imports the module without any import path; the converted
// character's module, CharacterAsset, is built into the build tree's QML directory.
int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QSurfaceFormat::setDefaultFormat(QQuick3D::idealSurfaceFormat(4));
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A skinned character that a blend tree drives"));
    parser.addHelpOption();
    const QCommandLineOption sheetOption(
        QStringLiteral("contact-sheet"),
        QStringLiteral("Render the character at several speeds and phases into <file> and exit."),
        QStringLiteral("file"));
    parser.addOption(sheetOption);
    parser.process(app);

    QQuickView view;
    view.engine()->addImportPath(QCoreApplication::applicationDirPath()
                                 + QStringLiteral("/" CHARACTER_IMPORT_DIR));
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
        if (!ContactSheet::render(view, fileName))
            return 1;
        std::printf("%s\n", qPrintable(fileName));
        return 0;
    }
    return app.exec();
}
