// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "stepdriver.h"

#include <QtCore/private/qabstractanimation_p.h>
#include <QtCore/qabstractanimation.h>
#include <QtGui/qcolor.h>
#include <QtQml/qqmlengine.h>
#include <QtQuick/qquickitem.h>
#include <QtQuick/qquickview.h>
#include <QtTest/qtest.h>

#include <memory>

// The dashboard as a design tool exports it, with enabled Timelines, and as a blend tree drives
// it: clicked through its states headlessly, the tree shows the exported file's pose at every
// frame, the Timelines' own animations (ping-pong, loops, onFinished) included.
class tst_Dashboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void bootSweep();
    void states_data();
    void states();

private:
    // Advances both scenes and compares them after every frame, so a failure points at the first
    // frame where they part.
    void step(int frames);
    void click(const char *button);
    QVariant exported(const char *item, const char *property) const;
    QVariant converted(const char *item, const char *property) const;
    void compareScenes();

    // One driver steps the animations of both views, so the two scenes see the same time.
    StepDriver m_driver;
    std::unique_ptr<QQuickView> m_exported;
    std::unique_ptr<QQuickView> m_converted;
};

// The item names and properties that compareScenes() reads from both scenes. A pair added here is
// checked at every frame of every test.
static constexpr struct
{
    const char *item;
    const char *property;
} animated[] = {
    { "needle", "rotation" }, { "assistBar", "width" }, { "badge", "color" },
    { "glow", "opacity" },    { "glow", "scale" },
};

// Returns null unless the QML file loaded completely; initTestCase() turns that into a failure.
// The caller owns the view.
static std::unique_ptr<QQuickView> load(const QString &file)
{
    auto view = std::make_unique<QQuickView>();
    view->engine()->addImportPath(QStringLiteral(QML_DIR));
    view->setSource(QUrl::fromLocalFile(QStringLiteral(EXAMPLE_DIR "/") + file));
    if (view->status() != QQuickView::Ready)
        return nullptr;
    view->show();
    return view;
}

void tst_Dashboard::initTestCase()
{
    // With consistent timing the animation timer advances by a fixed interval per tick, whatever
    // the wall clock says. This and the driver come before the scenes, whose boot animation starts
    // as they load.
    QUnifiedTimer::instance()->setConsistentTiming(true);
    m_driver.install();
    m_exported = load(QStringLiteral("Dashboard.ui.qml"));
    m_converted = load(QStringLiteral("MorvaneDashboard.qml"));
    QVERIFY(m_exported);
    QVERIFY(m_converted);
    QVERIFY(QTest::qWaitForWindowExposed(m_exported.get()));
    QVERIFY(QTest::qWaitForWindowExposed(m_converted.get()));
}

void tst_Dashboard::step(int frames)
{
    for (int i = 0; i < frames; ++i) {
        m_driver.step();
        compareScenes();
        // A failed check in compareScenes() returns only from that function, so the loop has to
        // ask whether the test has failed.
        if (QTest::currentTestFailed())
            return;
    }
}

void tst_Dashboard::click(const char *button)
{
    // Both views are clicked before the next step, so their transitions begin at the same frame.
    for (QQuickView *view : { m_exported.get(), m_converted.get() }) {
        const auto *area = view->rootObject()->findChild<QQuickItem *>(QLatin1String(button));
        QVERIFY(area);
        // The centre is taken in the item's own coordinates, (40, 15) for an item of 80 by 30, and
        // mapped to the scene, since the button may be nested.
        const QPointF centre = area->mapToScene(QPointF(area->width(), area->height()) / 2);
        QTest::mouseClick(view, Qt::LeftButton, {}, centre.toPoint());
    }
}

static QVariant read(const QQuickView *view, const char *item, const char *property)
{
    const auto *object = view->rootObject()->findChild<QObject *>(QLatin1String(item));
    // A missing item gives an invalid QVariant instead of a crash.
    return object ? object->property(property) : QVariant();
}

QVariant tst_Dashboard::exported(const char *item, const char *property) const
{
    return read(m_exported.get(), item, property);
}

QVariant tst_Dashboard::converted(const char *item, const char *property) const
{
    return read(m_converted.get(), item, property);
}

void tst_Dashboard::compareScenes()
{
    for (const auto &[item, property] : animated) {
        // Without this check an item missing from both scenes would give two invalid values, which
        // compare equal.
        QVERIFY2(exported(item, property).isValid(), item);
        QCOMPARE(converted(item, property), exported(item, property));
    }
    // The state is compared at each frame too, so both scenes have to change state in the same
    // frame.
    QCOMPARE(m_converted->rootObject()->property("state"),
             m_exported->rootObject()->property("state"));
}

void tst_Dashboard::bootSweep()
{
    // The sweep plays to frame 100 and back (ping-pong), then its onFinished sets "eco".
    compareScenes();
    qreal highest = exported("needle", "rotation").toReal();
    // The root's state stays empty while the sweep plays; a state set by its end leaves the loop.
    while (m_exported->rootObject()->property("state").toString().isEmpty()) {
        step(1);
        if (QTest::currentTestFailed())
            return;
        highest = qMax(highest, exported("needle", "rotation").toReal());
        // Ends the test if the state is never set, where the loop would otherwise run on.
        QVERIFY2(m_driver.elapsed() < 3000, "the sweep does not finish");
    }
    // The highest angle proves the sweep reached its far end; the angle after the loop proves it
    // came back.
    QCOMPARE(highest, 60.0);
    QCOMPARE(exported("needle", "rotation").toReal(), -60.0);
    QCOMPARE(m_exported->rootObject()->property("state").toString(), QStringLiteral("eco"));
}

// The rows share the two views, so each starts from the state the row before it left, the first
// from the "eco" of bootSweep(). Reordering them changes which transitions are tested.
void tst_Dashboard::states_data()
{
    QTest::addColumn<QByteArray>("button");
    QTest::addColumn<qreal>("rotation");
    QTest::addColumn<qreal>("width");
    QTest::addColumn<QColor>("color");

    // QColor takes the number as red, green and blue and makes it opaque: 0xe0a030 is 224, 160,
    // 48.
    QTest::newRow("tour") << QByteArray("tourButton") << 0.0 << 120.0 << QColor(0xe0a030);
    QTest::newRow("boost") << QByteArray("boostButton") << 60.0 << 200.0 << QColor(0xe0603a);
    QTest::newRow("eco") << QByteArray("ecoButton") << -60.0 << 40.0 << QColor(0x3fa860);
    QTest::newRow("tour again") << QByteArray("tourButton") << 0.0 << 120.0 << QColor(0xe0a030);
}

void tst_Dashboard::states()
{
    QFETCH(QByteArray, button);
    click(button.constData());
    // No step lies between the click and these checks, so the new state's values have to be in
    // place at once.
    compareScenes();
    QFETCH(qreal, rotation);
    // Only the exported scene is held against the fixed values; compareScenes() has just shown the
    // converted one equal to it.
    QCOMPARE(exported("needle", "rotation").toReal(), rotation);
    QFETCH(qreal, width);
    QCOMPARE(exported("assistBar", "width").toReal(), width);
    QFETCH(QColor, color);
    QCOMPARE(exported("badge", "color").value<QColor>(), color);
    // The pulse plays on, in both scenes alike, for one whole ping-pong.
    step(90);
}

QTEST_MAIN(tst_Dashboard)

#include "tst_dashboard.moc"
