// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "stepdriver.h"

#include <qblendanimationnode.h>
#include <qblendspacenode.h>
#include <qframemarker.h>
#include <qtimelineanimationnode.h>

#include <QtCore/qpointer.h>
#include <QtQml/qqmlcomponent.h>
#include <QtQml/qqmlengine.h>
#include <QtQuickTimeline/private/qquicktimelineanimation_p.h>
#include <QtTest/qtest.h>

#include <functional>
#include <memory>

using Log = QStringList;

// Plays timeline clips tick by tick and checks which markers they reach, in which order and at
// which weight. For each test row init() loads a fresh tree from markers.qml and connects its four
// leaves to a shared log of strings. A test then sets up the tree, steps the driver and compares
// the log with the expected entries. Steps of a running animation reach markers, while frames,
// times and phases written by hand do not. The last tests let a handler destroy or change the
// objects that are just reporting a marker.
class tst_FrameMarker : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void play_data();
    void play();
    void seeksReachNothing_data();
    void seeksReachNothing();
    void weightAndThreshold_data();
    void weightAndThreshold();
    void markerEdits();
    void synchronisedLeaves_data();
    void synchronisedLeaves();
    void spaceSeeksReachNothing();
    void spaceHandlerDestroysTheTree();
    void handlersThatInterrupt_data();
    void handlersThatInterrupt();

private:
    // Looks an object up by objectName and type, and gives null if the tree has none.
    template<typename T> T *child(const QString &name) const
    {
        return m_root->findChild<T *>(name);
    }
    QTimelineAnimationNode *leaf(const QString &name) const
    {
        return child<QTimelineAnimationNode>(name);
    }
    QQuickTimelineAnimation *animation(const QString &name) const
    {
        return leaf(name)->animation();
    }
    // Each marker a leaf reaches, as leaf.name@weight.
    void record(QTimelineAnimationNode *node)
    {
        connect(
            node, &QTimelineAnimationNode::markerReached, this,
            [this, node](QFrameMarker *marker, qreal weight) {
                m_log.append(
                    QStringLiteral("%1.%2@%3").arg(node->objectName(), marker->name()).arg(weight));
            });
    }
    // Steps until the leaf has moved count times: when a QML animation starts its first
    // tick may or may not move it.
    void moves(QTimelineAnimationNode *node, int count)
    {
        // Counts changes of the frame, not ticks, so an idle first tick does not shift the
        // expected logs.
        int moved = 0;
        const auto watch = connect(node, &QTimelineAnimationNode::currentFrameChanged, this,
                                   [&moved] { ++moved; });
        // The cap, 44 ticks for a count of 10, ends the loop if the clip stands still; the log
        // comparison then fails instead of the test hanging.
        for (int tick = 0; moved < count && tick < 4 * count + 4; ++tick)
            m_driver.step();
        // The lambda refers to a local variable, so the connection must not outlive this call.
        disconnect(watch);
    }
    // Plays the walk from 20 to 100, 10 frames a tick.
    void playWalkFrom20()
    {
        QTimelineAnimationNode *walk = leaf(QStringLiteral("walk"));
        // The leaf is put on the start frame first, so starting the clip does not move it across
        // any marker.
        walk->setCurrentFrame(20);
        walk->animation()->setFrom(20);
        // The 80 frames from 20 to 100 in 128 ms make 0.625 frames per ms, which is 10 per tick of
        // 16 ms.
        walk->animation()->setDuration(128);
        walk->animation()->start();
    }

    StepDriver m_driver;
    QQmlEngine *m_engine = nullptr;
    // Owns the whole tree. Some tests reset it from within a signal handler, after which the
    // leaves and markers are gone.
    std::unique_ptr<QObject> m_root;
    Log m_log;
};

void tst_FrameMarker::initTestCase()
{
    // Taken over once, before any tree exists, so no animation in these tests runs on another
    // clock.
    m_driver.takeOver();
}

// Qt Test calls this before every data row, so edits to markers, speeds or animations do not carry
// over.
void tst_FrameMarker::init()
{
    m_engine = new QQmlEngine(this);
    QQmlComponent component(m_engine, QUrl::fromLocalFile(QFINDTESTDATA("data/markers.qml")));
    m_root.reset(component.create());
    QVERIFY2(m_root, qPrintable(component.errorString()));
    // The log belongs to the test object and outlives the tree, so it still holds the entries of
    // the row before.
    m_log.clear();
    for (const char *name : { "walk", "run", "slow", "fast" })
        record(leaf(QString::fromLatin1(name)));
}

void tst_FrameMarker::cleanup()
{
    // The tree goes before the engine that created it. The reset does nothing if a handler has
    // already destroyed the tree.
    m_root.reset();
    delete m_engine;
    m_engine = nullptr;
}

// Each tick is 16 ms: a clip of 160 ms moves 10 frames a tick, one of 6 ms more than two loops.
void tst_FrameMarker::play_data()
{
    QTest::addColumn<qreal>("startFrame");
    QTest::addColumn<qreal>("from");
    QTest::addColumn<qreal>("to");
    QTest::addColumn<int>("duration");
    QTest::addColumn<int>("loops");
    QTest::addColumn<int>("moves");
    QTest::addColumn<qreal>("speed");
    QTest::addColumn<Log>("expected");

    // One pass from 0 to 100. m30 and m30b share frame 30 and report in this order whichever way
    // the clip plays; 0.75 is the weight of the walk in the tree as loaded.
    const Log once { "walk.m0@0.75", "walk.m30@0.75", "walk.m30b@0.75", "walk.m100@0.75" };
    QTest::newRow("forward from the default frame")
        << -1.0 << 0.0 << 100.0 << 160 << 1 << 10 << 1.0 << once;
    // The frame a move starts from does not count as reached, so a leaf already on 0 leaves out
    // m0.
    QTest::newRow("forward from where the clip starts")
        << 0.0 << 0.0 << 100.0 << 160 << 1 << 10 << 1.0 << once.mid(1);
    // The third move lands on 30 and the fourth goes on to 40: the markers at 30 are reported on
    // landing and not again on leaving.
    QTest::newRow("landing on a marker and leaving it")
        << -1.0 << 0.0 << 100.0 << 160 << 1 << 4 << 1.0 << once.mid(0, 3);
    QTest::newRow("backward") << -1.0 << 100.0 << 0.0 << 160 << 1 << 10 << 1.0
                              << Log { "walk.m100@0.75", "walk.m30@0.75", "walk.m30b@0.75",
                                       "walk.m0@0.75" };
    // The tenth move wraps from 90 to 0 and reaches m100, then m0. Three more moves land on 30,
    // which gives the first three entries again.
    QTest::newRow("a loop wraps to its from")
        << -1.0 << 0.0 << 100.0 << 160 << -1 << 13 << 1.0 << once + once.mid(0, 3);
    // Nine moves lead from 100 down to 10. The tenth reaches m0 at the end of the loop and m100 at
    // the start of the next.
    QTest::newRow("a backward loop wraps to its from")
        << 100.0 << 100.0 << 0.0 << 160 << -1 << 10 << 1.0
        << Log { "walk.m30@0.75", "walk.m30b@0.75", "walk.m0@0.75", "walk.m100@0.75" };
    // At 66.7 after two loops, then at the end of the fifth.
    QTest::newRow("steps over several loops")
        << 0.0 << 0.0 << 100.0 << 6 << 5 << 2 << 1.0 << once.mid(1) + once + once + once + once;
    // From 0 the first step wraps to 90: the frame left is not reached again.
    QTest::newRow("played backward by its speed, looping")
        << 0.0 << 0.0 << 100.0 << 160 << -1 << 10 << -1.0
        << Log { "walk.m100@0.75", "walk.m30@0.75", "walk.m30b@0.75", "walk.m0@0.75" };
}

void tst_FrameMarker::play()
{
#ifdef MORVANE_PUBLIC_QT_API_ONLY
    QSKIP("only Qt's private API shows an animation's job, which tells its steps from seeks");
#endif
    QFETCH(qreal, startFrame);
    QFETCH(qreal, from);
    QFETCH(qreal, to);
    QFETCH(int, duration);
    QFETCH(int, loops);
    QFETCH(int, moves);
    QFETCH(qreal, speed);
    QFETCH(Log, expected);

    QQuickTimelineAnimation *walk = animation("walk");
    walk->setFrom(from);
    walk->setTo(to);
    walk->setDuration(duration);
    walk->setLoops(loops);
    // Written before the start, as a plain seek that reaches nothing. From -1 the start then moves
    // the leaf onto its first frame and reaches the marker there.
    leaf("walk")->setCurrentFrame(startFrame);
    leaf("walk")->setSpeed(speed);
    walk->start();
    // The local variable moves hides the function of that name, hence the this.
    this->moves(leaf("walk"), moves);

    QCOMPARE(m_log, expected);
}

void tst_FrameMarker::seeksReachNothing_data()
{
    QTest::addColumn<QString>("seek");
    QTest::addColumn<Log>("expected");

    QTest::newRow("frame written while stopped") << "stopped" << Log();
    QTest::newRow("frame written between steps") << "between steps" << Log();
    QTest::newRow("a paused animation moved") << "paused" << Log();
    QTest::newRow("the old animation still writes") << "old animation" << Log();
    QTest::newRow("a running animation assigned") << "assigned running" << Log();
    // Going back from 60 to 0 crosses the markers at 30 without reaching them; just the marker on
    // the start frame counts.
    QTest::newRow("a restart reaches only its start") << "restart" << Log { "walk.m0@0.75" };
}

// Every seek crosses the markers at 30: between ticks the walk stands at 20 or 60.
void tst_FrameMarker::seeksReachNothing()
{
#ifdef MORVANE_PUBLIC_QT_API_ONLY
    QSKIP("only Qt's private API shows an animation's job, which tells its steps from seeks");
#endif
    QFETCH(QString, seek);
    QFETCH(Log, expected);

    QTimelineAnimationNode *walk = leaf("walk");
    QQuickTimelineAnimation *animation = walk->animation();
    walk->setCurrentFrame(0);
    if (seek == QLatin1String("stopped")) {
        // Crosses 30 upward and then downward while no animation runs.
        walk->setCurrentFrame(60);
        walk->setCurrentFrame(20);
    } else if (seek == QLatin1String("paused")) {
        // Started and paused, the animation is active but takes no steps, so the times set below
        // are seeks.
        animation->start();
        animation->pause();
        animation->setCurrentTime(100);
        animation->setCurrentTime(0);
    } else {
        // Endless loops keep the animation running through the seeks that follow.
        animation->setLoops(-1);
        animation->start();
        // Six moves of 10 frames bring the walk from 0 to 60.
        moves(walk, 6);
    }
    // Drops what the walk reached on its way to 60, so the log holds only what the seek below
    // causes.
    m_log.clear();
    if (seek == QLatin1String("between steps")) {
        walk->setCurrentFrame(20);
        walk->setCurrentFrame(70);
    } else if (seek == QLatin1String("old animation")) {
        // The old animation keeps its target while it runs; the new one stands still.
        walk->setAnimation(this->animation("run"));
        // Eight ticks take the old animation from 60 over the end of the loop to about 40, past
        // several markers.
        for (int tick = 0; tick < 8; ++tick)
            m_driver.step();
        // Proves that the old animation did write to the leaf; otherwise the empty log would show
        // nothing.
        QVERIFY(walk->currentFrame() != 60);
    } else if (seek == QLatin1String("assigned running")) {
        // Frees the walk of its own animation and puts it on 0, so the one assigned below makes it
        // jump.
        animation->stop();
        walk->setAnimation(nullptr);
        walk->setCurrentFrame(0);
        QQuickTimelineAnimation *other = this->animation("run");
        other->setLoops(-1);
        other->start();
        // Brings the other animation to at least 64 ms, far enough that taking it over carries the
        // walk from 0 across 30.
        while (other->currentTime() < 64)
            m_driver.step();
        leaf("run")->setAnimation(nullptr);
        m_log.clear(); // the run leaf's own marker
        walk->setAnimation(other);
        // The walk jumped to the frame of the running animation, so it did cross 30 and the empty
        // log means something.
        QCOMPARE_GE(walk->currentFrame(), 40.0);
    } else if (seek == QLatin1String("restart")) {
        animation->restart();
        QCOMPARE(walk->currentFrame(), 0.0);
    }
    QCOMPARE(m_log, expected);
}

void tst_FrameMarker::weightAndThreshold_data()
{
    QTest::addColumn<qreal>("blendWeight");
    QTest::addColumn<bool>("blendOutput");
    QTest::addColumn<bool>("leafOutput");
    QTest::addColumn<qreal>("threshold");
    QTest::addColumn<Log>("expected");

    // source1 gets what the blend weight leaves over: 1 - 0.25 = 0.75.
    QTest::newRow("the share of source1")
        << 0.25 << true << false << 0.0 << Log { "walk.m30@0.75" };
    QTest::newRow("above the threshold") << 0.25 << true << false << 0.7 << Log { "walk.m30@0.75" };
    // The weight has to be above the threshold: 0.75 passes 0.7 but not 0.75.
    QTest::newRow("at the threshold") << 0.25 << true << false << 0.75 << Log();
    QTest::newRow("at weight 0") << 1.0 << true << false << 0.0 << Log();
    // Here the walk's share is 1 - 1 = 0. Taken as it stands, a threshold of -1 would let it pass.
    QTest::newRow("a threshold below 0 acts as 0") << 1.0 << true << false << -1.0 << Log();
    // The walk feeds the blend at 0.75 and its own output at 1. The threshold of 0.9 lies between
    // them, so only the larger weight gets through.
    QTest::newRow("the largest over the outputs")
        << 0.25 << true << true << 0.9 << Log { "walk.m30@1" };
    QTest::newRow("feeding no output, own output on")
        << 0.25 << false << true << 0.0 << Log { "walk.m30@1" };
    // With both outputs off the weight is 0, and the negative threshold does not change that.
    QTest::newRow("feeding no output, own output off") << 0.25 << false << false << -1.0 << Log();
}

void tst_FrameMarker::weightAndThreshold()
{
    QFETCH(qreal, blendWeight);
    QFETCH(bool, blendOutput);
    QFETCH(bool, leafOutput);
    QFETCH(qreal, threshold);
    QFETCH(Log, expected);

    auto *blend = child<QBlendAnimationNode>("blend");
    blend->setWeight(blendWeight);
    blend->setOutputEnabled(blendOutput);
    QTimelineAnimationNode *walk = leaf("walk");
    walk->setOutputEnabled(leafOutput);
    walk->setMarkerWeightThreshold(threshold);
    // m30b lies on the same frame as m30; with it disabled each row expects one entry at most.
    child<QFrameMarker>("m30b")->setEnabled(false);
    playWalkFrom20();
    // The single move goes from 20 to 30 and lands on the marker.
    moves(walk, 1);

    QCOMPARE(m_log, expected);
}

// An edit counts from the next move; a frame that is not a finite number is never reached.
void tst_FrameMarker::markerEdits()
{
#ifdef MORVANE_PUBLIC_QT_API_ONLY
    QSKIP("only Qt's private API shows an animation's job, which tells its steps from seeks");
#endif
    QTimelineAnimationNode *walk = leaf("walk");
    auto *m100 = child<QFrameMarker>("m100");
    auto *added = new QFrameMarker(walk);
    added->setName(QStringLiteral("added"));
    added->setFrame(25);
    // Runs while the walk stands on 30. The added marker at 25 is already behind it, whereas m100,
    // moved to 35, lies on the way to 40.
    connect(child<QFrameMarker>("m30"), &QFrameMarker::reached, this, [&] {
        QQmlListReference(walk, "markers").append(added);
        m100->setFrame(35);
    });
    // Neither NaN nor infinity can be reached, so m0 and m30b stay out of all the logs below.
    child<QFrameMarker>("m0")->setFrame(qQNaN());
    child<QFrameMarker>("m30b")->setFrame(qInf());
    walk->animation()->setLoops(-1);
    playWalkFrom20();
    moves(walk, 1);
    QCOMPARE(m_log, Log { "walk.m30@0.75" });
    moves(walk, 1);
    QCOMPARE(m_log, (Log { "walk.m30@0.75", "walk.m100@0.75" }));
    // The loop wraps back to 20, and the second pass reaches the added marker too.
    moves(walk, 8);
    // The eight moves go 50, 60, 70, 80, 90, over the end to 20, then 30 and 40. Nothing is
    // reached at 100, as m100 now lies at 35.
    QCOMPARE(m_log,
             (Log { "walk.m30@0.75", "walk.m100@0.75", "walk.added@0.75", "walk.m30@0.75",
                    "walk.m100@0.75" }));
}

void tst_FrameMarker::synchronisedLeaves_data()
{
    QTest::addColumn<bool>("merge");
    QTest::addColumn<qreal>("value");
    QTest::addColumn<Log>("expected");
    QTest::addColumn<Log>("forwarded");

    QTest::newRow("each with its own weight")
        << false << 0.25 << Log { "slow.step@0.75", "fast.step@0.25" }
        << Log { "slowStep@0.75", "fastStep@0.25" };
    // Merging changes only what the space forwards. Both leaves still report their own step; of
    // the two, the space passes on the one with the larger weight.
    QTest::newRow("merged, the heavier slow clip")
        << true << 0.25 << Log { "slow.step@0.75", "fast.step@0.25" } << Log { "slowStep@0.75" };
    QTest::newRow("merged, the heavier fast clip")
        << true << 0.75 << Log { "slow.step@0.25", "fast.step@0.75" } << Log { "fastStep@0.75" };
}

// The phase cycles in the mean of 320 and 160 ms: 280 ms at value 0.25. At phase 0.5 both
// clips stand on their step; the wrap is a loop of each, so the step comes once per cycle.
void tst_FrameMarker::synchronisedLeaves()
{
    QFETCH(bool, merge);
    QFETCH(qreal, value);
    QFETCH(Log, expected);
    QFETCH(Log, forwarded);

    auto *space = child<QBlendSpaceNode>("space");
    // The blend's output is switched off so that the space alone writes to the target.
    child<QBlendAnimationNode>("blend")->setOutputEnabled(false);
    space->setOutputEnabled(true);
    space->setMergeMarkers(merge);
    space->setValue(value);
    // A handler sees the frame written: the space mixed both clips before they reach a marker.
    QObject *target = child<QObject>("target");
    QTimelineAnimationNode *slow = leaf("slow");
    Log relayed;
    connect(space, &QBlendSpaceNode::markerReached, this, [&](QFrameMarker *marker, qreal weight) {
        // Uses the objectName, which tells slowStep from fastStep; the name the leaves log is
        // "step" for both.
        relayed.append(QStringLiteral("%1@%2").arg(marker->objectName()).arg(weight));
        QCOMPARE(target->property("x").toReal(), slow->currentFrame());
    });
    space->setSynchronizing(true);
    space->setRunning(true);
    // At 0.25 the cycle is 0.75 * 320 + 0.25 * 160 = 280 ms, at 0.75 it is 0.25 * 320 + 0.75 * 160
    // = 200 ms.
    const int cycle = value == 0.25 ? 280 : 200;
    int elapsed = 0;
    // Runs just past half a cycle, with one tick to spare for the start: ten ticks, or 160 ms, for
    // a step due at 140 ms.
    for (; elapsed < cycle / 2 + 16; elapsed += 16)
        m_driver.step();
    QCoreApplication::processEvents();
    QCOMPARE(m_log, expected);
    QCOMPARE(relayed, forwarded);
    // Goes on with the same clock to two and a half cycles. For a cycle of 280 ms the steps fall
    // at 140, 420 and 700 ms, which makes three in all.
    for (; elapsed < cycle * 5 / 2 + 16; elapsed += 16)
        m_driver.step();
    QCoreApplication::processEvents();
    QCOMPARE(m_log, expected + expected + expected);
    QCOMPARE(relayed, forwarded + forwarded + forwarded);
}

void tst_FrameMarker::spaceSeeksReachNothing()
{
    auto *space = child<QBlendSpaceNode>("space");
    space->setOutputEnabled(true);
    leaf("slow")->setCurrentFrame(60);
    space->setSynchronizing(true);
    // Going from phase 0.25 to 0.75 and back crosses the step at 0.5 in both directions, with the
    // weights changed in between.
    space->setPhase(0.25);
    space->setPhase(0.75);
    space->setValue(0.75);
    space->setPhase(0.25);
    // Shows that the phase did drive the leaf, so the empty log is not due to clips that never
    // moved.
    QCOMPARE(leaf("fast")->currentFrame(), 25.0);
    QCOMPARE(m_log, Log());
}

// The space forwards the first clip's step while it drives the leaves; its handler takes the
// whole tree down, the space and the clip still to be driven with it.
void tst_FrameMarker::spaceHandlerDestroysTheTree()
{
    auto *space = child<QBlendSpaceNode>("space");
    space->setOutputEnabled(true);
    connect(space, &QBlendSpaceNode::markerReached, this, [this](QFrameMarker *marker) {
        m_log.append(marker->objectName());
        // Deletes the space in the middle of its own signal, together with both leaves and their
        // markers.
        m_root.reset();
    });
    space->setSynchronizing(true);
    space->setRunning(true);
    // Stops as soon as the tree is gone. The cap of 20 ticks is 320 ms, longer than half a cycle
    // of any mix of the two clips.
    for (int tick = 0; tick < 20 && m_root; ++tick)
        m_driver.step();
    QVERIFY(!m_root);
    // Neither the recorder on the slow leaf nor the fast clip adds an entry once the tree is gone.
    QCOMPARE(m_log, Log { "slowStep" });
}

void tst_FrameMarker::handlersThatInterrupt_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<Log>("expected");

    // The marker's own signal comes first, then the leaf's. The second entry is missing in the
    // rows where the handler destroys the marker, or the leaf or tree that holds it.
    const Log first { "reached m30", "walk.m30@0.75" };
    QTest::newRow("destroys its marker") << "marker" << Log { "reached m30" };
    QTest::newRow("destroys the next marker") << "next marker" << first;
    QTest::newRow("destroys the leaf") << "leaf" << Log { "reached m30" };
    QTest::newRow("destroys the tree") << "tree" << Log { "reached m30" };
    QTest::newRow("moves the leaf") << "frame" << first;
    QTest::newRow("changes the animation") << "animation" << first;
}

// The handler of the first of two markers on one frame acts; the second is dropped, and the
// first is not reached again.
void tst_FrameMarker::handlersThatInterrupt()
{
    QFETCH(QString, action);
    QFETCH(Log, expected);

    // A guarded pointer, as the handler below may delete the leaf.
    QPointer<QTimelineAnimationNode> walk = leaf("walk");
    auto *m30 = child<QFrameMarker>("m30");
    QPointer<QObject> root = m_root.get();
    // Connected before the handler that acts. Slots run in the order of connection, so "reached
    // m30" is logged before the marker can be deleted.
    for (auto *marker : walk->findChildren<QFrameMarker *>()) {
        connect(marker, &QFrameMarker::reached, this,
                [this, marker] { m_log.append(QStringLiteral("reached ") + marker->name()); });
    }
    connect(m30, &QFrameMarker::reached, this, [&] {
        if (action == QLatin1String("marker"))
            delete m30;
        else if (action == QLatin1String("next marker"))
            delete child<QFrameMarker>("m30b");
        else if (action == QLatin1String("leaf"))
            delete walk;
        else if (action == QLatin1String("tree"))
            m_root.reset();
        else if (action == QLatin1String("frame"))
            walk->setCurrentFrame(35);
        else if (action == QLatin1String("animation"))
            walk->setAnimation(nullptr);
    });
    playWalkFrom20();
    // Six ticks carry an undisturbed walk from 20 to about 80, well past 30, so a late m30b or a
    // second m30 would show in the log.
    for (int tick = 0; tick < 6; ++tick)
        m_driver.step();
    QCOMPARE(m_log, expected);
}

QTEST_MAIN(tst_FrameMarker)

#include "tst_framemarker.moc"
