// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "stepdriver.h"
#include "testnodes.h"

#include <qblendanimationnode.h>
#include <qblendspacenode.h>
#include <qtimelineanimationnode.h>

#include <QtCore/qabstractanimation.h>
#include <QtCore/qpointer.h>
#include <QtCore/qregularexpression.h>
#include <QtQml/qjsvalue.h>
#include <QtQml/qqmlcomponent.h>
#include <QtQml/qqmlengine.h>
#include <QtQml/qqmlexpression.h>
#include <QtQuickTimeline/private/qquicktimelineanimation_p.h>
#include <QtTest/qsignalspy.h>
#include <QtTest/qtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

// The stepping driver's step, in milliseconds.
constexpr int Step = 16;

// Tests a QBlendSpaceNode that mixes the sources whose positions lie around its value, and that
// can drive those leaves through one shared phase. For each test function and data row, init()
// loads a fresh QML tree and cleanup() destroys it, so nothing carries over between rows except
// the stepping driver, which is taken over once. Tests change the space or its leaves, then
// compare its frame data with what a QBlendAnimationNode in the same tree gives for the same two
// leaves. Timing tests call run() first and then advance the driver step by step, which makes the
// expected phases plain arithmetic.
class tst_BlendSpaceNode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void initialState();
    void sameAsBlendAnimationNode_data();
    void sameAsBlendAnimationNode();
    void onlyTheMixRecomputes();
    void changesRecomputeAtOnce();
    void sourceListedTwiceRecomputesOnce();
    void phaseDrivesTheMixedLeaves();
    void phaseCyclesInTheMixedLength();
    void movingTheValueKeepsThePhase();
    void seekingMovesTheMixedLeavesAtOnce();
    void switchingOnTakesTheLeadingLeafsPhase();
    void switchingOffLeavesTheLeaves();
    void leavesWithoutDurationHoldThePhase();
    void runningLeafAnimationWarnsOnce();
    void listsOfDifferentLengths_data();
    void listsOfDifferentLengths();
    void lengthsMatchingAfterAnAssignmentDoNotWarn();
    void cycleRefusesTheWholeAssignment_data();
    void cycleRefusesTheWholeAssignment();
    void destroyedSourceLeavesTheMix();
    void nonFiniteTimingIsRefused();
    void handlersMayDeleteNodes_data();
    void handlersMayDeleteNodes();
    void extremePositionsDoNotOverflow_data();
    void extremePositionsDoNotOverflow();
    void hugeFrameRangesKeepThePhase();
    void longListsAssignInOnePass();
    void emptyListsCompareSafely();
    void speedAndOffsetMoveTheCycle_data();
    void speedAndOffsetMoveTheCycle();

private:
    // Looks the object up by objectName and type on each call, so a node deleted by a test comes
    // back as null rather than as a stale pointer.
    template<typename T> T *child(const char *name)
    {
        return m_root->findChild<T *>(QString::fromLatin1(name));
    }
    // The index is not range-checked and must be 0 to 3. Callers with -1 for "no leaf" have to
    // test for it before calling.
    QTimelineAnimationNode *leaf(int index)
    {
        const char *const names[] = { "leafA", "leafB", "leafC", "leafD" };
        return child<QTimelineAnimationNode>(names[index]);
    }
    // Runs the script in the root object's context, where ids such as space and leafA resolve. A
    // script error becomes a warning, not a test failure, and the caller still gets the result.
    QVariant evaluate(const QString &script)
    {
        QQmlExpression expression(qmlContext(m_root.get()), m_root.get(), script);
        const QVariant result = expression.evaluate();
        if (expression.hasError())
            qWarning() << expression.error();
        return result;
    }
    // The reference node's frame data for first and second at weight: second null is first
    // alone, both null is empty.
    FrameData expected(QBlendTreeNode *first, QBlendTreeNode *second, qreal weight)
    {
        auto *reference = child<QBlendAnimationNode>("reference");
        reference->setSource1(first);
        reference->setSource2(second);
        // Callers ask for weights from 0 to 1, so going through 42 makes the next setWeight() a
        // real change even when a caller repeats the previous weight.
        reference->setWeight(42);
        reference->setWeight(second ? weight : 0);
        return reference->frameData();
    }
    // Animations start from the event loop.
    void run()
    {
        m_space->setRunning(true);
        QCoreApplication::processEvents();
    }
    // Puts leaves 0 to 3 at frames 10, 30, 50 and 70, so no two share a frame and a leaf that
    // should have been left alone can be recognised by its number.
    void startLeavesApart()
    {
        for (int index = 0; index < 4; ++index)
            leaf(index)->setCurrentFrame(10 + 20 * index);
    }

    // Shared by all test functions. One step() counts as Step milliseconds of animation time in
    // the tests' arithmetic.
    StepDriver m_driver;
    QQmlEngine *m_engine = nullptr;
    // Owns the whole tree made from space.qml, including the space, the leaves and the reference
    // node.
    std::unique_ptr<QObject> m_root;
    // Points into m_root's tree without owning the node, so it dangles once a test deletes the
    // space. Such a test has to watch the node through a QPointer.
    QBlendSpaceNode *m_space = nullptr;
    // Kept here because the connections last until the nodes are destroyed in cleanup(), after a
    // test function's locals are gone. init() empties it for the next row.
    QStringList m_log;
};

void tst_BlendSpaceNode::initTestCase()
{
    m_driver.takeOver();
}

void tst_BlendSpaceNode::init()
{
    m_engine = new QQmlEngine(this);
    QQmlComponent component(m_engine, QUrl::fromLocalFile(QFINDTESTDATA("data/space.qml")));
    m_root.reset(component.create());
    QVERIFY2(m_root, qPrintable(component.errorString()));
    m_space = child<QBlendSpaceNode>("space");
    QVERIFY(m_space);
    m_log.clear();
}

void tst_BlendSpaceNode::cleanup()
{
    // The tree goes before the engine, since QML objects still rely on their engine's contexts
    // while they exist.
    m_root.reset();
    delete m_engine;
}

void tst_BlendSpaceNode::initialState()
{
    QBlendSpaceNode node;
    QVERIFY(node.sourceList().isEmpty());
    QVERIFY(node.positions().isEmpty());
    QVERIFY(node.weights().isEmpty());
    QCOMPARE(node.value(), 0.0);
    QCOMPARE(node.phase(), 0.0);
    QVERIFY(!node.isSynchronizing());
    QVERIFY(!node.isRunning());
    QVERIFY(node.frameData().isEmpty());
}

// first and second are indexes into the sources, with second at -1 when one source stands alone.
// The weights column holds one entry per source in source order, whatever the order of the
// positions.
void tst_BlendSpaceNode::sameAsBlendAnimationNode_data()
{
    QTest::addColumn<QList<qreal>>("positions");
    QTest::addColumn<qreal>("value");
    QTest::addColumn<int>("first");
    QTest::addColumn<int>("second");
    QTest::addColumn<QList<qreal>>("weights");

    const QList<qreal> line { 0, 1, 2, 3 };
    const qreal nan = std::numeric_limits<qreal>::quiet_NaN();
    const qreal infinity = std::numeric_limits<qreal>::infinity();
    QTest::newRow("below the first") << line << -1.0 << 0 << -1 << QList<qreal> { 1, 0, 0, 0 };
    QTest::newRow("at the first") << line << 0.0 << 0 << -1 << QList<qreal> { 1, 0, 0, 0 };
    QTest::newRow("between the first two")
        << line << 0.25 << 0 << 1 << QList<qreal> { 0.75, 0.25, 0, 0 };
    QTest::newRow("at an inner point") << line << 1.0 << 1 << -1 << QList<qreal> { 0, 1, 0, 0 };
    // In binary, 2.7 - 2 is not exactly 0.7, so the row repeats the subtraction instead of writing
    // a rounded result.
    QTest::newRow("between the last two")
        << line << 2.7 << 2 << 3 << QList<qreal> { 0, 0, 1 - (2.7 - 2), 2.7 - 2 };
    QTest::newRow("at the last") << line << 3.0 << 3 << -1 << QList<qreal> { 0, 0, 0, 1 };
    QTest::newRow("above the last") << line << 9.5 << 3 << -1 << QList<qreal> { 0, 0, 0, 1 };
    QTest::newRow("infinity is above the last")
        << line << infinity << 3 << -1 << QList<qreal> { 0, 0, 0, 1 };
    // The first point means the lowest position, not the first entry: here that is 0 at index 1,
    // so source 1 is expected alone.
    QTest::newRow("not a number is the first point")
        << QList<qreal> { 1, 0, 2, 3 } << nan << 1 << -1 << QList<qreal> { 0, 1, 0, 0 };
    // Sorted, the positions are 0, 1, 2, 3 and belong to sources 1, 3, 0, 2. The value 0.5
    // therefore lies between sources 1 and 3, half each.
    QTest::newRow("positions out of order")
        << QList<qreal> { 2, 0, 3, 1 } << 0.5 << 1 << 3 << QList<qreal> { 0, 0.5, 0, 0.5 };
    // 3 is 2.5 past 0.5 in a span of 9.5, so source 2 gets about 0.263 and source 1 the rest.
    QTest::newRow("uneven spacing") << QList<qreal> { -4, 0.5, 10, 100 } << 3.0 << 1 << 2
                                    << QList<qreal> { 0, 1 - 2.5 / 9.5, 2.5 / 9.5, 0 };
    // Of two sources at one position, the earlier one is the neighbour from below and the later
    // one the neighbour from above. This row and the next two pin down both sides and the point
    // itself.
    QTest::newRow("below duplicates")
        << QList<qreal> { 0, 1, 1, 2 } << 0.5 << 0 << 1 << QList<qreal> { 0.5, 0.5, 0, 0 };
    QTest::newRow("at duplicates the later one")
        << QList<qreal> { 0, 1, 1, 2 } << 1.0 << 2 << -1 << QList<qreal> { 0, 0, 1, 0 };
    QTest::newRow("above duplicates the later one")
        << QList<qreal> { 0, 1, 1, 2 } << 1.5 << 2 << 3 << QList<qreal> { 0, 0, 0.5, 0.5 };
    // The lowest position differs from inner duplicates: a value exactly on it takes the earlier
    // source, as any value below it does.
    QTest::newRow("duplicates at the first position")
        << QList<qreal> { 0, 0, 1, 2 } << 0.0 << 0 << -1 << QList<qreal> { 1, 0, 0, 0 };
    QTest::newRow("duplicates at the last position")
        << QList<qreal> { 0, 1, 2, 2 } << 2.0 << 3 << -1 << QList<qreal> { 0, 0, 0, 1 };
    QTest::newRow("all at one position, below")
        << QList<qreal> { 5, 5, 5, 5 } << 1.0 << 0 << -1 << QList<qreal> { 1, 0, 0, 0 };
    // When every position is equal, the rule for the lowest position wins at the point itself, so
    // the earliest source is taken. Only a value above it reaches the last one.
    QTest::newRow("all at one position, at it")
        << QList<qreal> { 5, 5, 5, 5 } << 5.0 << 0 << -1 << QList<qreal> { 1, 0, 0, 0 };
    QTest::newRow("all at one position, above")
        << QList<qreal> { 5, 5, 5, 5 } << 6.0 << 3 << -1 << QList<qreal> { 0, 0, 0, 1 };
}

void tst_BlendSpaceNode::sameAsBlendAnimationNode()
{
    QFETCH(QList<qreal>, positions);
    QFETCH(qreal, value);
    QFETCH(int, first);
    QFETCH(int, second);
    QFETCH(QList<qreal>, weights);

    startLeavesApart();
    m_space->setPositions(positions);
    m_space->setValue(value);

    // The share of the second source, as a fraction of the span between the two positions. Rows
    // with an infinite or NaN value have second at -1, so the division is not reached for them.
    const qreal weight = second < 0
        ? 0
        : (value - positions.at(first)) / (positions.at(second) - positions.at(first));
    QString failure;
    QVERIFY2(sameBits(m_space->frameData(),
                      expected(leaf(first), second < 0 ? nullptr : leaf(second), weight), &failure),
             qPrintable(failure));
    QCOMPARE(m_space->weights(), weights);
}

// At 0.5 the mix is leaves 0 and 1. Moving leaf 2 or 3 must not cause a signal, while each move of
// a mixed leaf gives exactly one. The weights depend on value and positions, so they stay silent
// throughout.
void tst_BlendSpaceNode::onlyTheMixRecomputes()
{
    startLeavesApart();
    m_space->setValue(0.5);
    QSignalSpy frameDataSpy(m_space, &QBlendTreeNode::frameDataChanged);
    QSignalSpy weightsSpy(m_space, &QBlendSpaceNode::weightsChanged);

    leaf(2)->setCurrentFrame(33);
    leaf(3)->setCurrentFrame(44);
    QCOMPARE(frameDataSpy.count(), 0);
    leaf(0)->setCurrentFrame(55);
    QCOMPARE(frameDataSpy.count(), 1);
    leaf(1)->setCurrentFrame(66);
    QCOMPARE(frameDataSpy.count(), 2);
    QCOMPARE(weightsSpy.count(), 0);
    QString failure;
    QVERIFY2(sameBits(m_space->frameData(), expected(leaf(0), leaf(1), 0.5), &failure),
             qPrintable(failure));
}

void tst_BlendSpaceNode::changesRecomputeAtOnce()
{
    startLeavesApart();
    // Held by the fixture, which outlives the connections.
    QStringList &log = m_log;
    logSignal(log, m_space, &QBlendTreeNode::frameDataChanged, "frameData");
    logSignal(log, m_space, &QBlendSpaceNode::weightsChanged, "weights");
    logSignal(log, m_space, &QBlendSpaceNode::valueChanged, "value");
    logSignal(log, m_space, &QBlendSpaceNode::positionsChanged, "positions");
    logSignal(log, m_space, &QBlendSpaceNode::sourcesChanged, "sources");

    m_space->setValue(1.5);
    // The order matters to handlers: by the time valueChanged arrives, the frame data and weights
    // have already been announced for the new value.
    QCOMPARE(log, (QStringList { "frameData", "weights", "value" }));
    log.clear();
    // A difference of 1e-13 and a list equal to the current one both count as no change, so
    // neither setter may signal.
    m_space->setValue(1.5 + 1e-13);
    m_space->setPositions({ 0, 1, 2, 3 });
    QCOMPARE(log, QStringList());

    m_space->setValue(2.5);
    log.clear();
    leaf(2)->setCurrentFrame(leaf(3)->currentFrame());
    QCOMPARE(log, QStringList { "frameData" });
    log.clear();
    // Moving the last position from 3 to 4 changes the share at 2.5 from 0.5 to 0.5 / 2 = 0.25, so
    // the mix is recomputed without the value moving.
    m_space->setPositions({ 0, 1, 2, 4 });
    QCOMPARE(log, (QStringList { "frameData", "weights", "positions" }));
    log.clear();
    evaluate(QStringLiteral("space.sources = [leafD, leafC, leafB, leafA]"));
    // The engine assigns the list in several steps that may signal on their own, so just the final
    // entry is checked. With the list reversed, positions 2 and 4 now belong to leafB and leafA,
    // hence expected(leaf(1), leaf(0), 0.25) below.
    QCOMPARE(log.last(), QStringLiteral("sources"));
    QString failure;
    QVERIFY2(sameBits(m_space->frameData(), expected(leaf(1), leaf(0), 0.25), &failure),
             qPrintable(failure));
    QCOMPARE(m_space->weights(), (QList<qreal> { 0, 0, 0.75, 0.25 }));
}

// One leaf fills both entries of the mix. Its change must be handled once, not once per entry,
// while the weights still list each entry separately.
void tst_BlendSpaceNode::sourceListedTwiceRecomputesOnce()
{
    evaluate(QStringLiteral("space.sources = [leafA, leafA]"));
    m_space->setPositions({ 0, 1 });
    m_space->setValue(0.5);
    QSignalSpy spy(m_space, &QBlendTreeNode::frameDataChanged);
    leaf(0)->setCurrentFrame(70);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(m_space->weights(), (QList<qreal> { 0.5, 0.5 }));
    QString failure;
    QVERIFY2(sameBits(m_space->frameData(), expected(leaf(0), leaf(0), 0.5), &failure),
             qPrintable(failure));
}

void tst_BlendSpaceNode::phaseDrivesTheMixedLeaves()
{
    startLeavesApart();
    m_space->setValue(0.5);
    // Frame 10 of leaf 0 is phase 0.1 too, so switching on, which reads the phase from the leading
    // leaf, starts from the same place.
    m_space->setPhase(0.1);
    m_space->setSynchronizing(true);
    QSignalSpy frameDataSpy(m_space, &QBlendTreeNode::frameDataChanged);
    QSignalSpy phaseSpy(m_space, &QBlendSpaceNode::phaseChanged);
    run();

    // Twenty steps are 320 ms of an 800 ms cycle, which takes the phase from 0.1 to about 0.5. It
    // does not wrap, so 100 * phase holds at every tick.
    for (int tick = 1; tick <= 20; ++tick) {
        m_driver.step();
        const qreal phase = m_space->phase();
        QCOMPARE(leaf(0)->currentFrame(), 100 * phase);
        QCOMPARE(leaf(1)->currentFrame(), 100 * phase);
        // Two leaves move per tick, yet the space must announce a single change, after both are in
        // place.
        QCOMPARE(frameDataSpy.count(), tick);
        QCOMPARE(phaseSpy.count(), tick);
    }
    // Leaves 2 and 3 have no weight at 0.5, so they keep the frames startLeavesApart() gave them.
    QCOMPARE(leaf(2)->currentFrame(), 50.0);
    QCOMPARE(leaf(3)->currentFrame(), 70.0);
    QString failure;
    QVERIFY2(sameBits(m_space->frameData(), expected(leaf(0), leaf(1), 0.5), &failure),
             qPrintable(failure));
}

void tst_BlendSpaceNode::phaseCyclesInTheMixedLength()
{
    // Walk (1000 ms) and run (600 ms) half and half cycle in 800 ms.
    m_space->setValue(0.5);
    m_space->setSynchronizing(true);
    run();
    qreal previous = m_space->phase();
    int wraps = 0;
    for (int tick = 1; tick <= 110; ++tick) {
        m_driver.step();
        const qreal elapsed = tick * Step;
        // At a wrap, such as tick 50 at exactly 800 ms, rounding may leave the phase just below 1
        // or just above 0. A difference of nearly a whole cycle therefore counts as equal as well.
        QVERIFY(qAbs(m_space->phase() - std::fmod(elapsed / 800, 1.0)) < 1e-9
                || qAbs(m_space->phase() - std::fmod(elapsed / 800, 1.0)) > 1 - 1e-9);
        wraps += m_space->phase() < previous;
        previous = m_space->phase();
    }
    // 110 ticks are 1760 ms, or 2.2 cycles, so the phase falls back twice.
    QCOMPARE(wraps, 2);

    // A quarter trot (2000 ms) and three quarters run (600 ms): 950 ms.
    m_space->setPositions({ 0, 2, 1, 3 });
    // Leaf 2 now sits at 1 and leaf 1 at 2, so 1.75 gives leaf 1 three quarters. The next step
    // then advances the phase by 16 / 950 instead of 16 / 800.
    m_space->setValue(1.75);
    QCOMPARE(m_space->weights(), (QList<qreal> { 0, 0.75, 0.25, 0 }));
    const qreal phase = m_space->phase();
    m_driver.step();
    QCOMPARE(m_space->phase(), phase + Step / (0.25 * 2000 + 0.75 * 600));
}

void tst_BlendSpaceNode::movingTheValueKeepsThePhase()
{
    m_space->setValue(0.5);
    m_space->setSynchronizing(true);
    run();
    for (int tick = 0; tick < 7; ++tick)
        m_driver.step();
    const qreal phase = m_space->phase();
    const qreal walkFrame = leaf(0)->currentFrame();
    QSignalSpy phaseSpy(m_space, &QBlendSpaceNode::phaseChanged);

    // After seven steps the phase is 112 / 800 = 0.14. The new mix joins at that phase: leaf 1 at
    // frame 14 and leaf 2, whose range is 10 to 60, at 17. Leaf 0 drops out and stays where it
    // was.
    m_space->setValue(1.5);
    QCOMPARE(phaseSpy.count(), 0);
    QCOMPARE(leaf(1)->currentFrame(), 100 * phase);
    QCOMPARE(leaf(2)->currentFrame(), 10 + 50 * phase);
    QCOMPARE(leaf(0)->currentFrame(), walkFrame);
    QString failure;
    QVERIFY2(sameBits(m_space->frameData(), expected(leaf(1), leaf(2), 0.5), &failure),
             qPrintable(failure));
    m_driver.step();
    // The phase carries over, but its pace changes with the mix: one cycle now takes 1300 ms
    // instead of 800.
    QCOMPARE(m_space->phase(), phase + Step / (0.5 * 600 + 0.5 * 2000));
    QCOMPARE(leaf(0)->currentFrame(), walkFrame);
    QCOMPARE(leaf(2)->currentFrame(), 10 + 50 * m_space->phase());
}

void tst_BlendSpaceNode::seekingMovesTheMixedLeavesAtOnce()
{
    m_space->setValue(1.25);
    m_space->setSynchronizing(true);
    // Held by the fixture, which outlives the connections.
    QStringList &log = m_log;
    logSignal(log, m_space, &QBlendTreeNode::frameDataChanged, "frameData");
    logSignal(log, m_space, &QBlendSpaceNode::phaseChanged, "phase");

    m_space->setPhase(0.25);
    // Both leaves move, but a single frameDataChanged is expected, and it comes before
    // phaseChanged.
    QCOMPARE(log, (QStringList { "frameData", "phase" }));
    QCOMPARE(leaf(1)->currentFrame(), 25.0);
    QCOMPARE(leaf(2)->currentFrame(), 22.5);
    // Phases wrap into 0 to 1 by dropping whole cycles downward: 2.75 becomes 0.75, and -0.5 below
    // becomes 0.5 rather than staying negative.
    m_space->setPhase(2.75);
    QCOMPARE(m_space->phase(), 0.75);
    QCOMPARE(leaf(1)->currentFrame(), 75.0);
    m_space->setPhase(-0.5);
    QCOMPARE(m_space->phase(), 0.5);
    QCOMPARE(leaf(2)->currentFrame(), 35.0);
    QString failure;
    QVERIFY2(sameBits(m_space->frameData(), expected(leaf(1), leaf(2), 0.25), &failure),
             qPrintable(failure));

    // Not synchronizing, writing the phase moves nothing.
    m_space->setSynchronizing(false);
    m_space->setPhase(0.1);
    QCOMPARE(leaf(1)->currentFrame(), 50.0);
}

void tst_BlendSpaceNode::switchingOnTakesTheLeadingLeafsPhase()
{
    m_space->setValue(1.75);
    leaf(1)->setCurrentFrame(90);
    leaf(2)->setCurrentFrame(20);
    QSignalSpy phaseSpy(m_space, &QBlendSpaceNode::phaseChanged);

    // Leaf 2 has weight 0.75 and leads. Its frame 20 in the range 10 to 60 gives phase (20 - 10) /
    // 50 = 0.2, so it stays put while leaf 1 is pulled from 90 to 20.
    m_space->setSynchronizing(true);
    QCOMPARE(phaseSpy.count(), 1);
    QCOMPARE(m_space->phase(), 0.2);
    QCOMPARE(leaf(2)->currentFrame(), 20.0);
    QCOMPARE(leaf(1)->currentFrame(), 20.0);
    QString failure;
    QVERIFY2(sameBits(m_space->frameData(), expected(leaf(1), leaf(2), 0.75), &failure),
             qPrintable(failure));

    // A frame outside the leaf's range gives the nearest end.
    m_space->setSynchronizing(false);
    leaf(2)->setCurrentFrame(-5);
    m_space->setSynchronizing(true);
    QCOMPARE(m_space->phase(), 0.0);
}

void tst_BlendSpaceNode::switchingOffLeavesTheLeaves()
{
    m_space->setValue(0.5);
    m_space->setSynchronizing(true);
    run();
    m_driver.step();
    // Phase and frames are recorded after switching off, so the five steps that follow must leave
    // all three exactly as they are.
    m_space->setSynchronizing(false);
    const qreal phase = m_space->phase();
    const qreal frames[] = { leaf(0)->currentFrame(), leaf(1)->currentFrame() };
    for (int tick = 0; tick < 5; ++tick)
        m_driver.step();
    QCOMPARE(m_space->phase(), phase);
    QCOMPARE(leaf(0)->currentFrame(), frames[0]);
    QCOMPARE(leaf(1)->currentFrame(), frames[1]);

    // On again, it runs on from the leading leaf.
    leaf(0)->setCurrentFrame(60);
    m_space->setSynchronizing(true);
    // The restart also goes through the event loop. Without this call the next step might not
    // count, and the phase must still be 0.6 before it.
    QCoreApplication::processEvents();
    QCOMPARE(m_space->phase(), 0.6);
    m_driver.step();
    QCOMPARE(m_space->phase(), 0.6 + Step / 800.0);
}

void tst_BlendSpaceNode::leavesWithoutDurationHoldThePhase()
{
    // still has no duration: walk alone sets the pace, then nothing does.
    m_space->setPositions({ 0, 5, 5, 1 });
    m_space->setValue(0.5);
    m_space->setSynchronizing(true);
    run();
    m_driver.step();
    QCOMPARE(m_space->phase(), Step / 1000.0);

    m_space->setValue(1);
    const qreal phase = m_space->phase();
    m_driver.step();
    QCOMPARE(m_space->phase(), phase);

    // A leaf whose range is empty gives no pace either.
    child<QQuickTimelineAnimation>("trot")->setTo(10);
    // The value 1 now selects leaf 2 alone. Its range runs from 10 to 10, so it stays at frame 10
    // and the phase is held.
    m_space->setPositions({ 0, 5, 1, 5 });
    m_driver.step();
    QCOMPARE(m_space->phase(), phase);
    QCOMPARE(leaf(2)->currentFrame(), 10.0);
}

void tst_BlendSpaceNode::runningLeafAnimationWarnsOnce()
{
    m_space->setValue(0.5);
    m_space->setSynchronizing(true);
    run();
    // The ignored message absorbs one warning and must occur; the failOnWarning() after it turns a
    // repetition during the ten steps into a failure.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("the animation of sources\\[1\\] runs while this "
                                            "node drives the leaf"));
    QTest::failOnWarning(QRegularExpression("runs while this node drives"));
    child<QQuickTimelineAnimation>("run")->setRunning(true);
    QCoreApplication::processEvents();
    for (int tick = 0; tick < 10; ++tick)
        m_driver.step();
    child<QQuickTimelineAnimation>("run")->setRunning(false);
}

// last is the index of the last source that still has a position, or -1 when none has.
void tst_BlendSpaceNode::listsOfDifferentLengths_data()
{
    QTest::addColumn<QString>("sources");
    QTest::addColumn<QList<qreal>>("positions");
    QTest::addColumn<QString>("warning");
    QTest::addColumn<int>("last");

    QTest::newRow("more sources") << "[leafA, leafB, leafC, leafD]" << QList<qreal> { 0, 1 }
                                  << "4 sources and 2 positions: the last 2 sources are ignored"
                                  << 1;
    QTest::newRow("more positions")
        << "[leafA, leafB, leafC]" << QList<qreal> { 0, 1, 2, 3, 4 }
        << "3 sources and 5 positions: the last 2 positions are ignored" << 2;
    QTest::newRow("no positions") << "[leafA]" << QList<qreal>()
                                  << "1 sources and 0 positions: the last 1 sources are ignored"
                                  << -1;
}

void tst_BlendSpaceNode::listsOfDifferentLengths()
{
    QFETCH(QString, sources);
    QFETCH(QList<qreal>, positions);
    QFETCH(QString, warning);
    QFETCH(int, last);

    evaluate(QStringLiteral("space.sources = ") + sources);
    m_space->setPositions(positions);
    // 10 is above every position in the rows, so the last usable source is expected alone. A pair
    // that should have been ignored would show up in its place.
    m_space->setValue(10);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    // The length check is reported from the event loop, so the expected warning is registered
    // after the assignments and before this call.
    QCoreApplication::processEvents();
    QString failure;
    QVERIFY2(sameBits(m_space->frameData(), expected(last < 0 ? nullptr : leaf(last), nullptr, 0),
                      &failure),
             qPrintable(failure));
    // The weights follow the number of sources, not of pairs: four sources with two positions
    // still give four weights.
    QCOMPARE(m_space->weights().size(), m_space->sourceList().size());
}

// The lists pass through 4 sources with 2 positions and 2 sources with 3 positions, but no events
// run in between. They match again by the time the event loop gets to check, so a warning there
// would be wrong.
void tst_BlendSpaceNode::lengthsMatchingAfterAnAssignmentDoNotWarn()
{
    QTest::failOnWarning(QRegularExpression("are ignored"));
    m_space->setPositions({ 0, 1 });
    evaluate(QStringLiteral("space.sources = [leafC, leafD]"));
    m_space->setPositions({ 0, 1, 2 });
    evaluate(QStringLiteral("space.sources = [leafC, leafD, leafA]"));
    QCoreApplication::processEvents();
}

void tst_BlendSpaceNode::cycleRefusesTheWholeAssignment_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QString>("warning");

    // leafB and leafA come before the offending entry in swapped order, so a partly applied list
    // would differ from the old one.
    QTest::newRow("a consumer of the space") << "space.sources = [leafB, leafA, above, leafC]"
                                             << "sources[2]";
    QTest::newRow("the space itself") << "space.sources = [space]"
                                      << "sources[0]";
    QTest::newRow("one replaced entry") << "space.sources[1] = above"
                                        << "sources[1]";
    QTest::newRow("one appended entry") << "space.sources.push(above)"
                                        << "sources[4]";
}

void tst_BlendSpaceNode::cycleRefusesTheWholeAssignment()
{
    QFETCH(QString, script);
    QFETCH(QString, warning);

    startLeavesApart();
    m_space->setValue(0.5);
    // The list before the attempt. A refusal has to leave every entry as it was, including those
    // that would have been acceptable.
    const QList<QBlendTreeNode *> sources = m_space->sourceList();
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression(QRegularExpression::escape(
                             "refusing " + warning + ": the tree would contain a cycle")));
    evaluate(script);
    QCOMPARE(m_space->sourceList(), sources);
    QCOMPARE(m_space->weights(), (QList<qreal> { 0.5, 0.5, 0, 0 }));
    QString failure;
    QVERIFY2(sameBits(m_space->frameData(), expected(leaf(0), leaf(1), 0.5), &failure),
             qPrintable(failure));

    // The refusal ends with its assignment.
    evaluate(QStringLiteral("space.sources.push(leafA)"));
    QCOMPARE(m_space->sourceList().size(), 5);
}

void tst_BlendSpaceNode::destroyedSourceLeavesTheMix()
{
    // Assigned once, so no binding assigns them again.
    evaluate(QStringLiteral("space.sources = [leafA, leafB, leafC, leafD]"));
    startLeavesApart();
    m_space->setValue(0.5);
    m_space->setSynchronizing(true);
    QSignalSpy sourcesSpy(m_space, &QBlendSpaceNode::sourcesChanged);

    // The entry becomes null instead of being removed, so the later sources keep their positions.
    // The mix closes over the gap: 0.5 now lies between leaf 0 at 0 and leaf 2 at 2, which gives
    // leaf 2 a share of 0.25.
    delete leaf(1);
    QCOMPARE(sourcesSpy.count(), 1);
    QCOMPARE(m_space->sourceList().at(1), nullptr);
    QCOMPARE(m_space->weights(), (QList<qreal> { 0.75, 0, 0.25, 0 }));
    QString failure;
    QVERIFY2(sameBits(m_space->frameData(), expected(leaf(0), leaf(2), 0.25), &failure),
             qPrintable(failure));
    QCOMPARE(evaluate(QStringLiteral("space.sources[1]")).value<QObject *>(), nullptr);

    delete leaf(0);
    delete leaf(2);
    delete leaf(3);
    QVERIFY(m_space->frameData().isEmpty());
    // With every source gone and synchronizing still on, the setters must cope with an empty mix.
    // The weights keep one zero per entry.
    m_space->setPhase(0.3);
    m_space->setValue(2);
    QCOMPARE(m_space->weights(), (QList<qreal> { 0, 0, 0, 0 }));
}

// The phase, the speed and the cycle offset refuse what is not a finite number, each with a
// warning that names it, and keep their value.
void tst_BlendSpaceNode::nonFiniteTimingIsRefused()
{
    m_space->setPhase(0.4);
    m_space->setSpeed(2);
    m_space->setCycleOffset(0.25);
    for (const qreal value : { qQNaN(), qInf(), -qInf() }) {
        for (const char *name : { "phase", "speed", "cycleOffset" }) {
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QLatin1String(name)
                                                    + QLatin1String(" must be a finite number")));
            // Setting by property name lets one loop cover all three properties. Each attempt
            // registers its own expected warning, so a silent refusal fails too.
            m_space->setProperty(name, value);
        }
    }
    QCOMPARE(m_space->phase(), 0.4);
    QCOMPARE(m_space->speed(), 2.0);
    QCOMPARE(m_space->cycleOffset(), 0.25);
}

// The sender's frameDataChanged handler deletes the victim, so a node can vanish in the middle of
// the space's own update.
void tst_BlendSpaceNode::handlersMayDeleteNodes_data()
{
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("victim");

    QTest::newRow("a driven leaf deletes the other") << "leafA"
                                                     << "leafB";
    QTest::newRow("a driven leaf deletes the space") << "leafA"
                                                     << "space";
    QTest::newRow("the space deletes itself") << "space"
                                              << "space";
}

void tst_BlendSpaceNode::handlersMayDeleteNodes()
{
    QFETCH(QString, sender);
    QFETCH(QString, victim);

    m_space->setValue(0.5);
    m_space->setSynchronizing(true);
    // The handler can run more than once. The QPointer turns null with the node, so a later call
    // deletes nothing.
    QPointer<QBlendTreeNode> doomed = m_root->findChild<QBlendTreeNode *>(victim);
    connect(m_root->findChild<QBlendTreeNode *>(sender), &QBlendTreeNode::frameDataChanged, this,
            [&doomed] { delete doomed.data(); });
    QPointer<QBlendSpaceNode> space = m_space;

    m_space->setValue(0.7);
    // If the space was the victim it may already be gone after setValue(), so every later use goes
    // through the QPointer instead of m_space.
    if (space)
        space->setPhase(0.5);
    QVERIFY(!doomed);
    if (space) {
        QCOMPARE(space->sourceList().at(1), nullptr);
        QCOMPARE(leaf(0)->currentFrame(), 50.0);
        // Without leafB the neighbours are leaf 0 at 0 and leaf 2 at 2, so 0.7 gives leaf 2 a
        // share of 0.35.
        QCOMPARE(space->weights(), (QList<qreal> { 1 - 0.7 / 2, 0, 0.7 / 2, 0 }));
    }
}

void tst_BlendSpaceNode::extremePositionsDoNotOverflow_data()
{
    QTest::addColumn<qreal>("value");
    QTest::addColumn<qreal>("share");
    QTest::newRow("middle") << 0.0 << 0.5;
    // (9e307 + 1e308) / 2e308 is 0.95, but 2e308 itself overflows to infinity, so the share cannot
    // be worked out from the plain differences.
    QTest::newRow("near the top") << 9e307 << 0.95;
}

// The span between the positions is beyond a double's range; the share is not.
void tst_BlendSpaceNode::extremePositionsDoNotOverflow()
{
    QFETCH(qreal, value);
    QFETCH(qreal, share);
    QObject target;
    TestLeaf low, high, odd;
    low.publish({ { QQmlProperty(&target, "p"), 0.0 } });
    high.publish({ { QQmlProperty(&target, "p"), 100.0 } });
    odd.publish({ { QQmlProperty(&target, "p"), -1.0 } });
    QBlendSpaceNode node;
    node.setSourceList({ &low, &high, &odd });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("positions\\[2\\] is not a finite"));
    // The third position is not a number, so its source stays out of the mix with weight 0. Its
    // published -1 would shift the result if it were counted.
    node.setPositions({ -1e308, 1e308, qQNaN() });
    node.setValue(value);
    const QList<qreal> weights = node.weights();
    QCOMPARE(weights.size(), 3);
    QCOMPARE(weights.at(0), 1 - share);
    QCOMPARE(weights.at(1), share);
    QCOMPARE(weights.at(2), 0.0);
    const qreal mixed = node.frameData().value(QQmlProperty(&target, "p")).toReal();
    QVERIFY2(qAbs(mixed - 100 * share) < 1e-4, qPrintable(QString::number(mixed)));
}

// A leaf driven through a range wider than a double holds is placed, and read back, within it.
void tst_BlendSpaceNode::hugeFrameRangesKeepThePhase()
{
    QQuickTimelineAnimation animation;
    animation.setFrom(-1e308);
    animation.setTo(1e308);
    QTimelineAnimationNode leaf;
    leaf.setAnimation(&animation);
    QBlendSpaceNode node;
    node.setSourceList({ &leaf });
    node.setPositions({ 0 });
    node.setSynchronizing(true);
    node.setPhase(0.25);
    // A quarter of the way from -1e308 to 1e308 is -5e307. Reading back below, 5e307 is three
    // quarters of the way.
    QCOMPARE(leaf.currentFrame(), -5e307);

    node.setSynchronizing(false);
    leaf.setCurrentFrame(5e307);
    node.setSynchronizing(true);
    QCOMPARE(node.phase(), 0.75);
}

// The engine assigns a list as a clear and one append per entry: each step is a look-up, so
// lists far longer than any tree's assign in a moment, the same list anew too.
void tst_BlendSpaceNode::longListsAssignInOnePass()
{
    constexpr int Count = 20000;
    QObject target;
    std::vector<std::unique_ptr<TestLeaf>> leaves;
    QList<qreal> positions;
    for (int index = 0; index < Count; ++index) {
        leaves.push_back(std::make_unique<TestLeaf>());
        leaves.back()->publish({ { QQmlProperty(&target, "p"), qreal(index) } });
        positions.append(index);
    }
    QBlendSpaceNode node;
    node.setPositions(positions);
    // 19998.5 lies halfway between the last two positions, so the right mix depends on the very
    // last entries having been assigned.
    node.setValue(Count - 1.5);
    for (int pass = 0; pass < 2; ++pass) {
        // Calls the list property's own functions, as the engine does. The second pass clears and
        // refills a list that is already full.
        auto list = node.sources();
        list.clear(&list);
        for (const auto &leaf : leaves)
            list.append(&list, leaf.get());
        QCOMPARE(list.count(&list), Count);
    }
    QCOMPARE(node.weights().size(), Count);
    QCOMPARE(node.weights().at(Count - 2), 0.5);
    QCOMPARE(node.weights().at(Count - 1), 0.5);
    QCOMPARE(node.frameData().value(QQmlProperty(&target, "p")).toReal(), Count - 1.5);

    // The same through a JavaScript array.
    QJSEngine *engine = m_engine;
    // The node lives on the stack and the leaves in unique_ptrs. Without C++ ownership the
    // engine's garbage collector could delete them as well.
    QJSEngine::setObjectOwnership(&node, QJSEngine::CppOwnership);
    QJSValue array = engine->newArray(Count);
    for (int index = 0; index < Count; ++index) {
        // The array is filled in reverse, so the last two positions hold leaves 1 and 0. Their
        // values 1 and 0 mix to 0.5.
        TestLeaf *leaf = leaves.at(Count - 1 - index).get();
        QJSEngine::setObjectOwnership(leaf, QJSEngine::CppOwnership);
        array.setProperty(index, engine->newQObject(leaf));
    }
    engine->newQObject(&node).setProperty("sources", array);
    QCOMPARE(node.sourceList().constFirst(), leaves.back().get());
    QCOMPARE(node.frameData().value(QQmlProperty(&target, "p")).toReal(), 0.5);
}

// An emptied list and an empty one hold storage and none: comparing them reads neither.
void tst_BlendSpaceNode::emptyListsCompareSafely()
{
    QBlendSpaceNode node;
    QSignalSpy positions(&node, &QBlendSpaceNode::positionsChanged);
    QSignalSpy sources(&node, &QBlendSpaceNode::sourcesChanged);
    QList<qreal> reservedPositions;
    // Leaves the list empty but with allocated storage, unlike the node's untouched list. Both
    // setters must still see equal lists and not signal, and setSourceList() reports success.
    reservedPositions.reserve(1);
    node.setPositions(reservedPositions);
    QList<QBlendTreeNode *> reservedSources;
    reservedSources.reserve(1);
    QVERIFY(node.setSourceList(reservedSources));
    QCOMPARE(positions.count(), 0);
    QCOMPARE(sources.count(), 0);
}

void tst_BlendSpaceNode::speedAndOffsetMoveTheCycle_data()
{
    QTest::addColumn<qreal>("speed");
    QTest::addColumn<qreal>("offset");
    QTest::newRow("twice as fast") << 2.0 << 0.0;
    QTest::newRow("backward") << -1.0 << 0.0;
    QTest::newRow("held") << 0.0 << 0.0;
    QTest::newRow("a quarter ahead") << 1.0 << 0.25;
    QTest::newRow("backward, wrapped offset") << -0.5 << 1.75;
}

// The speed scales the mixed cycle, either way; the leaves stand the offset ahead of the phase,
// which reads without it.
void tst_BlendSpaceNode::speedAndOffsetMoveTheCycle()
{
    QFETCH(qreal, speed);
    QFETCH(qreal, offset);
    // Walk (1000 ms) and run (600 ms) half and half cycle in 800 ms.
    m_space->setValue(0.5);
    m_space->setSpeed(speed);
    m_space->setCycleOffset(offset);
    m_space->setSynchronizing(true);
    run();
    // Reduces the offset to 0 to 1 in the way the node is expected to: 1.75 becomes 0.75, and 0.25
    // stays.
    const qreal wrappedOffset = offset - std::floor(offset);
    QCOMPARE(m_space->cycleOffset(), wrappedOffset);
    // Taken from the leading leaf, which stands at frame 0: the offset behind it.
    const qreal start = m_space->phase();
    // Leaf 0 at frame 0 must equal phase plus offset, taken modulo one cycle. An offset of 0.75
    // therefore starts the phase at 0.25, and an offset of zero starts it at 0.
    QCOMPARE(start, wrappedOffset > 0 ? 1 - wrappedOffset : 0.0);
    for (int tick = 1; tick <= 60; ++tick) {
        m_driver.step();
        // Sixty ticks are 960 ms, or 1.2 cycles at speed 1. Running backward makes the sum
        // negative, and subtracting the floor brings it back into range: -0.02 becomes 0.98.
        qreal expected = start + speed * tick * Step / 800;
        expected -= std::floor(expected);
        QVERIFY2(qAbs(m_space->phase() - expected) < 1e-9
                     || qAbs(m_space->phase() - expected) > 1 - 1e-9,
                 qPrintable(QStringLiteral("tick %1: %2").arg(tick).arg(m_space->phase())));
        // The leaf is placed at phase plus offset, wrapped once more. The tolerance below is a
        // hundred times that of the phase because frames run from 0 to 100.
        qreal driven = m_space->phase() + wrappedOffset;
        driven -= std::floor(driven);
        QVERIFY(qAbs(leaf(0)->currentFrame() - 100 * driven) < 1e-7
                || qAbs(leaf(0)->currentFrame() - 100 * driven) > 100 - 1e-7);
    }
    // Switched on again, the space takes its phase back from the leading leaf, less the offset.
    const qreal phase = m_space->phase();
    m_space->setSynchronizing(false);
    m_space->setSynchronizing(true);
    // The leaf holds the phase with the offset added, so reading it back has to subtract the
    // offset. Otherwise each switch off and on would shift the cycle by the offset.
    QVERIFY(qAbs(m_space->phase() - phase) < 1e-9 || qAbs(m_space->phase() - phase) > 1 - 1e-9);
}

QTEST_MAIN(tst_BlendSpaceNode)
#include "tst_blendspacenode.moc"
