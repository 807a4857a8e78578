// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "contactsheet.h"

#include <QtCore/qcommandlineparser.h>
#include <QtGui/qguiapplication.h>
#include <QtQuick/qquickview.h>

#include <cstdio>

// The walker scene in a window or, with --contact-sheet, rendered into a picture. Linked to
// libMorvane, the application imports the module without any import path.
int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A figure whose motions a blend tree mixes"));
    parser.addHelpOption();
    const QCommandLineOption sheetOption(QStringLiteral("contact-sheet"),
            QStringLiteral("Render frames at several speeds into <file> and exit."),
            QStringLiteral("file"));
    parser.addOption(sheetOption);
    const QCommandLineOption inspectorOption(QStringLiteral("inspector-picture"),
            QStringLiteral("Render the scene with its blend tree inspector into <file> and exit."),
            QStringLiteral("file"));
    parser.addOption(inspectorOption);
    // Options must be added before this call, which ends the program itself on --help or on an
    // option it does not know.
    parser.process(app);

    QQuickView view;
    // The root item follows the window's size, so the resize in renderInspector() reaches the
    // scene too.
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("qrc:/walker/Walker.qml")));
    // A qrc source loads synchronously, so the status is already settled here, and a scene that
    // fails to load ends the program with code 1.
    if (view.status() != QQuickView::Ready)
        return 1;
    view.setTitle(QStringLiteral("Morvane walker"));
    view.show();

    // Tested first, so with both options given only the inspector picture is written.
    if (parser.isSet(inspectorOption)) {
        const QString fileName = parser.value(inspectorOption);
        if (!ContactSheet::renderInspector(view, fileName))
            return 1;
        // The name is printed only after a successful save; a failure gives exit code 1 and no
        // output.
        std::printf("%s\n", qPrintable(fileName));
        return 0;
    }
    if (parser.isSet(sheetOption)) {
        const QString fileName = parser.value(sheetOption);
        if (!ContactSheet::render(view, fileName))
            return 1;
        std::printf("%s\n", qPrintable(fileName));
        return 0;
    }
    // Reached only without a picture option, when the scene stays open in its window.
    return app.exec();
}
