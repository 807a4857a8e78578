// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include <QtQml/qqmlcontext.h>
#include <QtQml/qqmlengine.h>
#include <QtQuickTest/quicktest.h>

// Tells the tests whether the library was built on public Qt API only, which cannot resolve
// an alias to the property it names.
class Setup : public QObject
{
    Q_OBJECT

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
#ifdef MORVANE_PUBLIC_QT_API_ONLY
        const bool publicApiOnly = true;
#else
        const bool publicApiOnly = false;
#endif
        engine->rootContext()->setContextProperty(QStringLiteral("morvanePublicQtApiOnly"),
                                                  publicApiOnly);
    }
};

QUICK_TEST_MAIN_WITH_SETUP(morvane, Setup)

#include "tst_qml.moc"
