// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "testtables.h"

#include <qadditiveanimationnode.h>
#include <qblendanimationnode.h>

#include <QtGui/qcolor.h>
#include <QtTest/qsignalspy.h>
#include <QtTest/qtest.h>

#include <memory>

// Checks the table that an additive node makes from its inputs: for a property, base + weight *
// (additive - reference). The tests wire leaves to the node, publish small tables through them and
// compare what comes out, often along with the number of frameDataChanged signals. Where signals
// are counted, the order of wiring, publishing and creating the spy is part of the test. Further
// tests cover destroyed inputs, refused cycles, a blend above the layer and the order in which
// properties are written. The tables are made for one shared target, m_target, except in the write
// order test, which has its own.
class tst_AdditiveAnimationNode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initialState();
    void layers_data();
    void layers();
    void weightAtOrBelowZeroSharesTheBase_data();
    void weightAtOrBelowZeroSharesTheBase();
    void recomputesOnEveryInputAndWeight();
    void weightRecomputesBeforeOtherReceivers();
    void withoutBaseIsEmpty();
    void sameNodeAsBaseAndReference();
    void destroyedInputKeepsTable();
    void cyclesAreRefused_data();
    void cyclesAreRefused();
    void feedsANodeAbove();
    void writeOrderFollowsTheFirstInput_data();
    void writeOrderFollowsTheFirstInput();

private:
    // Hides the free function of the same name, hence the :: in the call. It passes the same
    // target for each table, so that equal names in different tables mean the same property.
    FrameData toFrameData(const Table &table) { return ::toFrameData(&m_target, table); }

    TableTarget m_target;
};

void tst_AdditiveAnimationNode::initialState()
{
    QAdditiveAnimationNode node;
    QCOMPARE(node.base(), nullptr);
    QCOMPARE(node.additive(), nullptr);
    QCOMPARE(node.reference(), nullptr);
    QCOMPARE(node.mask(), nullptr);
    // The full change is added by default, so a layer works without its weight being set.
    QCOMPARE(node.weight(), 1.0);
    QVERIFY(node.frameData().isEmpty());
}

void tst_AdditiveAnimationNode::layers_data()
{
    QTest::addColumn<qreal>("weight");
    QTest::addColumn<Table>("base");
    QTest::addColumn<Table>("additive");
    QTest::addColumn<bool>("withReference");
    QTest::addColumn<Table>("reference");
    QTest::addColumn<Table>("expected");

    // Stands in for the reference in rows without one; layers() then leaves the reference leaf
    // unconnected.
    const Table none;
    // p is 1 + 0.5 = 1.5 and q is 2 - 1 = 1.
    QTest::newRow("without reference the values are the changes")
            << 1.0 << Table { { "p", 1.0 }, { "q", 2.0 } } << Table { { "p", 0.5 }, { "q", -1.0 } }
            << false << none << Table { { "p", 1.5 }, { "q", 1.0 } };
    // 1 + (3 - 2) = 2.
    QTest::newRow("with reference the change is the difference")
            << 1.0 << Table { { "p", 1.0 } } << Table { { "p", 3.0 } } << true
            << Table { { "p", 2.0 } } << Table { { "p", 2.0 } };
    // 1 + 1.5 * (3 - 2) = 2.5: weights above 1 are not clamped.
    QTest::newRow("a weight of 1.5 exaggerates")
            << 1.5 << Table { { "p", 1.0 } } << Table { { "p", 3.0 } } << true
            << Table { { "p", 2.0 } } << Table { { "p", 2.5 } };
    // 1 + 0.5 * 3 = 2.5.
    QTest::newRow("a weight of 0.5 halves")
            << 0.5 << Table { { "p", 1.0 } } << Table { { "p", 3.0 } } << false << none
            << Table { { "p", 2.5 } };
    // The reference is looked up per property: p is 1 + (3 - 2) = 2, while q has no reference
    // value and is 1 + 3 = 4.
    QTest::newRow("where the reference lacks a property the value is the change")
            << 1.0 << Table { { "p", 1.0 }, { "q", 1.0 } } << Table { { "p", 3.0 }, { "q", 3.0 } }
            << true << Table { { "p", 2.0 } } << Table { { "p", 2.0 }, { "q", 4.0 } };
    QTest::newRow("a property only the base holds keeps the base value")
            << 1.0 << Table { { "p", 1.0 }, { "q", 7.0 } } << Table { { "p", 1.0 } } << false
            << none << Table { { "p", 2.0 }, { "q", 7.0 } };
    // The base decides which properties come out. r has both an additive and a reference value and
    // is still dropped; p is 1 + 1 = 2.
    QTest::newRow("a property the base lacks is left out")
            << 1.0 << Table { { "p", 1.0 } } << Table { { "p", 1.0 }, { "r", 5.0 } } << true
            << Table { { "r", 1.0 } } << Table { { "p", 2.0 } };
    // A missing additive value is no change, not a zero: counted as zero, it would give 1 + (0 -
    // 9) = -8.
    QTest::newRow("a property only the reference holds changes nothing")
            << 1.0 << Table { { "p", 1.0 } } << none << true << Table { { "p", 9.0 } }
            << Table { { "p", 1.0 } };
    // Null is treated like a missing value here too; read as zero it would give 1 - 5 = -4.
    QTest::newRow("a null additive value changes nothing")
            << 1.0 << Table { { "p", 1.0 } } << Table { { "p", QVariant() } } << true
            << Table { { "p", 5.0 } } << Table { { "p", 1.0 } };
    // 1 + 2 = 3, as if the reference did not hold p.
    QTest::newRow("a null reference value counts as none")
            << 1.0 << Table { { "p", 1.0 } } << Table { { "p", 2.0 } } << true
            << Table { { "p", QVariant() } } << Table { { "p", 3.0 } };
    QTest::newRow("a null base value stays null")
            << 1.0 << Table { { "p", QVariant() } } << Table { { "p", 2.0 } } << false << none
            << Table { { "p", QVariant() } };
    // 10 + (3 - 1) = 12, expected as a float although all three inputs are ints.
    QTest::newRow("an int becomes a float")
            << 1.0 << Table { { "p", 10 } } << Table { { "p", 3 } } << true << Table { { "p", 1 } }
            << Table { { "p", 12.0f } };
    // Red is 100 + (150 - 100) = 150, green 200 + (250 - 100) = 350 and clamps to 255, blue 0 + (0
    // - 50) = -50 and clamps to 0.
    QTest::newRow("colours add per channel and clamp")
            << 1.0 << Table { { "p", QColor(100, 200, 0) } } << Table { { "p", QColor(150, 250, 0) } }
            << true << Table { { "p", QColor(100, 100, 50) } }
            << Table { { "p", QColor(150, 255, 0) } };
    // Strings have no sum or difference, so the additive value is ignored even at weight 1.
    QTest::newRow("a string keeps the base value")
            << 1.0 << Table { { "p", QStringLiteral("a") } } << Table { { "p", QStringLiteral("b") } }
            << false << none << Table { { "p", QStringLiteral("a") } };
    QTest::newRow("infinity gives an infinite real")
            << qInf() << Table { { "p", 1.0 } } << Table { { "p", 2.0 } } << false << none
            << Table { { "p", qInf() } };
}

void tst_AdditiveAnimationNode::layers()
{
    QFETCH(qreal, weight);
    QFETCH(Table, base);
    QFETCH(Table, additive);
    QFETCH(bool, withReference);
    QFETCH(Table, reference);
    QFETCH(Table, expected);

    TestLeaf baseLeaf;
    TestLeaf additiveLeaf;
    TestLeaf referenceLeaf;
    QAdditiveAnimationNode node;
    node.setWeight(weight);
    node.setAdditive(&additiveLeaf);
    if (withReference)
        node.setReference(&referenceLeaf);
    // The base is connected here but published last, after the spy exists. By then the weight and
    // the other inputs are in place, so that single publish must give exactly one recomputation
    // with the final result.
    node.setBase(&baseLeaf);
    additiveLeaf.publish(toFrameData(additive));
    referenceLeaf.publish(toFrameData(reference));
    QSignalSpy spy(&node, &QBlendTreeNode::frameDataChanged);

    baseLeaf.publish(toFrameData(base));

    QCOMPARE(spy.count(), 1);
    const Table result = toTable(node.frameData());
    QVERIFY2(sameTables(result, expected), qPrintable(QDebug::toString(result)));
}

void tst_AdditiveAnimationNode::weightAtOrBelowZeroSharesTheBase_data()
{
    QTest::addColumn<qreal>("weight");

    QTest::newRow("0") << 0.0;
    QTest::newRow("-0") << -0.0;
    QTest::newRow("negative") << -2.0;
    // NaN compares false with everything, so a plain test for weight <= 0 would miss it. It has to
    // act like a weight of 0.
    QTest::newRow("not a number") << qQNaN();
    QTest::newRow("minus infinity") << -qInf();
}

// The base's own table, not a copy with the same values: ints stay ints, NaN and strings stay.
void tst_AdditiveAnimationNode::weightAtOrBelowZeroSharesTheBase()
{
    QFETCH(qreal, weight);

    TestLeaf base;
    TestLeaf additive;
    QAdditiveAnimationNode node;
    node.setBase(&base);
    node.setAdditive(&additive);
    additive.publish(toFrameData({ { "p", 5 }, { "q", 1.0 } }));
    node.setWeight(weight);

    // p and q are in the additive table too, so a layer that was computed after all would change
    // them. q would also defeat a comparison by value, as NaN does not equal itself.
    base.publish(toFrameData({ { "p", 1 }, { "q", qQNaN() }, { "r", QStringLiteral("s") } }));

    QVERIFY(node.frameData().isSharedWith(base.frameData()));
}

void tst_AdditiveAnimationNode::recomputesOnEveryInputAndWeight()
{
    TestLeaf base;
    TestLeaf additive;
    TestLeaf reference;
    // The leaves hold their tables before they are connected, so a setter has data to recompute
    // from at once.
    base.publish(toFrameData({ { "p", 1.0 } }));
    additive.publish(toFrameData({ { "p", 4.0 } }));
    reference.publish(toFrameData({ { "p", 2.0 } }));
    QAdditiveAnimationNode node;
    QSignalSpy spy(&node, &QBlendTreeNode::frameDataChanged);
    const auto p = [&] { return toTable(node.frameData()).value("p"); };

    // Each step changes one thing and expects one more signal. With the base alone p is 1, the
    // additive input makes it 1 + 4 = 5, the reference 1 + (4 - 2) = 3, and a weight of 2 gives 1
    // + 2 * 2 = 5.
    node.setBase(&base);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(p(), QVariant(1.0));
    node.setAdditive(&additive);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(p(), QVariant(5.0));
    node.setReference(&reference);
    QCOMPARE(spy.count(), 3);
    QCOMPARE(p(), QVariant(3.0));
    node.setWeight(2);
    QCOMPARE(spy.count(), 4);
    QCOMPARE(p(), QVariant(5.0));
    // The same holds when a connected input publishes: 1 + 2 * (4 - 3) = 3, then 1 + 2 * (3.5 - 3)
    // = 2, then 0 + 2 * 0.5 = 1.
    reference.publish(toFrameData({ { "p", 3.0 } }));
    QCOMPARE(spy.count(), 5);
    QCOMPARE(p(), QVariant(3.0));
    additive.publish(toFrameData({ { "p", 3.5 } }));
    QCOMPARE(spy.count(), 6);
    QCOMPARE(p(), QVariant(2.0));
    base.publish(toFrameData({ { "p", 0.0 } }));
    QCOMPARE(spy.count(), 7);
    QCOMPARE(p(), QVariant(1.0));

    // Setting the same reference again, or a weight that differs by 1e-13, must not recompute.
    node.setReference(&reference);
    node.setWeight(2 + 1e-13);
    QCOMPARE(spy.count(), 7);
    // Taking the reference away is a change: 0 + 2 * 3.5 = 7.
    node.setReference(nullptr);
    QCOMPARE(spy.count(), 8);
    QCOMPARE(p(), QVariant(7.0));
}

void tst_AdditiveAnimationNode::weightRecomputesBeforeOtherReceivers()
{
    QAdditiveAnimationNode node;
    QStringList log;
    logSignal(log, &node, &QBlendTreeNode::frameDataChanged, "frameData");
    logSignal(log, &node, &QAdditiveAnimationNode::weightChanged, "weight");

    node.setWeight(0.5);

    // The log keeps the order of arrival. A receiver of weightChanged can therefore read
    // frameData() and find it computed with the new weight.
    QCOMPARE(log, (QStringList { "frameData", "weight" }));
}

void tst_AdditiveAnimationNode::withoutBaseIsEmpty()
{
    TestLeaf additive;
    QAdditiveAnimationNode node;
    node.setAdditive(&additive);
    additive.publish(toFrameData({ { "p", 1.0 } }));
    // No base means no properties to add to, so the additive values do not come out by themselves.
    QVERIFY(node.frameData().isEmpty());
}

// A layer over its own reference adds its change from it: with the base as reference, the
// additive input's pose comes out at weight 1.
void tst_AdditiveAnimationNode::sameNodeAsBaseAndReference()
{
    TestLeaf pose;
    TestLeaf motion;
    QAdditiveAnimationNode node;
    node.setBase(&pose);
    node.setReference(&pose);
    node.setAdditive(&motion);
    motion.publish(toFrameData({ { "p", 10.0 } }));
    QSignalSpy spy(&node, &QBlendTreeNode::frameDataChanged);

    // 4 + (10 - 4) = 10, the value of the motion.
    pose.publish(toFrameData({ { "p", 4.0 } }));

    QCOMPARE(spy.count(), 2); // once per record of the input
    QCOMPARE(toTable(node.frameData()), (Table { { "p", 10.0 } }));
}

void tst_AdditiveAnimationNode::destroyedInputKeepsTable()
{
    TestLeaf base;
    // Held by a pointer so that the test can destroy it while the node still uses it.
    auto additive = std::make_unique<TestLeaf>();
    QAdditiveAnimationNode node;
    node.setBase(&base);
    node.setAdditive(additive.get());
    node.setReference(additive.get());
    base.publish(toFrameData({ { "p", 1.0 } }));
    QSignalSpy additiveSpy(&node, &QAdditiveAnimationNode::additiveChanged);
    QSignalSpy referenceSpy(&node, &QAdditiveAnimationNode::referenceChanged);
    QSignalSpy frameDataSpy(&node, &QBlendTreeNode::frameDataChanged);

    additive->publish(toFrameData({ { "p", 3.0 } }));
    // The leaf is connected both as additive and as reference, so one publish recomputes twice.
    // The change is 3 - 3 = 0 and p stays 1.
    QCOMPARE(frameDataSpy.count(), 2);
    additive.reset();

    // Destroying the leaf clears both inputs and signals each once, but does not recompute: the
    // signal count stays at 2 and the old table remains.
    QCOMPARE(node.additive(), nullptr);
    QCOMPARE(node.reference(), nullptr);
    QCOMPARE(additiveSpy.count(), 1);
    QCOMPARE(referenceSpy.count(), 1);
    QCOMPARE(frameDataSpy.count(), 2);
    QCOMPARE(toTable(node.frameData()), (Table { { "p", 1.0 } }));
    // The next publish of the base computes without the lost inputs, so the base value comes
    // through.
    base.publish(toFrameData({ { "p", 2.0 } }));
    QCOMPARE(toTable(node.frameData()), (Table { { "p", 2.0 } }));
}

void tst_AdditiveAnimationNode::cyclesAreRefused_data()
{
    // The name serves both as the property to set and as the word expected in the warning.
    QTest::addColumn<QByteArray>("input");

    QTest::newRow("base") << QByteArray("base");
    QTest::newRow("additive") << QByteArray("additive");
    QTest::newRow("reference") << QByteArray("reference");
}

// A blend below the layer and the layer offered to it, and the layer offered to itself.
void tst_AdditiveAnimationNode::cyclesAreRefused()
{
    QFETCH(QByteArray, input);

    TestLeaf leaf;
    QBlendAnimationNode below;
    below.setSource1(&leaf);
    QAdditiveAnimationNode layer;
    // Fails if a row names no property of the node, which would leave the layer without an input
    // and the test without a cycle to refuse.
    QVERIFY(layer.setProperty(input, QVariant::fromValue<QBlendTreeNode *>(&below)));
    QSignalSpy spy(&below, &QBlendAnimationNode::source2Changed);

    // The expected warning has to be announced before the call that prints it. Here below already
    // feeds the layer, so taking the layer as source2 would close a loop.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refusing source2: .* cycle"));
    below.setSource2(&layer);
    QCOMPARE(spy.count(), 0);
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("refusing " + QString::fromLatin1(input) + ": .* cycle"));
    layer.setProperty(input, QVariant::fromValue<QBlendTreeNode *>(&layer));
    // The refused node does not clear the input: the one set before stays.
    QCOMPARE(layer.property(input).value<QBlendTreeNode *>(), &below);
}

// A layer is a node like any other: a blend above it sees its frame data.
void tst_AdditiveAnimationNode::feedsANodeAbove()
{
    TestLeaf base;
    TestLeaf additive;
    TestLeaf other;
    QAdditiveAnimationNode layer;
    layer.setBase(&base);
    layer.setAdditive(&additive);
    QBlendAnimationNode above;
    above.setSource1(&layer);
    above.setSource2(&other);
    other.publish(toFrameData({ { "p", 0.0 } }));
    additive.publish(toFrameData({ { "p", 2.0 } }));

    // The layer gives 2 + 2 = 4, and the blend at its initial weight mixes that with the other
    // leaf's 0 to 2. The blend would give 1 if it saw the base instead of the layer.
    base.publish(toFrameData({ { "p", 2.0 } }));

    QCOMPARE(toTable(above.frameData()), (Table { { "p", 2.0 } }));
}

void tst_AdditiveAnimationNode::writeOrderFollowsTheFirstInput_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<qreal>("weight");
    QTest::addColumn<QString>("expected");

    // The first input holds f, b, d; the second c, a, d, b, e; the mask a, b and c.
    QTest::newRow("a layer writes the base's properties in the base's order")
            << "additive" << 1.0 << "fbd";
    QTest::newRow("a masked layer too") << "masked additive" << 1.0 << "fbd";
    // f, b and d come first, as in the first input. Of the second input's c, a, d, b, e, the mask
    // lets in c, a and b; b already has its place, so c and a follow in the second input's order.
    // e is outside the mask and is not written.
    QTest::newRow("a masked blend adds what the mask lets in after")
            << "masked blend" << 0.5 << "fbdca";
    // f and d are outside the mask and are still written at full weight, from the first input.
    QTest::newRow("a masked blend at 1 too") << "masked blend" << 1.0 << "fbdca";
}

void tst_AdditiveAnimationNode::writeOrderFollowsTheFirstInput()
{
    QFETCH(QString, node);
    QFETCH(qreal, weight);
    QFETCH(QString, expected);

    // Declared first and so destroyed last, after the mask and the nodes that refer to it.
    WriteLog target;
    OrderedLeaf first;
    OrderedLeaf second;
    QPropertyMask mask;
    mask.setTargetList({ &target });
    mask.setProperties({ "a", "b", "c" });
    QAdditiveAnimationNode layer;
    QBlendAnimationNode blend;
    // Both nodes exist in each row, but just the one that the row names is connected.
    if (node == "masked blend") {
        blend.setSource1(&first);
        blend.setSource2(&second);
        blend.setWeight(weight);
        blend.setMask(&mask);
    } else {
        layer.setBase(&first);
        layer.setAdditive(&second);
        layer.setMask(node == "masked additive" ? &mask : nullptr);
    }
    first.publish(target.entries("fbd"));
    second.publish(target.entries("cadbe"));

    (node == "masked blend" ? static_cast<QBlendTreeNode &>(blend) : layer).setOutputEnabled(true);

    // Output was switched on after both tables were published, so the log holds one pass of
    // writes, with one letter per property in the order written.
    QCOMPARE(target.log, expected);
}

QTEST_MAIN(tst_AdditiveAnimationNode)

#include "tst_additiveanimationnode.moc"
