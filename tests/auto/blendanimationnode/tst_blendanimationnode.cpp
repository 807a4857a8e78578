// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "testtables.h"

#include <qblendanimationnode.h>

#include <QtCore/qthread.h>
#include <QtGui/qcolor.h>
#include <QtTest/qsignalspy.h>
#include <QtTest/qtest.h>

#include <memory>
#include <vector>

// Checks how QBlendAnimationNode mixes the property tables of two inputs by a weight, and when it
// announces a change. Small trees are built from nodes and leaves; a leaf publishes a table, the
// change climbs through the connected nodes, and the result is read back as names and values.
// Signal spies count the recomputations, so a surplus change fails a test as much as a missing
// one. Refusals and loops are announced as warnings, which a test has to expect before the call
// that causes them. A test with a _data() partner runs once for each of its rows.
class tst_BlendAnimationNode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initialState();
    void weightWithinToleranceDoesNothing();
    void weightChangeRecomputesBeforeOtherReceivers();
    void merge_data();
    void merge();
    void limitsShareTheInputTable();
    void sameSourceAgainDoesNothing();
    void replacedSourceNoLongerFeeds();
    void destroyedSourceKeepsTable();
    void diamondRecomputesTopTwice();
    void sameNodeAsBothInputs();
    void nanWeightIsAlwaysAChange();
    void unblendableValueGivesWayAboveIt();
    void largeTablesInAnyLayout_data();
    void largeTablesInAnyLayout();
    void copyKeepsItsMix();
    void cyclesAreRefused_data();
    void cyclesAreRefused();
    void nonFiniteWeights_data();
    void nonFiniteWeights();
    void deepChain_data();
    void deepChain();
    void inputFromAnotherThreadIsRefused();
    void feedbackThroughTheOutputSettles();
    void writeOrderFollowsTheInputs_data();
    void writeOrderFollowsTheInputs();

private:
    // The member hides the free function of the same name, so the :: is needed to reach the one
    // that takes a target. Tables made here are keyed on one object, so "p" from one leaf is the
    // same property as "p" from another, and the node can pair them.
    FrameData toFrameData(const Table &table) { return ::toFrameData(&m_target, table); }

    // Lives as long as the test object and so outlives the nodes of each test function.
    // deepChain() switches an output on for these properties and reads the written values back
    // from here.
    TableTarget m_target;
};

// An unconnected node already has a defined weight, halfway between its inputs, and an empty
// table.
void tst_BlendAnimationNode::initialState()
{
    QBlendAnimationNode node;
    QCOMPARE(node.source1(), nullptr);
    QCOMPARE(node.source2(), nullptr);
    QCOMPARE(node.weight(), 0.5);
    QVERIFY(node.frameData().isEmpty());
}

// 0.5 + 1e-13 is a different double from 0.5, so a plain inequality would count it as a change.
// The node must neither signal nor recompute for so small a step.
void tst_BlendAnimationNode::weightWithinToleranceDoesNothing()
{
    QBlendAnimationNode node;
    QSignalSpy frameDataSpy(&node, &QBlendTreeNode::frameDataChanged);
    QSignalSpy weightSpy(&node, &QBlendAnimationNode::weightChanged);
    node.setWeight(0.5);
    node.setWeight(0.5 + 1e-13);
    QCOMPARE(frameDataSpy.count(), 0);
    QCOMPARE(weightSpy.count(), 0);
    QCOMPARE(node.weight(), 0.5);
}

// Both signals write to one log, which makes their order visible. A receiver of weightChanged may
// read frameData() and has to find it computed with the new weight. The node has no inputs here: a
// new weight announces frame data even when the table stays empty.
void tst_BlendAnimationNode::weightChangeRecomputesBeforeOtherReceivers()
{
    QBlendAnimationNode node;
    QStringList log;
    logSignal(log, &node, &QBlendTreeNode::frameDataChanged, "frameData");
    logSignal(log, &node, &QBlendAnimationNode::weightChanged, "weight");

    node.setWeight(0.7);

    QCOMPARE(log, (QStringList { "frameData", "weight" }));
    QVERIFY(node.frameData().isEmpty());
}

void tst_BlendAnimationNode::merge_data()
{
    QTest::addColumn<qreal>("weight");
    QTest::addColumn<Table>("first");
    QTest::addColumn<Table>("second");
    // Separates a missing second input from a connected one whose table is empty.
    QTest::addColumn<bool>("secondIsNull");
    QTest::addColumn<Table>("expected");

    const Table a { { "p", 0.0 }, { "q", 10.0 } };
    const Table b { { "p", 1.0 }, { "r", 20.0 } };
    // At or beyond a limit one table is taken whole, so a property that the other table alone
    // holds is absent: at 0 there is no "r", at 1 no "q".
    QTest::newRow("0 is the first table") << 0.0 << a << b << false << a;
    QTest::newRow("-0 is the first table") << -0.0 << a << b << false << a;
    QTest::newRow("negative is the first table") << -3.0 << a << b << false << a;
    QTest::newRow("1 is the second table") << 1.0 << a << b << false << b;
    QTest::newRow("above 1 is the second table") << 7.0 << a << b << false << b;
    QTest::newRow("1 with a null second input is empty") << 1.0 << a << Table() << true << Table();
    QTest::newRow("in between with a null second input keeps the first")
            << 0.5 << a << Table() << true << a;
    // "p" goes from 0.0 to 1.0 at weight 0.9. The expected number is 0.9 rounded to a float and
    // widened again, so the weight passes through single precision on its way into the blend.
    QTest::newRow("in between blends and keeps one-sided properties")
            << 0.9 << a << b << false
            << Table { { "p", 0.8999999761581421 }, { "q", 10.0 }, { "r", 20.0 } };
    // A null value counts as no value, not as zero: the result is 4.0 and not 0.3 * 4.0 = 1.2.
    QTest::newRow("a null first value takes the second")
            << 0.3 << Table { { "p", QVariant() } } << Table { { "p", 4.0 } } << false
            << Table { { "p", 4.0 } };
    QTest::newRow("a null second value keeps the first")
            << 0.3 << Table { { "p", 4.0 } } << Table { { "p", QVariant() } } << false
            << Table { { "p", 4.0 } };
    // The key survives although neither side has a value for it.
    QTest::newRow("both null stays a null entry")
            << 0.3 << Table { { "p", QVariant() } } << Table { { "p", QVariant() } } << false
            << Table { { "p", QVariant() } };
    // Strings cannot be blended. The property keeps its key with an invalid value instead of
    // taking either string; unblendableValueGivesWayAboveIt() shows what a node above makes of
    // that.
    QTest::newRow("an unblendable type gives an invalid entry")
            << 0.3 << Table { { "p", QStringLiteral("a") } }
            << Table { { "p", QStringLiteral("b") } } << false << Table { { "p", QVariant() } };
}

// Weight, connections and second table are in place before the spy starts. Publishing the first
// table is then a single change and must give a single signal.
void tst_BlendAnimationNode::merge()
{
    QFETCH(qreal, weight);
    QFETCH(Table, first);
    QFETCH(Table, second);
    QFETCH(bool, secondIsNull);
    QFETCH(Table, expected);

    TestLeaf leaf1;
    TestLeaf leaf2;
    QBlendAnimationNode node;
    node.setWeight(weight);
    node.setSource1(&leaf1);
    if (!secondIsNull)
        node.setSource2(&leaf2);
    leaf2.publish(toFrameData(second));
    QSignalSpy spy(&node, &QBlendTreeNode::frameDataChanged);

    leaf1.publish(toFrameData(first));

    QCOMPARE(spy.count(), 1);
    const Table result = toTable(node.frameData());
    QVERIFY2(sameTables(result, expected), qPrintable(QDebug::toString(result)));
}

// At the limits the node hands on the input's table by implicit sharing instead of building a new
// one. Comparing contents would not show the difference, hence isSharedWith().
void tst_BlendAnimationNode::limitsShareTheInputTable()
{
    TestLeaf leaf1;
    TestLeaf leaf2;
    QBlendAnimationNode node;
    node.setSource1(&leaf1);
    node.setSource2(&leaf2);
    leaf1.publish(toFrameData({ { "p", 1.0 } }));
    leaf2.publish(toFrameData({ { "q", 2.0 } }));

    node.setWeight(0);
    QVERIFY(node.frameData().isSharedWith(leaf1.frameData()));
    node.setWeight(1);
    QVERIFY(node.frameData().isSharedWith(leaf2.frameData()));
}

// Setting the present input again must not connect it a second time. A doubled connection would
// show in the number of frameDataChanged signals for one publish, so that is counted besides
// source1Changed.
void tst_BlendAnimationNode::sameSourceAgainDoesNothing()
{
    TestLeaf leaf;
    QBlendAnimationNode node;
    node.setSource1(&leaf);
    QSignalSpy spy(&node, &QBlendAnimationNode::source1Changed);
    QSignalSpy frameDataSpy(&node, &QBlendTreeNode::frameDataChanged);

    node.setSource1(&leaf);
    QCOMPARE(spy.count(), 0);
    leaf.publish(FrameData());
    QCOMPARE(frameDataSpy.count(), 1); // still fed exactly once
}

void tst_BlendAnimationNode::replacedSourceNoLongerFeeds()
{
    TestLeaf oldLeaf;
    TestLeaf newLeaf;
    QBlendAnimationNode node;
    // At weight 0 the node shows its first input alone, so the table tells directly which leaf was
    // read last.
    node.setWeight(0);
    node.setSource1(&oldLeaf);
    oldLeaf.publish(toFrameData({ { "p", 1.0 } }));
    QSignalSpy sourceSpy(&node, &QBlendAnimationNode::source1Changed);
    QSignalSpy frameDataSpy(&node, &QBlendTreeNode::frameDataChanged);

    node.setSource1(&newLeaf);
    QCOMPARE(sourceSpy.count(), 1);
    QCOMPARE(frameDataSpy.count(), 0);
    QCOMPARE(toTable(node.frameData()), (Table { { "p", 1.0 } })); // kept until the next change

    // Were the old leaf still connected, this publish would raise the count.
    oldLeaf.publish(toFrameData({ { "p", 2.0 } }));
    QCOMPARE(frameDataSpy.count(), 0);
    newLeaf.publish(toFrameData({ { "q", 3.0 } }));
    QCOMPARE(frameDataSpy.count(), 1);
    QCOMPARE(toTable(node.frameData()), (Table { { "q", 3.0 } }));
}

// An input destroyed from outside is cleared from the node: source2() turns null with one
// source2Changed, and no dangling pointer is left. The table stays as it was without a
// frameDataChanged, just as when an input is replaced.
void tst_BlendAnimationNode::destroyedSourceKeepsTable()
{
    auto leaf = std::make_unique<TestLeaf>();
    QBlendAnimationNode node;
    node.setSource2(leaf.get());
    leaf->publish(toFrameData({ { "p", 1.0 } }));
    QSignalSpy sourceSpy(&node, &QBlendAnimationNode::source2Changed);
    QSignalSpy frameDataSpy(&node, &QBlendTreeNode::frameDataChanged);

    leaf.reset();

    QCOMPARE(node.source2(), nullptr);
    QCOMPARE(sourceSpy.count(), 1);
    QCOMPARE(frameDataSpy.count(), 0);
    QCOMPARE(toTable(node.frameData()), (Table { { "p", 1.0 } }));
}

// The top combines the new table of the branch connected first with the old one of the other,
// then both new tables.
void tst_BlendAnimationNode::diamondRecomputesTopTwice()
{
    TestLeaf leaf;
    QBlendAnimationNode left;
    QBlendAnimationNode right;
    QBlendAnimationNode top;
    // At weight 0 left and right merely hand on the leaf's table, so the numbers seen at the top
    // come from its own weight of 0.5.
    left.setWeight(0);
    right.setWeight(0);
    left.setSource1(&leaf);
    right.setSource1(&leaf);
    top.setSource1(&left);
    top.setSource2(&right);
    leaf.publish(toFrameData({ { "p", 0.0 } }));
    QList<Table> seen;
    // The table has to be read inside the slot: once publish() has returned, the first of the two
    // results is gone.
    connect(&top, &QBlendTreeNode::frameDataChanged, this,
            [&] { seen.append(toTable(top.frameData())); });

    leaf.publish(toFrameData({ { "p", 4.0 } }));

    QCOMPARE(seen.size(), 2);
    // left already passes 4.0 while right still holds 0.0, and halfway between them is 2.0.
    QCOMPARE(seen.at(0), (Table { { "p", 2.0 } }));
    QCOMPARE(seen.at(1), (Table { { "p", 4.0 } }));
}

// One leaf on both inputs reaches the node through two connections, hence two signals for one
// publish. Opaque white mixed with itself comes out as 254 in all four channels, alpha included:
// equal values go through the same arithmetic as different ones, and its rounding shows.
void tst_BlendAnimationNode::sameNodeAsBothInputs()
{
    TestLeaf leaf;
    QBlendAnimationNode node;
    node.setWeight(1.0 / 3);
    node.setSource1(&leaf);
    node.setSource2(&leaf);
    QSignalSpy spy(&node, &QBlendTreeNode::frameDataChanged);

    leaf.publish(toFrameData({ { "p", QColor(255, 255, 255) } }));

    QCOMPARE(spy.count(), 2);
    QCOMPARE(toTable(node.frameData()).value("p").value<QColor>(), QColor(254, 254, 254, 254));
}

// NaN equals nothing, itself included, so writing it twice makes two changes. Both inputs are the
// same leaf, and an ordinary weight would give 1.0; the NaN in the result therefore comes from the
// weight.
void tst_BlendAnimationNode::nanWeightIsAlwaysAChange()
{
    TestLeaf leaf;
    QBlendAnimationNode node;
    node.setSource1(&leaf);
    node.setSource2(&leaf);
    leaf.publish(toFrameData({ { "p", 1.0 } }));
    QSignalSpy weightSpy(&node, &QBlendAnimationNode::weightChanged);

    node.setWeight(qQNaN());
    node.setWeight(qQNaN());

    QCOMPARE(weightSpy.count(), 2);
    QVERIFY(qIsNaN(toTable(node.frameData()).value("p").toDouble()));
}

// lower cannot blend the strings and yields an invalid entry. upper treats that entry like a null
// one and takes 5.0 from its other input, undiluted by its weight of 0.5.
void tst_BlendAnimationNode::unblendableValueGivesWayAboveIt()
{
    TestLeaf strings;
    TestLeaf numbers;
    QBlendAnimationNode lower;
    QBlendAnimationNode upper;
    lower.setSource1(&strings);
    lower.setSource2(&strings);
    upper.setSource1(&lower);
    upper.setSource2(&numbers);
    numbers.publish(toFrameData({ { "p", 5.0 } }));

    strings.publish(toFrameData({ { "p", QStringLiteral("text") } }));

    QVERIFY(!toTable(lower.frameData()).value("p").isValid());
    QCOMPARE(toTable(upper.frameData()), (Table { { "p", 5.0 } }));
}

void tst_BlendAnimationNode::largeTablesInAnyLayout_data()
{
    QTest::addColumn<bool>("reversed");
    QTest::addColumn<int>("onlyFirst");
    QTest::addColumn<int>("onlySecond");

    QTest::newRow("same properties, same order") << false << 0 << 0;
    QTest::newRow("same properties, reversed order") << true << 0 << 0;
    // Keys 0 to 6 are in the first table alone and 289 to 299 in the second alone, which leaves
    // 282 shared ones.
    QTest::newRow("some properties in one input only") << true << 7 << 11;
}

// Inputs of many properties, inserted in either order, with and without one-sided properties,
// over several frames: the mix is what the rules say, property by property.
void tst_BlendAnimationNode::largeTablesInAnyLayout()
{
    QFETCH(bool, reversed);
    QFETCH(int, onlyFirst);
    QFETCH(int, onlySecond);

    constexpr int count = 300;
    std::vector<std::unique_ptr<QObject>> targets;
    for (int i = 0; i < count; ++i)
        targets.push_back(std::make_unique<QObject>());
    // The objectName of separate objects gives 300 distinct properties without declaring one.
    // targets owns the objects and has to outlive the tables that refer to them.
    const auto key = [&](int i) { return QQmlProperty(targets[i].get(), "objectName"); };
    const auto table = [&](int frame, bool first) {
        FrameData frameData;
        for (int n = 0; n < count; ++n) {
            // reversed turns round the second table alone; the first is inserted from 0 upwards in
            // all rows.
            const int i = first || !reversed ? n : count - 1 - n;
            if ((first && i >= count - onlySecond) || (!first && i < onlyFirst))
                continue;
            frameData.insert(key(i), double(first ? i + frame : 2 * i + frame));
        }
        return frameData;
    };

    TestLeaf leaf1;
    TestLeaf leaf2;
    QBlendAnimationNode node;
    node.setSource1(&leaf1);
    node.setSource2(&leaf2);
    // The keys stay the same from frame to frame while the values move, so a value left over from
    // an earlier frame would be noticed.
    for (int frame = 0; frame < 3; ++frame) {
        leaf1.publish(table(frame, true));
        leaf2.publish(table(frame, false));
        QCOMPARE(node.frameData().size(), count);
        for (int i = 0; i < count; ++i) {
            // For i = 10 in frame 1 the tables hold 11 and 21, and the mix at weight 0.5 is 16. A
            // one-sided key keeps its value: with onlyFirst at 7, i = 3 gives 4.
            const double expected = i < onlyFirst ? i + frame
                    : i >= count - onlySecond     ? 2 * i + frame
                                                  : (i + frame + 2 * i + frame) / 2.0;
            QCOMPARE(node.frameData().value(key(i)).toDouble(), expected);
        }
    }
}

// A reader may keep a table while the node moves on. The first mix is the mean of 0 and 2 for "p"
// and of 0 and 4 for "q"; computing the next one must not write into the copy held in before.
void tst_BlendAnimationNode::copyKeepsItsMix()
{
    TestLeaf leaf1;
    TestLeaf leaf2;
    QBlendAnimationNode node;
    node.setSource1(&leaf1);
    node.setSource2(&leaf2);
    leaf1.publish(toFrameData({ { "p", 0.0 }, { "q", 0.0 } }));
    leaf2.publish(toFrameData({ { "p", 2.0 }, { "q", 4.0 } }));
    const FrameData before = node.frameData();

    leaf2.publish(toFrameData({ { "p", 6.0 }, { "q", 8.0 } }));

    QCOMPARE(toTable(before), (Table { { "p", 1.0 }, { "q", 2.0 } }));
    QCOMPARE(toTable(node.frameData()), (Table { { "p", 3.0 }, { "q", 4.0 } }));
}

void tst_BlendAnimationNode::cyclesAreRefused_data()
{
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("asSecond");

    // Depth 0 offers the node to itself. Depth 3 builds four nodes and offers the top one to the
    // bottom one.
    QTest::newRow("itself as source1") << 0 << false;
    QTest::newRow("itself as source2") << 0 << true;
    QTest::newRow("through one node") << 1 << false;
    QTest::newRow("through three nodes, as source2") << 3 << true;
}

// Chain: nodes[0] <- nodes[1] <- ... <- nodes[depth]; then nodes[depth] is offered to nodes[0].
void tst_BlendAnimationNode::cyclesAreRefused()
{
    QFETCH(int, depth);
    QFETCH(bool, asSecond);

    TestLeaf leaf;
    std::vector<std::unique_ptr<QBlendAnimationNode>> nodes;
    for (int i = 0; i <= depth; ++i) {
        nodes.push_back(std::make_unique<QBlendAnimationNode>());
        nodes.back()->setSource2(i == 0 ? static_cast<QBlendTreeNode *>(&leaf) : nodes[i - 1].get());
    }
    QBlendAnimationNode *bottom = nodes.front().get();
    QSignalSpy spy(bottom, asSecond ? &QBlendAnimationNode::source2Changed
                                    : &QBlendAnimationNode::source1Changed);
    // ignoreMessage() also makes the warning mandatory: the test fails if it does not come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refusing source[12]: .* cycle"));

    if (asSecond)
        bottom->setSource2(nodes.back().get());
    else
        bottom->setSource1(nodes.back().get());

    QCOMPARE(spy.count(), 0);
    // The chain is linked through source2, so a refused source2 must leave the leaf in place,
    // while a refused source1 leaves the null that was there.
    QCOMPARE(asSecond ? bottom->source2() : bottom->source1(), asSecond ? &leaf : nullptr);
    // The refusal must not harm the chain that exists: a publish still climbs to the top, and does
    // so once.
    QSignalSpy top(nodes.back().get(), &QBlendTreeNode::frameDataChanged);
    leaf.publish(toFrameData({ { "p", 1.0 } }));
    QCOMPARE(top.count(), 1);
    QCOMPARE(toTable(nodes.back()->frameData()), (Table { { "p", 1.0 } }));
}

// The difference of two equal infinities is NaN, so a comparison built on differences cannot
// settle these cases. Equal infinities are no change, opposite ones are.
void tst_BlendAnimationNode::nonFiniteWeights_data()
{
    QTest::addColumn<qreal>("stored");
    QTest::addColumn<qreal>("written");
    QTest::addColumn<bool>("changes");

    const qreal infinity = qInf();
    QTest::newRow("infinity to minus infinity") << infinity << -infinity << true;
    QTest::newRow("minus infinity to infinity") << -infinity << infinity << true;
    QTest::newRow("infinity again") << infinity << infinity << false;
    QTest::newRow("minus infinity again") << -infinity << -infinity << false;
    QTest::newRow("infinity to the largest finite") << infinity << 1.7e308 << true;
    QTest::newRow("finite to infinity") << 0.5 << infinity << true;
}

void tst_BlendAnimationNode::nonFiniteWeights()
{
    QFETCH(qreal, stored);
    QFETCH(qreal, written);
    QFETCH(bool, changes);

    TestLeaf first;
    TestLeaf second;
    QBlendAnimationNode node;
    node.setSource1(&first);
    node.setSource2(&second);
    first.publish(toFrameData({ { "p", 1.0 } }));
    second.publish(toFrameData({ { "p", 2.0 } }));
    node.setWeight(stored);
    QSignalSpy weightSpy(&node, &QBlendAnimationNode::weightChanged);
    QSignalSpy frameDataSpy(&node, &QBlendTreeNode::frameDataChanged);

    node.setWeight(written);

    QCOMPARE(weightSpy.count(), changes ? 1 : 0);
    QCOMPARE(frameDataSpy.count(), changes ? 1 : 0);
    // The weight is stored as written and not clamped, even though the mix treats it as a limit.
    QCOMPARE(node.weight(), changes ? written : stored);
    // No row ends with a weight between 0 and 1, so the result is one input's value unmixed: 1.0
    // for minus infinity, 2.0 for infinity and for 1.7e308.
    QCOMPARE(toTable(node.frameData()).value("p").toDouble(), node.weight() <= 0 ? 1.0 : 2.0);
}

// Neither building nor propagating through a long chain depends on the depth beyond its length:
// the cycle check walks from both ends, and a change climbs without a stack frame per level.
void tst_BlendAnimationNode::deepChain_data()
{
    QTest::addColumn<bool>("fromTheTop");
    QTest::addColumn<qreal>("weight");

    // At 0 each node shows its input's table; in between each mixes it, when the top reads.
    QTest::newRow("built from the bottom") << false << 0.0;
    QTest::newRow("built from the top") << true << 0.0;
    QTest::newRow("mixing, built from the bottom") << false << 0.5;
}

// The chain lives in a thread of a small stack: building it, telling it of a change and reading
// its top each keep bounded stack, whatever its depth.
void tst_BlendAnimationNode::deepChain()
{
    QFETCH(bool, fromTheTop);
    QFETCH(qreal, weight);
    // On the stack of 1 MiB set below, 20000 levels leave about 52 bytes for a level, too little
    // for a recursive walk.
    const int depth = 20000;
    // The lambda gathers its results in these variables and the main thread checks them after the
    // wait. QVERIFY and QCOMPARE return from the function they stand in, which inside the thread
    // would be the lambda.
    QList<QBlendTreeNode *> refused;
    qreal first = 0;
    qreal second = 0;
    Table top;

    // The nodes are created inside the lambda so that they belong to the new thread. leaf is
    // declared before nodes and is therefore destroyed after them.
    std::unique_ptr<QThread> thread(QThread::create([&] {
        TestLeaf leaf;
        std::vector<std::unique_ptr<QBlendAnimationNode>> nodes(depth);
        for (auto &node : nodes) {
            node = std::make_unique<QBlendAnimationNode>();
            node->setWeight(weight);
        }
        // nodes[0] is the top; nodes[i] takes nodes[i + 1] as its first input.
        for (int n = 0; n < depth; ++n) {
            // From the top, nodes[0] takes nodes[1] while that one has no input yet; from the
            // bottom, nodes[19999] takes the leaf first and the chain grows upwards.
            const int i = fromTheTop ? n : depth - 1 - n;
            QBlendTreeNode *input = i == depth - 1 ? static_cast<QBlendTreeNode *>(&leaf) : nodes[i + 1].get();
            nodes[i]->setSource1(input);
            if (nodes[i]->source1() != input)
                refused.append(input);
        }
        // Offers the top to the bottom, which would close a ring 20000 nodes long. The bottom has
        // to refuse it with the warning expected below.
        nodes.back()->setSource2(nodes.front().get());
        if (nodes.back()->source2())
            refused.append(nodes.back()->source2());

        // From here on a change at the leaf also writes the top's table to m_target. The main
        // thread is blocked in wait() meanwhile and does not touch it.
        nodes.front()->setOutputEnabled(true);
        leaf.publish(toFrameData({ { "p", 1.0 } }));
        first = m_target.property("p").toDouble();
        // "q" appears in the second frame for the first time and has to reach the target as well.
        leaf.publish(toFrameData({ { "p", 2.0 }, { "q", 3.0 } }));
        second = m_target.property("q").toDouble();
        top = toTable(nodes.front()->frameData());
    }));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refusing source2: .* cycle"));
    thread->setStackSize(1024 * 1024);
    thread->start();
    QVERIFY(thread->wait());

    QCOMPARE(refused, QList<QBlendTreeNode *>());
    QCOMPARE(first, 1.0);
    QCOMPARE(second, 3.0);
    QCOMPARE(top, (Table { { "p", 2.0 }, { "q", 3.0 } }));
}

void tst_BlendAnimationNode::inputFromAnotherThreadIsRefused()
{
    QThread thread;
    thread.start();
    auto *leaf = new TestLeaf;
    leaf->moveToThread(&thread);
    QBlendAnimationNode node;
    QSignalSpy spy(&node, &QBlendAnimationNode::source1Changed);

    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("refusing source1: it lives in another thread"));
    node.setSource1(leaf);

    QCOMPARE(node.source1(), nullptr);
    QCOMPARE(spy.count(), 0);
    // The leaf is deleted in the thread it lives in. The call needs that thread's event loop, so
    // it comes before quit(), and it blocks until the deletion is done.
    QMetaObject::invokeMethod(leaf, [leaf] { delete leaf; }, Qt::BlockingQueuedConnection);
    thread.quit();
    thread.wait();
}

// Inputs that animate the node's own weight: each write of the output recomputes the node and
// writes again. The loop stops after a few levels, with one warning.
void tst_BlendAnimationNode::feedbackThroughTheOutputSettles()
{
    TestLeaf first;
    TestLeaf second;
    QBlendAnimationNode node;
    // With weight w the mix of 1.0 and 0.0 is 1 - w: a write turns 0.25 into 0.75, and the next
    // one turns it back. The loop can therefore stop at either value.
    node.setWeight(0.25);
    node.setSource1(&first);
    node.setSource2(&second);
    const QQmlProperty weight(&node, "weight");
    first.publish({ { weight, 1.0 } });
    second.publish({ { weight, 0.0 } });
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("loop detected: writing the output"));
    // The expected warning is taken by ignoreMessage(). A further one fails the test, including a
    // second report of the loop during the ten frames below.
    QTest::failOnWarning(QRegularExpression("."));

    node.setOutputEnabled(true);
    QVERIFY(node.weight() == 0.25 || node.weight() == 0.75);
    for (int frame = 0; frame < 10; ++frame) {
        first.publish({ { weight, 1.0 } });
        QVERIFY(node.weight() == 0.25 || node.weight() == 0.75);
    }
}

// The output writes what the first input orders first, then what only the second holds.
void tst_BlendAnimationNode::writeOrderFollowsTheInputs_data()
{
    QTest::addColumn<qreal>("weight");
    QTest::addColumn<QString>("expected");

    QTest::newRow("first alone") << 0.0 << "fbd";
    // f, b and d come in the first input's order, then c, a and e in the second's. The d and b of
    // the second are already written and do not come again.
    QTest::newRow("blend") << 0.5 << "fbdcae";
    QTest::newRow("second alone") << 1.0 << "cadbe";
}

void tst_BlendAnimationNode::writeOrderFollowsTheInputs()
{
    QFETCH(qreal, weight);
    QFETCH(QString, expected);

    WriteLog target;
    const auto ordered = [&target](const QString &names) { return target.entries(names); };
    OrderedLeaf first;
    OrderedLeaf second;
    QBlendAnimationNode node;
    node.setWeight(weight);
    node.setSource1(&first);
    node.setSource2(&second);
    first.publish(ordered("fbd"));
    second.publish(ordered("cadbe"));

    // The output is off until here, so the log holds the writes of this one call and none from the
    // two publishes.
    node.setOutputEnabled(true);

    QCOMPARE(target.log, expected);
}

// Supplies main(). The .moc include after it is needed because a class with Q_OBJECT is declared
// in a source file.
QTEST_MAIN(tst_BlendAnimationNode)

#include "tst_blendanimationnode.moc"
