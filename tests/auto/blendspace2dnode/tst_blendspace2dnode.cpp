// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "stepdriver.h"
#include "testnodes.h"

#include <qblendanimationnode.h>
#include <qblendspace2dnode.h>
#include <qblendspacenode.h>
#include <qtimelineanimationnode.h>

#include <QtCore/qabstractanimation.h>
#include <QtCore/qpointer.h>
#include <QtCore/qregularexpression.h>
#include <QtQml/qqmlcomponent.h>
#include <QtQml/qqmlengine.h>
#include <QtQml/qqmlexpression.h>
#include <QtTest/qsignalspy.h>
#include <QtTest/qtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

// The stepping driver's step, in milliseconds.
constexpr int Step = 16;
constexpr qreal NaN = std::numeric_limits<qreal>::quiet_NaN();
constexpr qreal Infinity = std::numeric_limits<qreal>::infinity();

using Points = QList<QPointF>;
using Weights = QList<qreal>;

// Tests QBlendSpace2DNode, which shares a total weight of 1 among sources placed as points in a
// plane, according to where a value lies between them. init() loads a fresh QML fixture for each
// run, so a test may delete leaves and replace lists without affecting the next. Results are held
// against weights worked out by hand, against the one-dimensional QBlendSpaceNode and against a
// chain of QBlendAnimationNodes. Where time matters, m_driver moves it step by step.
class tst_BlendSpace2DNode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void initialState();
    void weights_data();
    void weights();
    void onALineAsBlendSpaceNode_data();
    void onALineAsBlendSpaceNode();
    void onePositionTakesItsSourceAlone();
    void duplicatesLeaveTheFirstUsableEntry();
    void nonFiniteInput();
    void positionsCompareExactly();
    void valueChangesByEitherCoordinate_data();
    void valueChangesByEitherCoordinate();
    void frameDataIsTheChainOfBlends_data();
    void frameDataIsTheChainOfBlends();
    void sourcesOutsideTheMixAreNotRead();
    void refusedNullAndDestroyedSources();
    void cocircularSplitFollowsThePlaces_data();
    void cocircularSplitFollowsThePlaces();
    void weightsMoveContinuouslyAcrossBorders();
    void phaseCyclesInTheMixedLength();
    void switchingOnTakesTheLeadingLeafsPhase_data();
    void switchingOnTakesTheLeadingLeafsPhase();
    void listEditsWhileRunning();

private:
    // Looks the object up at each call, so a leaf that a test has deleted is found as null
    // afterwards.
    template<typename T> T *child(const char *name)
    {
        return m_root->findChild<T *>(QString::fromLatin1(name));
    }
    // index has to be 0 to 4. It is also the leaf's index in the fixture's source list, so leaf(2)
    // is the source at diamond[2], the one up.
    QTimelineAnimationNode *leaf(int index)
    {
        const char *const names[] = { "leafA", "leafB", "leafC", "leafD", "leafE" };
        return child<QTimelineAnimationNode>(names[index]);
    }
    // Beyond five entries the leaves repeat, index 5 being leafA again. One leaf may thus stand at
    // several points, which is how the grid and the circle get their 9 and 12 sources.
    QList<QBlendTreeNode *> leaves(int count)
    {
        QList<QBlendTreeNode *> sources;
        for (int index = 0; index < count; ++index)
            sources.append(leaf(index % 5));
        return sources;
    }
    // Events are processed once, so that whatever starting may have queued is done before the
    // first step.
    void run()
    {
        m_space->setRunning(true);
        QCoreApplication::processEvents();
    }
    // Frames 10, 30, 50, 70 and 90: all different, so that a mix or a phase shows which leaves it
    // came from.
    void startLeavesApart()
    {
        for (int index = 0; index < 5; ++index)
            leaf(index)->setCurrentFrame(10 + 20 * index);
    }
    static qreal sum(const Weights &weights)
    {
        qreal total = 0;
        for (qreal weight : weights)
            total += weight;
        return total;
    }
    // The triangles by their places, least first, in sorted order: the list's order is gone.
    QStringList trianglePlaces() const;

    StepDriver m_driver;
    // Made anew by init(). cleanup() destroys m_root before the engine that created its objects.
    // m_space points into m_root's tree and is not owned.
    QQmlEngine *m_engine = nullptr;
    std::unique_ptr<QObject> m_root;
    QBlendSpace2DNode *m_space = nullptr;
};

// The middle, right, up, left and down of the fixture.
static const Points diamond { { 0, 0 }, { 1, 0 }, { 0, 1 }, { -1, 0 }, { 0, -1 } };

void tst_BlendSpace2DNode::initTestCase()
{
    m_driver.takeOver();
}

void tst_BlendSpace2DNode::init()
{
    m_engine = new QQmlEngine(this);
    QQmlComponent component(m_engine, QUrl::fromLocalFile(QFINDTESTDATA("data/plane.qml")));
    m_root.reset(component.create());
    QVERIFY2(m_root, qPrintable(component.errorString()));
    m_space = child<QBlendSpace2DNode>("space");
    QVERIFY(m_space);
    // The expected weights below are worked out for these positions. A fixture that no longer
    // matches them fails here and not in a test that relies on them.
    QCOMPARE(m_space->positions(), diamond);
}

void tst_BlendSpace2DNode::cleanup()
{
    m_root.reset();
    delete m_engine;
}

// Orders by x, then by y, with exact comparisons; 0 and -0 count as the same x.
static bool lessPlace(QPointF a, QPointF b)
{
    return a.x() < b.x() || (a.x() == b.x() && a.y() < b.y());
}

// Spells a triangle the same way whatever order its corners come in: (1, 0), (0, 0), (0, 1)
// becomes "(0, 0) (0, 1) (1, 0)". The list is taken by value because it is sorted in place.
static QString triangle(QList<QPointF> places)
{
    std::sort(places.begin(), places.end(), lessPlace);
    QStringList corners;
    for (const QPointF place : places)
        corners.append(QStringLiteral("(%1, %2)").arg(place.x()).arg(place.y()));
    return corners.join(u' ');
}

QStringList tst_BlendSpace2DNode::trianglePlaces() const
{
    const QList<int> corners = m_space->triangles();
    QStringList triangles;
    // triangles() is a flat list: three entries in a row make a triangle, and each is an index
    // into positions().
    for (qsizetype first = 0; first + 2 < corners.size(); first += 3) {
        QList<QPointF> places;
        for (qsizetype i = first; i < first + 3; ++i)
            places.append(m_space->positions().at(corners.at(i)));
        triangles.append(triangle(places));
    }
    triangles.sort();
    return triangles;
}

// A bare node, not the fixture's. Without points there are neither weights nor triangles, yet
// value and phase are defined.
void tst_BlendSpace2DNode::initialState()
{
    QBlendSpace2DNode node;
    QVERIFY(node.sourceList().isEmpty());
    QVERIFY(node.positions().isEmpty());
    QVERIFY(node.weights().isEmpty());
    QVERIFY(node.triangles().isEmpty());
    QCOMPARE(node.value(), QPointF(0, 0));
    QCOMPARE(node.phase(), 0.0);
    QVERIFY(!node.isSynchronizing());
    QVERIFY(!node.isRunning());
    QVERIFY(node.frameData().isEmpty());
}

void tst_BlendSpace2DNode::weights_data()
{
    QTest::addColumn<QPointF>("value");
    QTest::addColumn<Weights>("expected");

    QTest::newRow("on the middle point") << QPointF(0, 0) << Weights { 1, 0, 0, 0, 0 };
    QTest::newRow("on an outer point") << QPointF(0, 1) << Weights { 0, 0, 1, 0, 0 };
    // The weights are the value's barycentric coordinates: a quarter right, a quarter up, and the
    // remaining half on the middle.
    QTest::newRow("inside a triangle") << QPointF(0.25, 0.25) << Weights { 0.5, 0.25, 0.25, 0, 0 };
    QTest::newRow("inside another") << QPointF(-0.5, -0.25) << Weights { 0.25, 0, 0, 0.5, 0.25 };
    QTest::newRow("on an inner edge") << QPointF(0.5, 0) << Weights { 0.5, 0.5, 0, 0, 0 };
    QTest::newRow("on the hull") << QPointF(-0.5, 0.5) << Weights { 0, 0, 0.5, 0.5, 0 };
    QTest::newRow("outside, right") << QPointF(3, 0) << Weights { 0, 1, 0, 0, 0 };
    QTest::newRow("outside, up") << QPointF(0, 7) << Weights { 0, 0, 1, 0, 0 };
    QTest::newRow("outside, left") << QPointF(-2, 0) << Weights { 0, 0, 0, 1, 0 };
    QTest::newRow("outside, down") << QPointF(0, -1.5) << Weights { 0, 0, 0, 0, 1 };
    // Outside the hull the value is weighed as the hull's nearest point. For (2, 2) that is (0.5,
    // 0.5), halfway along the edge from right to up.
    QTest::newRow("outside, up right") << QPointF(2, 2) << Weights { 0, 0.5, 0.5, 0, 0 };
    QTest::newRow("outside, down left") << QPointF(-1, -1) << Weights { 0, 0, 0, 0.5, 0.5 };
    // The perpendicular from (-3, -1) meets the line through left and down beyond the left point,
    // so the nearest point of the hull is that corner.
    QTest::newRow("outside, beyond a corner") << QPointF(-3, -1) << Weights { 0, 0, 0, 1, 0 };
    // Coordinates a million times the size of the hull must not cost the shares their accuracy of
    // 1e-12.
    QTest::newRow("outside, far away") << QPointF(1e6, -1e6) << Weights { 0, 0.5, 0, 0, 0.5 };
}

void tst_BlendSpace2DNode::weights()
{
    QFETCH(QPointF, value);
    QFETCH(Weights, expected);
    m_space->setValue(value);
    const Weights weights = m_space->weights();
    QCOMPARE(weights.size(), expected.size());
    QVERIFY(qAbs(sum(weights) - 1) <= 1e-12);
    for (qsizetype index = 0; index < expected.size(); ++index) {
        // Exactly 1 and 0 where they are exact; shares within rounding.
        if (expected.at(index) == 0 || expected.at(index) == 1)
            QCOMPARE(weights.at(index), expected.at(index));
        else
            QVERIFY2(qAbs(weights.at(index) - expected.at(index)) <= 1e-12,
                     qPrintable(QDebug::toString(weights)));
    }
}

void tst_BlendSpace2DNode::onALineAsBlendSpaceNode_data()
{
    QTest::addColumn<bool>("diagonal");
    QTest::addColumn<qreal>("along");
    QTest::addColumn<qreal>("across");

    for (const bool diagonal : { false, true }) {
        const char *line = diagonal ? "diagonal" : "horizontal";
        // The line runs from 0 to 4, so -1 and 9 lie past its ends, while 3.999 and 4 test the
        // last stretch and its end.
        for (const qreal along : { -1.0, 0.0, 0.3, 1.0, 2.75, 3.999, 4.0, 9.0 }) {
            for (const qreal across : { 0.0, -5.0 }) {
                QTest::addRow("%s at %g, %g off", line, along, across)
                    << diagonal << along << across;
            }
        }
    }
}

// The list's order is not the line's.
void tst_BlendSpace2DNode::onALineAsBlendSpaceNode()
{
    QFETCH(bool, diagonal);
    QFETCH(qreal, along);
    QFETCH(qreal, across);
    const QList<qreal> places { 2, 0, 4, 1, 3 };
    // The one-dimensional node gets the same leaves and places and serves as the reference. At
    // 2.75 the value lies between places 2 and 3, which are the entries 0 and 4 of the list.
    auto *line = child<QBlendSpaceNode>("line");
    line->setSourceList(leaves(5));
    line->setPositions(places);
    line->setValue(along);
    Points positions;
    for (qreal place : places)
        positions.append(diagonal ? QPointF(place, place) : QPointF(place, 0));
    m_space->setPositions(positions);
    // across moves the value at a right angle to the line, which must not change the weights. On
    // the diagonal, along 1 and across -5 give (6, -4), whose nearest point on the line is (1, 1).
    m_space->setValue(diagonal ? QPointF(along - across, along + across) : QPointF(along, across));
    QVERIFY(m_space->triangles().isEmpty());
    if (!diagonal) {
        QCOMPARE(m_space->weights(), line->weights());
        return;
    }
    // Projecting on a diagonal brings in rounding that the one-dimensional node does not have,
    // hence the tolerance.
    for (qsizetype index = 0; index < places.size(); ++index)
        QVERIFY(qAbs(m_space->weights().at(index) - line->weights().at(index)) <= 1e-12);
}

// A single point has neither edge nor triangle around it. It takes the whole weight wherever the
// value lies, and the frame data equals the leaf's own.
void tst_BlendSpace2DNode::onePositionTakesItsSourceAlone()
{
    startLeavesApart();
    m_space->setSourceList({ leaf(2) });
    m_space->setPositions({ { 3, -4 } });
    for (const QPointF value : { QPointF(0, 0), QPointF(3, -4), QPointF(-100, 7) }) {
        m_space->setValue(value);
        QCOMPARE(m_space->weights(), Weights { 1 });
        QCOMPARE(m_space->frameData(), leaf(2)->frameData());
    }
}

void tst_BlendSpace2DNode::duplicatesLeaveTheFirstUsableEntry()
{
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("2 positions repeat an earlier one, the first "
                                            "positions\\[2\\] that of positions\\[0\\]"));
    // -0.0 equals 0, so positions[2] repeats positions[0], and positions[4] repeats positions[1].
    // One warning covers both.
    m_space->setPositions({ { 0, 0 }, { 1, 0 }, { -0.0, 0 }, { 0, 1 }, { 1, 0 } });
    // From here on the repeats must not be reported again, neither for a new value nor for the new
    // source list.
    QTest::failOnWarning(QRegularExpression("repeat"));
    m_space->setValue({ 1, 0 });
    QCOMPARE(m_space->weights(), (Weights { 0, 1, 0, 0, 0 }));
    m_space->setValue({ 0, 0 });
    QCOMPARE(m_space->weights(), (Weights { 1, 0, 0, 0, 0 }));
    // Without a source the first entry is no point: the second at its place has it.
    QList<QBlendTreeNode *> sources = m_space->sourceList();
    sources[0] = nullptr;
    m_space->setSourceList(sources);
    QCOMPARE(m_space->weights(), (Weights { 0, 0, 1, 0, 0 }));
}

void tst_BlendSpace2DNode::nonFiniteInput()
{
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("positions\\[2\\] is not a finite point"));
    // Without the third point the hull's upper edge runs from (-1, 0) to (1, 0), with the middle
    // on it. The middle is the nearest point to (0, 1) and takes the whole weight.
    m_space->setPositions({ { 0, 0 }, { 1, 0 }, { NaN, 1 }, { -1, 0 }, { 0, -1 } });
    m_space->setValue({ 0, 1 });
    QCOMPARE(m_space->weights(), (Weights { 1, 0, 0, 0, 0 }));

    // A value that is not finite is weighed as the last finite one, in the current layout.
    m_space->setValue({ 0.5, -0.25 });
    const Weights finite = m_space->weights();
    for (const QPointF value : { QPointF(NaN, 0), QPointF(0, Infinity), QPointF(-Infinity, NaN) }) {
        m_space->setValue(value);
        QCOMPARE(m_space->weights(), finite);
    }
    // value() returns what was written last, although the weights come from an earlier value.
    QVERIFY(std::isnan(m_space->value().y()));
    // Moves the first point to where the last finite value lies. Its weight of 1 shows that this
    // value is weighed again in the new layout, and that the old weights are not simply kept.
    m_space->setPositions({ { 0.5, -0.25 }, { 1, 0 }, { 0, 1 }, { -1, 0 }, { 0, -1 } });
    QCOMPARE(m_space->weights(), (Weights { 1, 0, 0, 0, 0 }));
}

// QPointF's == is fuzzy; a point moved by less than its tolerance moves all the same.
void tst_BlendSpace2DNode::positionsCompareExactly()
{
    m_space->setValue({ 1, 0 });
    QCOMPARE(m_space->weights().at(1), 1.0);
    QSignalSpy spy(m_space, &QBlendSpace2DNode::positionsChanged);
    // The right point moves just beyond the value, which now lies on the edge between it and the
    // middle. About 1e-13 of the weight goes to the middle.
    m_space->setPositions({ { 0, 0 }, { 1 + 1e-13, 0 }, { 0, 1 }, { -1, 0 }, { 0, -1 } });
    QCOMPARE(spy.count(), 1);
    // Plain comparisons are needed here: QCOMPARE on doubles is fuzzy and would take 1 - 1e-13 for
    // 1.
    QVERIFY(m_space->weights().at(1) < 1);
    QVERIFY(m_space->weights().at(0) > 0);
}

// The value, unlike the positions, is compared with a tolerance. Equal infinities are no change,
// although their difference is NaN; writing NaN over NaN is one.
void tst_BlendSpace2DNode::valueChangesByEitherCoordinate_data()
{
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("to");
    QTest::addColumn<bool>("changes");

    QTest::newRow("x within tolerance") << QPointF(1, 2) << QPointF(1 + 1e-15, 2) << false;
    QTest::newRow("y only") << QPointF(1, 2) << QPointF(1, 2.5) << true;
    QTest::newRow("equal infinities") << QPointF(Infinity, 0) << QPointF(Infinity, 0) << false;
    QTest::newRow("infinity to its opposite")
        << QPointF(0, Infinity) << QPointF(0, -Infinity) << true;
    QTest::newRow("NaN to NaN") << QPointF(NaN, 0) << QPointF(NaN, 0) << true;
}

void tst_BlendSpace2DNode::valueChangesByEitherCoordinate()
{
    QFETCH(QPointF, from);
    QFETCH(QPointF, to);
    QFETCH(bool, changes);
    m_space->setValue(from);
    QSignalSpy spy(m_space, &QBlendSpace2DNode::valueChanged);
    m_space->setValue(to);
    QCOMPARE(spy.count(), changes ? 1 : 0);
}

void tst_BlendSpace2DNode::frameDataIsTheChainOfBlends_data()
{
    QTest::addColumn<Points>("positions");
    QTest::addColumn<QPointF>("value");

    QTest::newRow("inside") << diamond << QPointF(0.2, 0.3);
    // The shares are down 0.6, right 0.3 and middle 0.1, at the indices 1, 2 and 3. The chain
    // follows the indices, not the places or the size of the shares.
    QTest::newRow("inside, list order not the places'")
        << Points { { 0, 1 }, { 0, -1 }, { 1, 0 }, { 0, 0 }, { -1, 0 } } << QPointF(0.3, -0.6);
    QTest::newRow("on an edge") << diamond << QPointF(0, 0.7);
    QTest::newRow("on a point") << diamond << QPointF(-1, 0);
    // (-4, 2) is nearest to the left corner, so the mix is a single source and no blend is needed.
    QTest::newRow("outside") << diamond << QPointF(-4, 2);
}

void tst_BlendSpace2DNode::frameDataIsTheChainOfBlends()
{
    QFETCH(Points, positions);
    QFETCH(QPointF, value);
    startLeavesApart();
    m_space->setPositions(positions);
    m_space->setValue(value);
    const Weights weights = m_space->weights();
    // At most the three corners of one triangle have a share, so the fixture's two blend nodes are
    // enough to rebuild the mix.
    QList<int> mixed;
    for (int index = 0; index < weights.size(); ++index) {
        if (weights.at(index) > 0)
            mixed.append(index);
    }
    QVERIFY(!mixed.isEmpty());
    FrameData expected = leaf(mixed.at(0))->frameData();
    auto *firstTwo = child<QBlendAnimationNode>("firstTwo");
    auto *allThree = child<QBlendAnimationNode>("allThree");
    // The weight already in the chain. At (0.2, 0.3) the weights are 0.5, 0.2 and 0.3: the first
    // blend runs at 0.2 / 0.7, the second at 0.3 / 1, and the first leaf keeps 0.5 / 0.7 * 0.7 =
    // 0.5.
    qreal shares = weights.at(mixed.at(0));
    for (qsizetype k = 1; k < mixed.size(); ++k) {
        shares += weights.at(mixed.at(k));
        QBlendAnimationNode *blend = k == 1 ? firstTwo : allThree;
        if (k == 1)
            firstTwo->setSource1(leaf(mixed.at(0)));
        blend->setSource2(leaf(mixed.at(k)));
        // A blend node ignores a weight within tolerance of the one it holds, which could leave
        // the last bits different. 42 is far from any share, so the write after it is taken
        // exactly.
        blend->setWeight(42);
        blend->setWeight(weights.at(mixed.at(k)) / shares);
        expected = blend->frameData();
    }
    QString failure;
    QVERIFY2(sameBits(m_space->frameData(), expected, &failure), qPrintable(failure));
    QVERIFY2(sameBits(child<QBlendAnimationNode>("above")->frameData(), expected, &failure),
             qPrintable(failure));
}

// The value lies between middle, right and up. Left and down have no share, so their changes must
// not reach the nodes above; one change of the leaf up gives one signal.
void tst_BlendSpace2DNode::sourcesOutsideTheMixAreNotRead()
{
    m_space->setValue({ 0.25, 0.25 });
    QSignalSpy spy(m_space, &QBlendTreeNode::frameDataChanged);
    leaf(3)->setCurrentFrame(40);
    leaf(4)->setCurrentFrame(40);
    QCOMPARE(spy.count(), 0);
    leaf(2)->setCurrentFrame(40);
    QCOMPARE(spy.count(), 1);
}

void tst_BlendSpace2DNode::refusedNullAndDestroyedSources()
{
    const QList<QBlendTreeNode *> before = m_space->sourceList();
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("refusing sources\\[1\\]: the tree "
                                            "would contain a cycle"));
    // above has the space among its inputs, so taking it as a source would close a ring. The list
    // is refused as a whole: leaf(0), acceptable by itself, is not taken either.
    QVERIFY(!m_space->setSourceList({ leaf(0), child<QBlendAnimationNode>("above") }));
    QCOMPARE(m_space->sourceList(), before);

    // Without the source on the right, a value there is outside the hull, nearest the middle.
    m_space->setSourceList({ leaf(0), nullptr, leaf(2), leaf(3), leaf(4) });
    m_space->setValue({ 1, 0 });
    QCOMPARE(m_space->weights(), (Weights { 1, 0, 0, 0, 0 }));

    m_space->setValue({ 0, 0.5 });
    QCOMPARE(m_space->weights(), (Weights { 0.5, 0, 0.5, 0, 0 }));
    // A deleted source leaves a null at its index and the list keeps its length, so the other
    // sources stay with their positions. The point up is gone with it, and (0, 0.5) falls back to
    // the middle.
    delete leaf(2);
    QCOMPARE(m_space->sourceList().at(2), nullptr);
    QCOMPARE(m_space->weights(), (Weights { 1, 0, 0, 0, 0 }));

    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("5 sources and 3 positions: the last 2 sources are "
                                            "ignored"));
    // Of the first three sources two are null by now, which leaves the middle as the one usable
    // point. weights() still has an entry for each of the five sources, with 0 for the ignored
    // ones.
    m_space->setPositions({ { 0, 0 }, { 1, 0 }, { 0, 1 } });
    QCoreApplication::processEvents();
    QCOMPARE(m_space->weights(), (Weights { 1, 0, 0, 0, 0 }));
}

// Points on one circle can be split into triangles in several equally good ways. The choice must
// depend on the places alone, or reordering the list would change the weights.
void tst_BlendSpace2DNode::cocircularSplitFollowsThePlaces_data()
{
    QTest::addColumn<Points>("positions");

    // Twelve points on a circle of radius 5, and the grid of four squares, each in two orders.
    const Points circle { { 5, 0 },  { 4, 3 },   { 3, 4 },   { 0, 5 },  { -3, 4 }, { -4, 3 },
                          { -5, 0 }, { -4, -3 }, { -3, -4 }, { 0, -5 }, { 3, -4 }, { 4, -3 } };
    Points shuffled;
    for (int i = 0; i < 12; ++i)
        shuffled.append(circle.at((i * 5) % 12));
    QTest::newRow("circle") << circle;
    QTest::newRow("circle, shuffled") << shuffled;
    Points grid;
    for (int y = -2; y <= 2; y += 2) {
        for (int x = -2; x <= 2; x += 2)
            grid.append(QPointF(x, y));
    }
    QTest::newRow("grid") << grid;
    QTest::newRow("grid, reversed") << Points(grid.crbegin(), grid.crend());
}

// The points on one circle fan out from the least of them, by x, then y.
void tst_BlendSpace2DNode::cocircularSplitFollowsThePlaces()
{
    QFETCH(Points, positions);
    m_space->setSourceList(leaves(int(positions.size())));
    m_space->setPositions(positions);
    const QStringList triangles = trianglePlaces();
    if (positions.size() == 12) {
        // Ten triangles that all hold (-5, 0) are the one fan from it.
        QCOMPARE(triangles.size(), 10);
        for (const QString &corners : triangles)
            QVERIFY2(corners.startsWith(QLatin1String("(-5, 0) ")), qPrintable(corners));
        return;
    }
    QStringList expected;
    // (x, y) is the least corner of its square, so the cut runs from there to (x + 2, y + 2). Four
    // squares give eight triangles.
    for (int y = -2; y < 2; y += 2) {
        for (int x = -2; x < 2; x += 2) {
            expected.append(triangle({ QPointF(x, y), QPointF(x, y + 2), QPointF(x + 2, y + 2) }));
            expected.append(triangle({ QPointF(x, y), QPointF(x + 2, y), QPointF(x + 2, y + 2) }));
        }
    }
    expected.sort();
    QCOMPARE(triangles, expected);
}

// A value moving in small steps, through triangles, across their edges and corners and
// around the outside of the hull: no weight moves further than the value. The grid's
// triangles are at least 2 high, and its hull's edges 2 long.
void tst_BlendSpace2DNode::weightsMoveContinuouslyAcrossBorders()
{
    Points grid;
    for (int y = -2; y <= 2; y += 2) {
        for (int x = -2; x <= 2; x += 2)
            grid.append(QPointF(x, y));
    }
    m_space->setSourceList(leaves(9));
    m_space->setPositions(grid);
    const qreal step = 1e-3;
    const auto place = [](int index) {
        // The path is a figure of eight. x runs from -2.2 to 2.8 and so leaves the hull on both
        // sides; 16000 steps of 0.0004 make 6.4 radians, just over one full turn.
        const qreal angle = index * 1e-3 / 2.5;
        return QPointF(0.3 + 2.5 * std::cos(angle), 0.1 + 2.5 * std::sin(angle) * std::cos(angle));
    };
    m_space->setValue(place(0));
    Weights previous = m_space->weights();
    qreal largest = 0;
    for (int index = 1; index < 16000; ++index) {
        const QPointF value = place(index);
        // The speed varies along the path, so the bound is measured for each step.
        const qreal moved
            = std::hypot(value.x() - place(index - 1).x(), value.y() - place(index - 1).y());
        m_space->setValue(value);
        const Weights weights = m_space->weights();
        QVERIFY(qAbs(sum(weights) - 1) <= 1e-12);
        for (qsizetype i = 0; i < weights.size(); ++i) {
            const qreal jump = qAbs(weights.at(i) - previous.at(i));
            QVERIFY2(jump <= moved + 1e-12,
                     qPrintable(QStringLiteral("weight %1 jumps by %2 at (%3, %4)")
                                    .arg(i)
                                    .arg(jump)
                                    .arg(value.x())
                                    .arg(value.y())));
            largest = qMax(largest, jump);
        }
        previous = weights;
    }
    // Keeps the test from passing on weights that hardly move: at least one step has to change a
    // weight by more than 0.00025.
    QVERIFY(largest > step / 4);
}

void tst_BlendSpace2DNode::phaseCyclesInTheMixedLength()
{
    // Half walk (1000 ms), a quarter run (600 ms) and a quarter trot (2000 ms): 1150 ms.
    m_space->setValue({ 0.25, 0.25 });
    m_space->setSynchronizing(true);
    run();
    for (int tick = 1; tick <= 100; ++tick) {
        m_driver.step();
        // Tick 100 is at 1600 ms, and 1600 / 1150 leaves a phase of about 0.391.
        const qreal expected = std::fmod(tick * Step / 1150.0, 1.0);
        // Next to the wrap one phase may be just under 1 and the other just over 0. A difference
        // of almost 1 is then the same place in the cycle.
        QVERIFY(qAbs(m_space->phase() - expected) < 1e-9
                || qAbs(m_space->phase() - expected) > 1 - 1e-9);
    }
    const qreal phase = m_space->phase();
    QCOMPARE(leaf(0)->currentFrame(), 100 * phase);
    QCOMPARE(leaf(1)->currentFrame(), 100 * phase);
    // This leaf runs over 50 frames from 10, the two above over 100 from 0. They share the phase,
    // not the frame.
    QCOMPARE(leaf(2)->currentFrame(), 10 + phase * 50);
    // The leaf on the left has no share at this value and is not driven along.
    QCOMPARE(leaf(3)->currentFrame(), -1.0);
}

void tst_BlendSpace2DNode::switchingOnTakesTheLeadingLeafsPhase_data()
{
    QTest::addColumn<QPointF>("value");
    QTest::addColumn<qreal>("phase");

    // The middle has a share of 0.55 and stands at frame 10 of 100, hence 0.1.
    QTest::newRow("the largest share") << QPointF(0.25, 0.2) << 0.1;
    // The point up (index 2) comes first by place, the one on the right in the list.
    QTest::newRow("of equal shares, the first in the list") << QPointF(0.5, 0.5) << 0.3;
    QTest::newRow("of equal shares, the middle") << QPointF(-0.5, 0) << 0.1;
}

// The leaf on the right starts at frame 30, phase 0.3, and the one up at frame 50, phase (50 - 10)
// / 50 = 0.8. As the phases differ, the result shows which leaf led.
void tst_BlendSpace2DNode::switchingOnTakesTheLeadingLeafsPhase()
{
    QFETCH(QPointF, value);
    QFETCH(qreal, phase);
    startLeavesApart();
    m_space->setValue(value);
    m_space->setSynchronizing(true);
    QCOMPARE(m_space->phase(), phase);
}

void tst_BlendSpace2DNode::listEditsWhileRunning()
{
    m_space->setValue({ 0.25, 0.25 });
    m_space->setSynchronizing(true);
    run();
    for (int tick = 0; tick < 5; ++tick)
        m_driver.step();
    // Has to hold after an edit without waiting for the next step.
    const auto consistent = [this] {
        const Weights weights = m_space->weights();
        return weights.size() == m_space->sourceList().size() && qAbs(sum(weights) - 1) <= 1e-12;
    };

    // The value now lies between the middle, left and down: those two join at the phase.
    m_space->setPositions({ { 0, 0 }, { -1, 0 }, { 0, -1 }, { 1, 0 }, { 0, 1 } });
    QVERIFY(consistent());
    QCOMPARE(m_space->weights().at(3), 0.25);
    // No step has run since the edit, so it is the edit itself that puts the joining leaf at the
    // current phase.
    QCOMPARE(leaf(3)->currentFrame(), 100 * m_space->phase());

    // This leaf has a share of a quarter at this moment, so it is deleted out of a running mix.
    QPointer<QTimelineAnimationNode> removed = leaf(4);
    delete removed.data();
    QVERIFY(consistent());
    QCOMPARE(m_space->sourceList().at(4), nullptr);

    // Assigns the list from a script. A script that throws returns an error object, so
    // isUndefined() also checks that the assignment raised nothing.
    QVERIFY(m_engine->evaluate(QStringLiteral("(function(space, a, b) { space.sources = [a, b] })"))
                .call({ m_engine->newQObject(m_space), m_engine->newQObject(leaf(0)),
                        m_engine->newQObject(leaf(3)) })
                .isUndefined());
    // The warning comes when events are processed, not with the assignment, so the positions could
    // still be set to match before it is due.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("2 sources and 5 positions"));
    QCoreApplication::processEvents();
    QVERIFY(consistent());
    // Two points on a line: the left one and the middle, half and half.
    m_space->setValue({ -0.5, 0.25 });
    // (-0.5, 0.25) falls on (-0.5, 0), halfway between the two points.
    QCOMPARE(m_space->weights(), (Weights { 0.5, 0.5 }));
    const qreal phase = m_space->phase();
    m_driver.step();
    // The space is still running after all the edits: a step moves the phase, and leaf(3), now
    // second in the list, follows it.
    QVERIFY(m_space->phase() != phase);
    QCOMPARE(leaf(3)->currentFrame(), 100 * m_space->phase());
}

QTEST_MAIN(tst_BlendSpace2DNode)

#include "tst_blendspace2dnode.moc"
