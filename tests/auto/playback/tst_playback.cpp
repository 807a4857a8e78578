// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "stepdriver.h"

#include <qtimelineanimationnode.h>

#include <QtCore/qregularexpression.h>
#include <QtQml/qqmlcomponent.h>
#include <QtQml/qqmlengine.h>
#include <QtQuickTimeline/private/qquicktimelineanimation_p.h>
#include <QtTest/qsignalspy.h>
#include <QtTest/qtest.h>

#include <memory>

// A leaf's speed and cycle offset, on a clock that moves in steps of 16 ms.
class tst_Playback : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void speed_data();
    void speed();
    void speedChangesWithoutAJump();
    void cycleOffset_data();
    void cycleOffset();
    void nonFiniteValuesAreRefused();
    void hugeFrameRangeDoesNotOverflow();

private:
    // Pending events are handled before each tick, so that an animation started just before is
    // already known to the clock when it moves.
    void steps(int count)
    {
        for (int i = 0; i < count; ++i) {
            QCoreApplication::processEvents();
            m_driver.step();
        }
    }

    StepDriver m_driver;
    QQmlEngine *m_engine = nullptr;
    std::unique_ptr<QObject> m_root;
    // The leaf and the animation live in the scene under m_root, so both pointers end with
    // cleanup() and are set again by init().
    QTimelineAnimationNode *m_leaf = nullptr;
    QQuickTimelineAnimation *m_animation = nullptr;
};

void tst_Playback::initTestCase()
{
    m_driver.takeOver();
}

// A new engine and scene for each data row, so loops, speed and offset start from the scene's own
// values.
void tst_Playback::init()
{
    m_engine = new QQmlEngine(this);
    QQmlComponent component(m_engine, QUrl::fromLocalFile(QFINDTESTDATA("data/cycle.qml")));
    m_root.reset(component.create());
    QVERIFY2(m_root, qPrintable(component.errorString()));
    m_leaf = m_root->findChild<QTimelineAnimationNode *>("leaf");
    m_animation = m_root->findChild<QQuickTimelineAnimation *>("cycle");
    QVERIFY(m_leaf && m_animation);
}

void tst_Playback::cleanup()
{
    // The scene is destroyed first, while the engine that created it still exists.
    m_root.reset();
    delete m_engine;
}

void tst_Playback::speed_data()
{
    QTest::addColumn<qreal>("speed");
    QTest::addColumn<int>("loops");
    // Steps to take before each check, counted from the check before it; frames holds the frame
    // expected at the same index.
    QTest::addColumn<QList<int>>("stepsTaken");
    QTest::addColumn<QList<qreal>>("frames");
    QTest::addColumn<bool>("running");
    QTest::addColumn<int>("finished");
    const int infinite = -1;
    // At speed 1 a step is 10 frames of a 100-frame cycle. At speed 2 the first 2 steps reach 40
    // and 3 more reach the end.
    QTest::newRow("twice as fast, to the end")
        << 2.0 << 1 << QList<int> { 2, 3 } << QList<qreal> { 40, 100 } << false << 1;
    QTest::newRow("half as fast") << 0.5 << 1 << QList<int> { 4, 15 } << QList<qreal> { 20, 95 }
                                  << true << 0;
    // Three loops are 300 frames, or 15 steps at 20 frames each. After 7 steps the leaf is at 140,
    // which is 40 in the second loop; it ends on 100 and does not wrap to 0.
    QTest::newRow("twice as fast over loops")
        << 2.0 << 3 << QList<int> { 7, 8 } << QList<qreal> { 40, 100 } << false << 1;
    // The run starts at 0, so the first step back wraps to 90. Nine more steps reach 0, and the
    // next one wraps again.
    QTest::newRow("backward, looping")
        << -1.0 << infinite << QList<int> { 1, 9, 1 } << QList<qreal> { 90, 0, 90 } << true << 0;
    // Starting at 0 and going backward there is nothing left to play, so the single run finishes
    // at the first step.
    QTest::newRow("backward, once, stops at its start")
        << -1.0 << 1 << QList<int> { 1, 1 } << QList<qreal> { 0, 0 } << false << 1;
    // The frame stands still but the run does not finish, even after 21 steps.
    QTest::newRow("held at 0") << 0.0 << 1 << QList<int> { 1, 20 } << QList<qreal> { 0, 0 }
                               << true << 0;
    QTest::newRow("held at 0, looping")
        << 0.0 << infinite << QList<int> { 1, 20 } << QList<qreal> { 0, 0 } << true << 0;
}

void tst_Playback::speed()
{
    QFETCH(qreal, speed);
    QFETCH(int, loops);
    QFETCH(QList<int>, stepsTaken);
    QFETCH(QList<qreal>, frames);
    QFETCH(bool, running);
    QFETCH(int, finished);
    m_animation->setLoops(loops);
    m_leaf->setSpeed(speed);
    QSignalSpy finishedSpy(m_animation, &QQuickTimelineAnimation::finished);
    m_animation->start();
    // The start is the same at each speed, backward included.
    QCOMPARE(m_leaf->currentFrame(), 0.0);
    for (qsizetype i = 0; i < stepsTaken.size(); ++i) {
        steps(stepsTaken.at(i));
        QCOMPARE(m_leaf->currentFrame(), frames.at(i));
        // The figure's x follows the frame one to one, which shows that the leaf's output has been
        // written.
        QCOMPARE(m_root->findChild<QObject *>("figure")->property("x").toReal(), frames.at(i));
    }
    QCOMPARE(m_animation->isRunning(), running);
    QCOMPARE(finishedSpy.count(), finished);
}

// A new speed changes how fast the frames pass, not where the leaf stands, and speed 1
// hands the animation back its clock.
void tst_Playback::speedChangesWithoutAJump()
{
    m_animation->setLoops(-1);
    m_animation->start();
    steps(3);
    QCOMPARE(m_leaf->currentFrame(), 30.0);
    m_leaf->setSpeed(2);
    QCOMPARE(m_leaf->currentFrame(), 30.0);
    // At a speed other than 1 the animation itself is paused, and the leaf moves on without it.
    QVERIFY(m_animation->isPaused());
    steps(1);
    QCOMPARE(m_leaf->currentFrame(), 50.0);
    m_leaf->setSpeed(1);
    QCOMPARE(m_leaf->currentFrame(), 50.0);
    // Back at speed 1 the animation resumes from the frame the leaf has reached, 50, and not from
    // 30 where it was paused.
    QVERIFY(!m_animation->isPaused());
    steps(1);
    QCOMPARE(m_leaf->currentFrame(), 60.0);
    m_leaf->setSpeed(-0.5);
    steps(2);
    QCOMPARE(m_leaf->currentFrame(), 50.0);
    // A paused animation still counts as running in Qt, so the run has gone on through all the
    // changes of speed.
    QVERIFY(m_animation->isRunning());
}

void tst_Playback::cycleOffset_data()
{
    QTest::addColumn<qreal>("offset");
    QTest::addColumn<qreal>("speed");
    QTest::addColumn<qreal>("atStart");
    QTest::addColumn<qreal>("afterAStep");
    QTest::newRow("a quarter in") << 0.25 << 1.0 << 25.0 << 35.0;
    // Only the fraction of the offset counts: 1.25 becomes 0.25, and -0.25 in the next row becomes
    // 0.75.
    QTest::newRow("wrapped into the cycle") << 1.25 << 1.0 << 25.0 << 35.0;
    QTest::newRow("negative, wrapped") << -0.25 << 1.0 << 75.0 << 85.0;
    // The offset is a share of the cycle, so speed does not scale it: the start is 50, and only
    // the step after it is doubled to 20 frames.
    QTest::newRow("at another speed") << 0.5 << 2.0 << 50.0 << 70.0;
}

// Each run of the animation starts that share into its cycle.
void tst_Playback::cycleOffset()
{
    QFETCH(qreal, offset);
    QFETCH(qreal, speed);
    QFETCH(qreal, atStart);
    QFETCH(qreal, afterAStep);
    m_animation->setLoops(-1);
    m_leaf->setCycleOffset(offset);
    m_leaf->setSpeed(speed);
    m_animation->start();
    QCOMPARE(m_leaf->currentFrame(), atStart);
    steps(1);
    QCOMPARE(m_leaf->currentFrame(), afterAStep);
    m_animation->stop();
    // A second run must begin at the offset again, not at frame 0 or where the first one stopped.
    m_animation->start();
    QCOMPARE(m_leaf->currentFrame(), atStart);
}

void tst_Playback::nonFiniteValuesAreRefused()
{
    for (const qreal value : { qQNaN(), qInf(), -qInf() }) {
        // Each setter has its own warning, and each expectation must be set before the call that
        // causes it.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("speed must be a finite number"));
        m_leaf->setSpeed(value);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("cycleOffset must be a finite number"));
        m_leaf->setCycleOffset(value);
    }
    // The values from before the refused calls are still in place.
    QCOMPARE(m_leaf->speed(), 1.0);
    QCOMPARE(m_leaf->cycleOffset(), 0.0);
}

// A run from -1e308 to 1e308 spans more than a double holds: its frames are found with every
// operand halved, as a blend space finds its shares.
void tst_Playback::hugeFrameRangeDoesNotOverflow()
{
    m_animation->setFrom(-1e308);
    m_animation->setTo(1e308);
    // Any speed but 1 makes the leaf find the frames itself, which is the calculation under test.
    m_leaf->setSpeed(2);
    m_animation->start();
    steps(2);
    // Two steps at double speed are 0.4 of the cycle. In halves that is -5e307 + 0.4 * 1e308 =
    // -1e307, and doubled it is -2e307; the full span of 2e308 would have become infinity.
    QCOMPARE(m_leaf->currentFrame(), -2e307);
}

QTEST_MAIN(tst_Playback)

#include "tst_playback.moc"
