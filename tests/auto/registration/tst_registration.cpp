// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include <qblendanimationnode.h>
#include <qtimelineanimationnode.h>

#include <QtCore/qfile.h>
#include <QtQml/qqmlcomponent.h>
#include <QtQml/qqmlengine.h>
#include <QtQml/qqmllist.h>
#include <QtTest/qtest.h>

#include <memory>

// Checks that the Morvane module imports from what is compiled into the program, and that its
// qmldir has the expected text both in the resources and in the build tree. The two qmldir tests
// compare raw bytes with one shared text; the others compile short QML snippets through create()
// and look at the object that comes back. Each engine is declared before the objects it makes, so
// it is destroyed after them.
MORVANE_EXPORT void qml_register_types_Morvane();

class tst_Registration : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void compiledInQmldir();
    void buildTreeQmldirMatches();
    void importsWithoutImportPath();
    void registeringAgainIsHarmless();

private:
    static QByteArray expectedQmldir()
    {
        return "module Morvane\r\n"
               "linktarget Morvane::morvaneplugin\r\n"
               "optional plugin qml_Morvane_morvaneplugin\r\n"
               "classname MorvanePlugin\r\n"
               "designersupported\r\n"
               "typeinfo plugins.qmltypes\r\n"
               "depends QtQuick.Timeline\r\n"
               "prefer :/qt-project.org/imports/Morvane/\r\n"
               "\r\n";
    }
    static QByteArray read(const QString &path)
    {
        QFile file(path);
        // Opened without QIODevice::Text, so line ends are compared as stored. A file that cannot
        // be opened reads as empty, which never equals the expected text.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The caller owns the result. On a compile error it is null, and the reason is printed because
    // the caller's QVERIFY would not show it.
    static std::unique_ptr<QObject> create(QQmlEngine &engine, const QByteArray &source)
    {
        QQmlComponent component(&engine);
        component.setData(source, QUrl());
        std::unique_ptr<QObject> object(component.create());
        if (!object)
            qWarning() << component.errorString();
        return object;
    }
};

void tst_Registration::compiledInQmldir()
{
    QCOMPARE(read(QStringLiteral(":/qt-project.org/imports/Morvane/qmldir")), expectedQmldir());
}

void tst_Registration::buildTreeQmldirMatches()
{
    QCOMPARE(read(QStringLiteral(MORVANE_BUILD_QMLDIR)), expectedQmldir());
}

void tst_Registration::importsWithoutImportPath()
{
    QQmlEngine engine;
    // No import path on disk may offer the module, otherwise the imports below could succeed
    // without the compiled-in copy.
    for (const QString &path : engine.importPathList()) {
        QVERIFY2(path.startsWith(QLatin1String("qrc:"))
                         || !QFile::exists(path + QLatin1String("/Morvane/qmldir")),
                 qPrintable(path));
    }
    const auto blend = create(engine, "import Morvane 6.8\nBlendAnimationNode { weight: 0.25 }");
    QVERIFY(qobject_cast<QBlendAnimationNode *>(blend.get()));
    QCOMPARE(blend->property("weight").toDouble(), 0.25);
    const auto leaf = create(engine, "import Morvane 6.0\nTimelineAnimationNode {}");
    QVERIFY(qobject_cast<QTimelineAnimationNode *>(leaf.get()));
    // The marker is written as a bare child, so it must reach the markers list through the default
    // property in both versions.
    for (const QByteArray version : { "6.0", "6.8" }) {
        const auto marked = create(
            engine, "import Morvane " + version + "\nTimelineAnimationNode { FrameMarker {} }");
        QVERIFY(marked);
        QCOMPARE(QQmlListReference(marked.get(), "markers").count(), 1);
    }
}

void tst_Registration::registeringAgainIsHarmless()
{
    qml_register_types_Morvane();
    // The second call repeats the registration within this test, whatever ran before it.
    qml_register_types_Morvane();
    QQmlEngine engine;
    QVERIFY(create(engine, "import Morvane\nBlendAnimationNode {}"));
}

QTEST_MAIN(tst_Registration)

#include "tst_registration.moc"
