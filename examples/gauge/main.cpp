// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "contactsheet.h"

#include <QtCore/qcommandlineparser.h>
#include <QtGui/qguiapplication.h>
#include <QtQuick/qquickview.h>

#include <cstdio>
#include <memory>

// The gauge in a window or, with --contact-sheet, rendered through its crossfades into a
// picture. Linked to libMorvane, the application imports the module without any import path.
int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A gauge whose states a selector crossfades"));
    parser.addHelpOption();
    const QCommandLineOption sheetOption(
        QStringLiteral("contact-sheet"),
        QStringLiteral("Render the gauge through its crossfades into <file> and exit."),
        QStringLiteral("file"));
    parser.addOption(sheetOption);
    parser.process(app);

    std::unique_ptr<ContactSheet::SteppedClock> clock;
    if (parser.isSet(sheetOption)) {
        clock = std::make_unique<ContactSheet::SteppedClock>();
        clock->install();
    }

    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    view.setSource(QUrl(QStringLiteral("qrc:/gauge/Gauge.qml")));
    if (view.status() != QQuickView::Ready)
        return 1;
    view.setTitle(QStringLiteral("Morvane gauge"));
    view.show();

    if (clock) {
        const QString fileName = parser.value(sheetOption);
        if (!ContactSheet::render(view, *clock, fileName))
            return 1;
        std::printf("%s\n", qPrintable(fileName));
        return 0;
    }
    return app.exec();
}
