// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "contactsheet.h"

#include <QtCore/qcommandlineparser.h>
#include <QtGui/qguiapplication.h>
#include <QtQuick/qquickview.h>

#include <cstdio>

// The strafer scene in a window or, with --contact-sheet, rendered into a picture; with
// --plane, its pad alone, enlarged. Linked to libMorvane, the application imports the module
// without any import path.
int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A figure whose motions a 2D blend space mixes by direction"));
    parser.addHelpOption();
    const QCommandLineOption sheetOption(
        QStringLiteral("contact-sheet"),
        QStringLiteral("Render frames at several points of the plane into <file> and exit."),
        QStringLiteral("file"));
    const QCommandLineOption planeOption(
        QStringLiteral("plane"),
        QStringLiteral("Render the triangulated plane into <file> and exit."),
        QStringLiteral("file"));
    parser.addOptions({ sheetOption, planeOption });
    parser.process(app);

    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("qrc:/strafer/Strafer.qml")));
    if (view.status() != QQuickView::Ready)
        return 1;
    view.setTitle(QStringLiteral("Morvane strafer"));
    view.show();

    if (parser.isSet(sheetOption) || parser.isSet(planeOption)) {
        const bool sheet = parser.isSet(sheetOption);
        const QString fileName = parser.value(sheet ? sheetOption : planeOption);
        if (!(sheet ? ContactSheet::render(view, fileName)
                    : ContactSheet::renderPlane(view, fileName)))
            return 1;
        std::printf("%s\n", qPrintable(fileName));
        return 0;
    }
    return app.exec();
}
