// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "stepdriver.h"

#include <qoneshotnode.h>
#include <qtimelineanimationnode.h>

#include <QtCore/private/qabstractanimation_p.h>
#include <QtCore/qregularexpression.h>
#include <QtQml/qqmlcomponent.h>
#include <QtQml/qqmlengine.h>
#include <QtTest/qsignalspy.h>
#include <QtTest/qtest.h>

#include <cmath>
#include <memory>

// At a step of the clock (16 ms each), after the step: fire(), abort() or a new speed.
struct Action
{
    // Step 0 is the moment before the clock has moved at all.
    int step;
    // The name of a method of the node, called through QMetaObject::invokeMethod(), so it must be
    // one that the meta-object knows.
    QString what;
    qreal speed = 0;
};
// After a step and its actions: the shot's weight and frame, and whether it is active.
struct Sample
{
    int step;
    qreal weight;
    qreal frame;
    bool active;
};
// addColumn() and QFETCH pass the lists through the meta-type system, which has to know their
// types.
Q_DECLARE_METATYPE(QList<Action>)
Q_DECLARE_METATYPE(QList<Sample>)

class tst_OneShotNode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void atRestIsTheBase();
    void playback_data();
    void playback();
    void speedChangesWithoutAJump();
    void maskedAndAdditiveShots_data();
    void maskedAndAdditiveShots();
    void signalsAndHandlers();
    void badInput();

private:
    // Searches the scene of the current test by objectName; null if no object has both that name
    // and that type.
    template<typename T> T *child(const char *name)
    {
        return m_root->findChild<T *>(QString::fromLatin1(name));
    }
    // Reads the item that the tree writes to, so a check on it covers the output and not just the
    // node's own state.
    qreal figure(const char *property)
    {
        return child<QObject>("figure")->property(property).toReal();
    }
    void step()
    {
        // Events go first because Qt's animation timer takes in newly started animations through a
        // queued call. Without this, the step after a fire() could pass without moving the shot.
        QCoreApplication::processEvents();
        m_driver.step();
    }

    StepDriver m_driver;
    // Replaced for each test: init() creates it and cleanup() deletes it.
    QQmlEngine *m_engine = nullptr;
    std::unique_ptr<QObject> m_root;
    // Both nodes belong to the scene under m_root, so these pointers are good only until
    // cleanup(), or until a test deletes the node itself.
    QOneShotNode *m_node = nullptr;
    QTimelineAnimationNode *m_shot = nullptr;
};

void tst_OneShotNode::initTestCase()
{
    // Makes each tick count as one fixed interval whatever the real time between ticks, so the
    // exact frames and weights expected below do not depend on the machine.
    QUnifiedTimer::instance()->setConsistentTiming(true);
    m_driver.install();
}

// Runs before each data row as well, so fades, speed or deleted nodes of one row do not reach the
// next.
void tst_OneShotNode::init()
{
    m_engine = new QQmlEngine(this);
    QQmlComponent component(m_engine, QUrl::fromLocalFile(QFINDTESTDATA("data/wave.qml")));
    m_root.reset(component.create());
    QVERIFY2(m_root, qPrintable(component.errorString()));
    m_node = child<QOneShotNode>("shot");
    m_shot = child<QTimelineAnimationNode>("waveNode");
    QVERIFY(m_node && m_shot);
}

void tst_OneShotNode::cleanup()
{
    // The scene goes before the engine that created it, and one more step then runs the clock with
    // the scene gone.
    m_root.reset();
    delete m_engine;
    step();
}

// At rest the node hands on the base's table, and the shot is not touched.
void tst_OneShotNode::atRestIsTheBase()
{
    auto *walk = child<QTimelineAnimationNode>("walkNode");
    QVERIFY(!m_node->isActive());
    QCOMPARE(m_node->weight(), 0.0);
    // The base stands at frame 50 in the scene, and its x equals its frame.
    QCOMPARE(figure("x"), 50.0);
    walk->setCurrentFrame(70);
    QCOMPARE(figure("x"), 70.0);
    // 30 is the frame at which the scene leaves the shot. Moving the base must not change it.
    QCOMPARE(m_shot->currentFrame(), 30.0);
    QCOMPARE(m_node->frameData(), walk->frameData());
}

void tst_OneShotNode::playback_data()
{
    QTest::addColumn<qreal>("fades");
    QTest::addColumn<int>("duration");
    QTest::addColumn<qreal>("speed");
    QTest::addColumn<QList<Action>>("actions");
    QTest::addColumn<QList<Sample>>("samples");
    // One fire() before the first step, shared by the rows that need nothing else.
    const QList<Action> fire { { 0, "fire" } };

    // At 16 ms a step, a fade of 32 ms takes 2 steps and a play of 160 ms takes 10, at 10 frames a
    // step. The fade out fills the last 32 ms, so the weight is still 1 at step 8 and 0.5 at step
    // 9.
    QTest::newRow("plays once and returns")
        << 32.0 << 160 << 1.0 << fire
        << QList<Sample> { { 0, 0, 0, true },   { 1, 0.5, 10, true }, { 2, 1, 20, true },
                           { 8, 1, 80, true },  { 9, 0.5, 90, true }, { 10, 0, 100, false },
                           { 11, 0, 100, false } };
    // 48 ms are 3 steps. At step 2 the fade in would have reached 1, but only 16 ms of the 32 ms
    // fade out are left, so the weight is 0.5.
    QTest::newRow("shorter than its fades peaks below 1")
        << 32.0 << 48 << 1.0 << fire
        << QList<Sample> { { 1, 0.5, 100.0 / 3, true },
                           { 2, 0.5, 200.0 / 3, true },
                           { 3, 0, 100, false } };
    // The weight is 1 as soon as fire() returns and drops straight to 0 at the end.
    QTest::newRow("without fades") << 0.0 << 160 << 1.0 << fire
                                   << QList<Sample> { { 0, 1, 0, true },
                                                      { 9, 1, 90, true },
                                                      { 10, 0, 100, false } };
    // The frame goes back to 0, but the weight goes on from 0.5 instead of dropping to 0. The end
    // moves to 10 steps after the second fire(), step 11.
    QTest::newRow("refired while fading in")
        << 32.0 << 160 << 1.0 << QList<Action> { { 0, "fire" }, { 1, "fire" } }
        << QList<Sample> { { 1, 0.5, 0, true }, { 2, 1, 10, true }, { 11, 0, 100, false } };
    // The weight turns round at 0.5 and is back at 1 one step later, while the frames start over;
    // the end is step 9 + 10 = 19.
    QTest::newRow("refired while fading out")
        << 32.0 << 160 << 1.0 << QList<Action> { { 0, "fire" }, { 9, "fire" } }
        << QList<Sample> { { 9, 0.5, 0, true }, { 10, 1, 10, true }, { 19, 0, 100, false } };
    QTest::newRow("refired at rest")
        << 32.0 << 160 << 1.0 << QList<Action> { { 0, "fire" }, { 12, "fire" } }
        << QList<Sample> { { 11, 0, 100, false }, { 12, 0, 0, true }, { 13, 0.5, 10, true } };
    // The shot keeps moving while it fades out, so it comes to rest on frame 60, not on 40 where
    // it was aborted.
    QTest::newRow("aborted while holding")
        << 32.0 << 160 << 1.0 << QList<Action> { { 0, "fire" }, { 4, "abort" } }
        << QList<Sample> { { 4, 1, 40, true }, { 5, 0.5, 50, true }, { 6, 0, 60, false } };
    // The fade out starts from the weight reached and keeps its rate: from 0.5 it takes one step,
    // not two.
    QTest::newRow("aborted while fading in")
        << 32.0 << 160 << 1.0 << QList<Action> { { 0, "fire" }, { 1, "abort" } }
        << QList<Sample> { { 1, 0.5, 10, true }, { 2, 0, 20, false } };
    // A fade out under way is not started again, so the play still ends at step 10.
    QTest::newRow("aborted while fading out")
        << 32.0 << 160 << 1.0 << QList<Action> { { 0, "fire" }, { 9, "abort" } }
        << QList<Sample> { { 9, 0.5, 90, true }, { 10, 0, 100, false } };
    // With no fade to wait for, abort() itself brings the node to rest, and the shot stays on
    // frame 30.
    QTest::newRow("aborted without a fade out")
        << 0.0 << 160 << 1.0 << QList<Action> { { 0, "fire" }, { 3, "abort" } }
        << QList<Sample> { { 3, 0, 30, false }, { 4, 0, 30, false } };
    QTest::newRow("aborted at rest") << 32.0 << 160 << 1.0 << QList<Action> { { 0, "abort" } }
                                     << QList<Sample> { { 0, 0, 30, false }, { 1, 0, 30, false } };
    // 20 frames a step, so the play lasts 5 steps instead of 10.
    QTest::newRow("twice as fast") << 0.0 << 160 << 2.0 << fire
                                   << QList<Sample> { { 1, 1, 20, true },
                                                      { 4, 1, 80, true },
                                                      { 5, 0, 100, false } };
    // A negative speed starts at the last frame and ends at the first.
    QTest::newRow("backward") << 0.0 << 160 << -1.0 << fire
                              << QList<Sample> { { 0, 1, 100, true },
                                                 { 1, 1, 90, true },
                                                 { 10, 0, 0, false } };
    // The frame never moves, so the play has no end of its own, yet the fades go on by the clock:
    // full weight holds until the abort at step 20, and two steps later the node is at rest.
    QTest::newRow("held at speed 0 until aborted")
        << 32.0 << 160 << 0.0 << QList<Action> { { 0, "fire" }, { 20, "abort" } }
        << QList<Sample> { { 1, 0.5, 0, true },
                           { 20, 1, 0, true },
                           { 21, 0.5, 0, true },
                           { 22, 0, 0, false } };
}

void tst_OneShotNode::playback()
{
    QFETCH(qreal, fades);
    QFETCH(int, duration);
    QFETCH(qreal, speed);
    QFETCH(QList<Action>, actions);
    QFETCH(QList<Sample>, samples);
    child<QObject>("waveOnce")->setProperty("duration", duration);
    m_node->setFadeIn(fades);
    m_node->setFadeOut(fades);
    m_node->setSpeed(speed);
    // Runs up to the step of the last sample, so samples must be listed in rising order or the
    // later ones are not reached. Step 0 has no tick, only its actions and samples.
    for (int at = 0; at <= samples.constLast().step; ++at) {
        if (at > 0)
            step();
        for (const Action &action : std::as_const(actions)) {
            // Actions come after the tick and before the samples, so a sample at the same step
            // shows their effect at once.
            if (action.step == at)
                QMetaObject::invokeMethod(m_node, action.what.toLatin1());
        }
        for (const Sample &sample : std::as_const(samples)) {
            if (sample.step != at)
                continue;
            const QByteArray where = "at step " + QByteArray::number(at);
            // An absolute tolerance, because some of the expected values are 0, where a relative
            // comparison has no slack.
            QVERIFY2(qAbs(m_node->weight() - sample.weight) < 1e-12, where);
            QVERIFY2(qAbs(m_shot->currentFrame() - sample.frame) < 1e-9,
                     where + ": frame " + QByteArray::number(m_shot->currentFrame()));
            QVERIFY2(m_node->isActive() == sample.active, where);
            // The output shows the mix: the base's x (50) toward the shot's.
            const qreal shown = 50 + m_node->weight() * (1000 + 10 * sample.frame - 50);
            // For example, weight 0.5 at frame 10 shows 50 + 0.5 * (1100 - 50) = 575.
            QVERIFY2(qAbs(figure("x") - shown) < 1e-9, where);
        }
    }
}

// A new speed changes how fast the frames pass, not where the shot stands.
void tst_OneShotNode::speedChangesWithoutAJump()
{
    m_node->fire();
    for (int i = 0; i < 4; ++i)
        step();
    QCOMPARE(m_shot->currentFrame(), 40.0);
    // Half speed is 5 frames a step, hence 45 after the next one; at -2 the shot then goes back by
    // 20, to 25.
    m_node->setSpeed(0.5);
    QCOMPARE(m_shot->currentFrame(), 40.0);
    step();
    QCOMPARE(m_shot->currentFrame(), 45.0);
    m_node->setSpeed(-2);
    QCOMPARE(m_shot->currentFrame(), 45.0);
    step();
    QCOMPARE(m_shot->currentFrame(), 25.0);
    // Going backward it has not reached frame 0 yet, so the play is not over.
    QVERIFY(m_node->isActive());
}

void tst_OneShotNode::maskedAndAdditiveShots_data()
{
    QTest::addColumn<bool>("masked");
    QTest::addColumn<bool>("additive");
    QTest::addColumn<qreal>("x");
    QTest::addColumn<qreal>("arm");
    // At step 4 the shot is at full weight on frame 40: x 1400, arm 40; the base is x 50,
    // arm 10; the shot's first frame is x 1000, arm 0.
    QTest::newRow("blended") << false << false << 1400.0 << 40.0;
    // The mask lets only arm through, so x keeps the base's 50.
    QTest::newRow("masked") << true << false << 50.0 << 40.0;
    // Adds the shot's change since its first frame to the base: x is 50 + (1400 - 1000) = 450 and
    // arm is 10 + (40 - 0) = 50.
    QTest::newRow("additive") << false << true << 450.0 << 50.0;
    QTest::newRow("additive and masked") << true << true << 50.0 << 50.0;
}

void tst_OneShotNode::maskedAndAdditiveShots()
{
    QFETCH(bool, masked);
    QFETCH(bool, additive);
    QFETCH(qreal, x);
    QFETCH(qreal, arm);
    if (masked)
        m_node->setMask(child<QPropertyMask>("armOnly"));
    m_node->setAdditive(additive);
    m_node->fire();
    for (int i = 0; i < 4; ++i)
        step();
    QCOMPARE(m_node->weight(), 1.0);
    QCOMPARE(figure("x"), x);
    QCOMPARE(figure("arm"), arm);
    // Together with the 4 steps above this makes the 10 of a whole play, after which both
    // properties must be back at the base's values.
    for (int i = 0; i < 6; ++i)
        step();
    QVERIFY(!m_node->isActive());
    QCOMPARE(figure("x"), 50.0);
    QCOMPARE(figure("arm"), 10.0);
}

// started() at each fire(), finished() each time the node is back at rest; a handler may
// destroy the node.
void tst_OneShotNode::signalsAndHandlers()
{
    // The spies are set up before the first fire(), so its signals are counted too.
    QSignalSpy started(m_node, &QOneShotNode::started);
    QSignalSpy finished(m_node, &QOneShotNode::finished);
    QSignalSpy active(m_node, &QOneShotNode::activeChanged);
    m_node->fire();
    step();
    m_node->fire();
    for (int i = 0; i < 12; ++i)
        step();
    // The second fire() comes while the first play is still on, so it counts as a start but ends
    // nothing. The node becomes active once and inactive once, which makes two changes.
    QCOMPARE(started.count(), 2);
    QCOMPARE(finished.count(), 1);
    QCOMPARE(active.count(), 2);

    QPointer<QOneShotNode> node(m_node);
    // The node is destroyed inside its own signal. The QPointer then reads as null, so running the
    // handler again would do no harm.
    connect(m_node, &QOneShotNode::weightChanged, m_node, [&node] { delete node.data(); });
    m_node->fire();
    step();
    QVERIFY(!node);
    // The clock must be able to go on after the node has gone.
    step();
}

void tst_OneShotNode::badInput()
{
    // An expected message is used up by one warning, so two calls need two of them.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("speed must be a finite number"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("speed must be a finite number"));
    m_node->setSpeed(qQNaN());
    m_node->setSpeed(qInf());
    QCOMPARE(m_node->speed(), 1.0);

    // Fades that are not finite positive numbers count as none.
    m_node->setFadeIn(qInf());
    m_node->setFadeOut(qQNaN());
    // Full weight right after fire() shows that the infinite fade in was dropped. The abort()
    // below ends at once for the same reason, with the NaN fade out.
    m_node->fire();
    QCOMPARE(m_node->weight(), 1.0);
    m_node->abort();
    QVERIFY(!m_node->isActive());

    QOneShotNode bare;
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("fire\\(\\) needs a shot"));
    // With no shot, fire() only warns and leaves the node at rest.
    bare.fire();
    QVERIFY(!bare.isActive());

    // A shot that dies while it plays ends the play at the next step.
    m_node->setFadeIn(32);
    m_node->fire();
    delete m_shot;
    QCOMPARE(m_node->shot(), nullptr);
    // Losing the shot does not end the play by itself; the node notices at the next step and hands
    // the output back to the base.
    QVERIFY(m_node->isActive());
    step();
    QVERIFY(!m_node->isActive());
    QCOMPARE(figure("x"), 50.0);
}

QTEST_MAIN(tst_OneShotNode)

#include "tst_oneshotnode.moc"
