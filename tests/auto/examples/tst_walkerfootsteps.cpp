// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "stepdriver.h"

#include <QtQml/qqmlcomponent.h>
#include <QtQml/qqmlengine.h>
#include <QtTest/qtest.h>

#include <cmath>
#include <memory>

// The walker flashes the ground once per footstep at every mix of its clips: the walk and the
// run mark two steps a cycle, and the blend space merges the marks of one step.
class tst_WalkerFootsteps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void oncePerStep_data();
    void oncePerStep();

private:
    StepDriver m_driver;
};

void tst_WalkerFootsteps::initTestCase()
{
    m_driver.takeOver();
}

void tst_WalkerFootsteps::oncePerStep_data()
{
    QTest::addColumn<qreal>("speed");
    QTest::addColumn<int>("cycle"); // the share-weighted mean of the mixed cycles, in ms

    QTest::newRow("idle and walk") << 0.5 << 1700;
    QTest::newRow("walk") << 1.0 << 1000;
    QTest::newRow("walk and run") << 1.5 << 800;
    QTest::newRow("mostly run") << 1.8 << 680;
    QTest::newRow("run") << 2.0 << 600;
}

// Three cycles from phase 0 and a tick: the steps at 0.5, 1, ..., 3.
void tst_WalkerFootsteps::oncePerStep()
{
    QFETCH(qreal, speed);
    QFETCH(int, cycle);

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral(QML_DIR));
    QQmlComponent component(&engine, QUrl::fromLocalFile(QStringLiteral(WALKER_QML)));
    std::unique_ptr<QObject> walker(component.create());
    QVERIFY2(walker, qPrintable(component.errorString()));
    walker->setProperty("smoothing", false);
    walker->setProperty("speed", speed);
    QObject *space = walker->findChild<QObject *>(QStringLiteral("speedMix"));
    QVERIFY(space);
    space->setProperty("phase", 0.0);
    walker->setProperty("footsteps", 0);
    for (int elapsed = 0; elapsed <= 3 * cycle; elapsed += 16)
        m_driver.step();
    QCoreApplication::processEvents();
    QCOMPARE(walker->property("footsteps").toInt(), 6);
}

QTEST_MAIN(tst_WalkerFootsteps)

#include "tst_walkerfootsteps.moc"
