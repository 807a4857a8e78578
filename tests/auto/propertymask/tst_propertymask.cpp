// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "testnodes.h"

#include <qadditiveanimationnode.h>
#include <qblendanimationnode.h>
#include <qpropertymask.h>
#include <qtimelineanimationnode.h>

#include <QtCore/qpointer.h>
#include <QtQml/qqmlcomponent.h>
#include <QtQml/qqmlengine.h>
#include <QtQuick/qquickitem.h>
#include <QtTest/qsignalspy.h>
#include <QtTest/qtest.h>

#include <memory>

// Tests a property mask alone, as the filter of blend and additive nodes, and in a QML scene whose
// objects are destroyed one by one. Objects and properties are written as text: key(), objects()
// and toFrameData() turn the text into pointers, property keys and frames, and toTable() turns a
// node's result back for comparison. Input leaves publish frames by hand, a node combines them
// through its mask, and signal spies count how often it recomputes. The tree of parts is shared by
// the tests, while masks and nodes belong to the test that makes them.
class Part : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant p MEMBER m_p)
    Q_PROPERTY(QVariant q MEMBER m_q)
    Q_PROPERTY(QVariant r MEMBER m_r)

public:
    // The object name is what object() searches for and what toTable() writes before the dot, so
    // it must be unique in the tree.
    Part(const char *name, QObject *parent) : QObject(parent) { setObjectName(name); }

private:
    QVariant m_p, m_q, m_r;
};

// Tables in the data rows are written as "object.property"; lists of targets by object name.
using Table = QVariantMap;

// The fixture is built once in the constructor and outlives the single test, so a test that
// destroys targets must make its own, as destroyedTargetDropsOut() does.
class tst_PropertyMask : public QObject
{
    Q_OBJECT

public:
    tst_PropertyMask()
    {
        // body > arm > hand, body > leg; an item shown inside another that does not own it.
        m_arm = new Part("arm", &m_body);
        m_hand = new Part("hand", m_arm);
        m_leg = new Part("leg", &m_body);
        m_body.setObjectName("body");
        m_frame.setObjectName("frame");
        m_picture.setObjectName("picture");
        // The picture gets two different parents: the frame is its visual parent and the leg its
        // QObject owner, so a mask with descendants can reach it by either path.
        m_picture.setParentItem(&m_frame);
        m_picture.setParent(m_leg);
    }

private Q_SLOTS:
    void initialState();
    void contains_data();
    void contains();
    void blend_data();
    void blend();
    void addsInsideOnly();
    void sharedMaskRecomputesEveryNode();
    void changedWhileRunning();
    void destroyedTargetDropsOut();
    void destroyedMaskIsCleared();
    void objectsDieInAnyOrder_data();
    void objectsDieInAnyOrder();
    void emptyListsCompareSafely();

private:
    QObject *object(const QString &name)
    {
        // findChild() on the body searches below it and never returns the body itself, so that
        // name is settled first.
        return name == m_body.objectName() ? &m_body : findChild(name);
    }
    QObject *findChild(const QString &name)
    {
        if (name == m_frame.objectName())
            return &m_frame;
        if (name == m_picture.objectName())
            return &m_picture;
        return m_body.findChild<QObject *>(name);
    }
    QQmlProperty key(const QString &name)
    {
        const QStringList parts = name.split('.');
        return QQmlProperty(object(parts.at(0)), parts.at(1));
    }
    FrameData toFrameData(const Table &table)
    {
        FrameData frameData;
        for (auto it = table.cbegin(); it != table.cend(); ++it)
            frameData.insert(key(it.key()), it.value());
        return frameData;
    }
    // Reads the object behind each key, so the targets in the table must still be alive. The
    // result is a sorted map, which makes the comparison independent of the frame's own order.
    static Table toTable(const FrameData &frameData)
    {
        Table table;
        for (auto it = frameData.cbegin(); it != frameData.cend(); ++it)
            table.insert(it.key().object()->objectName() + '.' + it.key().name(), it.value());
        return table;
    }
    QList<QObject *> objects(const QStringList &names)
    {
        QList<QObject *> list;
        for (const QString &name : names)
            list.append(object(name));
        return list;
    }

    // The order of these members matters: they are destroyed in reverse, so the picture goes first
    // and leaves the leg's children before the body deletes the leg. If the body went first, the
    // leg would try to delete a picture that is not on the heap.
    QObject m_body;
    Part *m_arm;
    Part *m_hand;
    Part *m_leg;
    QQuickItem m_frame;
    QQuickItem m_picture;
};

void tst_PropertyMask::initialState()
{
    QPropertyMask mask;
    QVERIFY(mask.targetList().isEmpty());
    QVERIFY(mask.properties().isEmpty());
    QCOMPARE(mask.descendants(), false);
    QCOMPARE(mask.inverted(), false);
    QCOMPARE(mask.contains(key("arm.p")), false);
}

// A property is inside when its object is a target, or lies below one with descendants on, and its
// name is listed; inversion then flips that one answer. An empty property list admits every name,
// but an empty target list admits no object.
void tst_PropertyMask::contains_data()
{
    QTest::addColumn<QStringList>("targets");
    QTest::addColumn<QStringList>("properties");
    QTest::addColumn<bool>("descendants");
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<QString>("property");
    QTest::addColumn<bool>("expected");

    const QStringList arm { "arm" };
    const QStringList every;
    QTest::newRow("a target's property") << arm << every << false << false << "arm.p" << true;
    QTest::newRow("another object's property") << arm << every << false << false << "leg.p" << false;
    QTest::newRow("a child, without descendants") << arm << every << false << false << "hand.p"
                                                  << false;
    QTest::newRow("a child, with descendants") << arm << every << true << false << "hand.p" << true;
    QTest::newRow("the parent, with descendants") << arm << every << true << false << "body.p"
                                                  << false;
    QTest::newRow("a grandchild, with descendants") << QStringList { "body" } << every << true
                                                    << false << "hand.q" << true;
    QTest::newRow("a named property") << arm << QStringList { "q" } << false << false << "arm.q"
                                      << true;
    QTest::newRow("an unnamed property") << arm << QStringList { "q" } << false << false << "arm.p"
                                         << false;
    QTest::newRow("a named property of a child") << arm << QStringList { "q", "p" } << true << false
                                                 << "hand.p" << true;
    QTest::newRow("inverted, a target's property") << arm << every << false << true << "arm.p"
                                                   << false;
    QTest::newRow("inverted, another object's property") << arm << every << false << true << "leg.p"
                                                         << true;
    // Inversion flips the whole answer, not the target test alone: with q as the listed name arm.p
    // is outside, so the inverted mask holds it although the arm is a target.
    QTest::newRow("inverted, an unnamed property") << arm << QStringList { "q" } << false << true
                                                   << "arm.p" << true;
    QTest::newRow("no targets") << QStringList() << every << true << false << "arm.p" << false;
    QTest::newRow("no targets, inverted") << QStringList() << every << true << true << "arm.p"
                                          << true;
    // A listed name that matches nothing still counts as a restriction; it does not fall back to
    // every property.
    QTest::newRow("a property no input holds") << arm << QStringList { "nothing" } << false << false
                                               << "arm.p" << false;
    QTest::newRow("an item below a target only visually") << QStringList { "frame" } << every
                                                          << true << false << "picture.x" << true;
    QTest::newRow("an item below a target by its owner") << QStringList { "leg" } << every << true
                                                         << false << "picture.x" << true;
    QTest::newRow("an item below a target, without descendants")
            << QStringList { "frame" } << every << false << false << "picture.x" << false;
}

void tst_PropertyMask::contains()
{
    QFETCH(QStringList, targets);
    QFETCH(QStringList, properties);
    QFETCH(bool, descendants);
    QFETCH(bool, inverted);
    QFETCH(QString, property);
    QFETCH(bool, expected);

    QPropertyMask mask;
    mask.setTargetList(objects(targets));
    mask.setProperties(properties);
    mask.setDescendants(descendants);
    mask.setInverted(inverted);
    QCOMPARE(mask.contains(key(property)), expected);
}

// blend() feeds the first input with 0 for arm.p, arm.q, leg.p and leg.q, and the second with 10
// for arm.p, hand.p, leg.p and leg.r, so a value in these tables tells which input it came from.
void tst_PropertyMask::blend_data()
{
    QTest::addColumn<qreal>("weight");
    QTest::addColumn<bool>("inverted");
    QTest::addColumn<Table>("expected");

    // The mask holds the arm and its hand; each input holds properties the other lacks.
    QTest::newRow("0 is the first input") << 0.0 << false
                                          << Table { { "arm.p", 0.0 }, { "arm.q", 0.0 },
                                                     { "leg.p", 0.0 }, { "leg.q", 0.0 } };
    // arm.p is in both inputs and gives 0 + 0.5 * 10 = 5. arm.q and hand.p are in one input each
    // and keep their full value, 0 and 10, instead of half. leg.r is outside the mask and only in
    // the second input, so it is missing.
    QTest::newRow("inside mixed, outside the first input's")
            << 0.5 << false
            << Table { { "arm.p", 5.0 }, { "arm.q", 0.0 }, { "hand.p", 10.0 }, { "leg.p", 0.0 },
                       { "leg.q", 0.0 } };
    QTest::newRow("at 1 inside is the second input, outside the first input's")
            << 1.0 << false << Table { { "arm.p", 10.0 }, { "hand.p", 10.0 }, { "leg.p", 0.0 },
                                       { "leg.q", 0.0 } };
    QTest::newRow("above 1 as at 1")
            << 3.0 << false << Table { { "arm.p", 10.0 }, { "hand.p", 10.0 }, { "leg.p", 0.0 },
                                       { "leg.q", 0.0 } };
    // The roles swap: the leg is now mixed, with leg.r taken whole from the second input, and
    // hand.p drops out because it lies outside and the first input lacks it.
    QTest::newRow("inverted at 0.5")
            << 0.5 << true
            << Table { { "arm.p", 0.0 }, { "arm.q", 0.0 }, { "leg.p", 5.0 }, { "leg.q", 0.0 },
                       { "leg.r", 10.0 } };
    QTest::newRow("inverted at 1")
            << 1.0 << true
            << Table { { "arm.p", 0.0 }, { "arm.q", 0.0 }, { "leg.p", 10.0 }, { "leg.r", 10.0 } };
}

void tst_PropertyMask::blend()
{
    QFETCH(qreal, weight);
    QFETCH(bool, inverted);
    QFETCH(Table, expected);

    TestLeaf first;
    TestLeaf second;
    QPropertyMask mask;
    mask.setTargetList({ m_arm });
    mask.setDescendants(true);
    mask.setInverted(inverted);
    QBlendAnimationNode node;
    node.setSource1(&first);
    node.setSource2(&second);
    node.setMask(&mask);
    node.setWeight(weight);
    second.publish(toFrameData({ { "arm.p", 10.0 }, { "hand.p", 10.0 }, { "leg.p", 10.0 },
                                 { "leg.r", 10.0 } }));

    first.publish(toFrameData({ { "arm.p", 0.0 }, { "arm.q", 0.0 }, { "leg.p", 0.0 },
                                { "leg.q", 0.0 } }));

    QCOMPARE(toTable(node.frameData()), expected);
}

void tst_PropertyMask::addsInsideOnly()
{
    TestLeaf base;
    TestLeaf additive;
    QPropertyMask mask;
    mask.setTargetList({ m_leg });
    QAdditiveAnimationNode node;
    node.setBase(&base);
    node.setAdditive(&additive);
    node.setMask(&mask);
    node.setWeight(1.5);
    additive.publish(toFrameData({ { "arm.p", 2.0 }, { "leg.p", 2.0 }, { "leg.q", 2.0 } }));

    base.publish(toFrameData({ { "arm.p", 1.0 }, { "leg.p", 1.0 } }));

    // leg.p is inside and becomes 1 + 1.5 * 2 = 4; arm.p is outside and stays at the base's 1.
    // leg.q is inside but absent from the base, so it does not appear in the result.
    QCOMPARE(toTable(node.frameData()), (Table { { "arm.p", 1.0 }, { "leg.p", 4.0 } }));
}

// Every change to a shared mask recomputes each node once, with the new mask.
void tst_PropertyMask::sharedMaskRecomputesEveryNode()
{
    TestLeaf first;
    TestLeaf second;
    QPropertyMask mask;
    QBlendAnimationNode blend;
    blend.setSource1(&first);
    blend.setSource2(&second);
    blend.setWeight(1);
    QAdditiveAnimationNode layer;
    layer.setBase(&first);
    layer.setAdditive(&second);
    // The spies are attached before the masks, so setting the mask is the first signal counted;
    // the two published frames make it three.
    QSignalSpy blendSpy(&blend, &QBlendTreeNode::frameDataChanged);
    QSignalSpy layerSpy(&layer, &QBlendTreeNode::frameDataChanged);
    blend.setMask(&mask);
    layer.setMask(&mask);
    second.publish(toFrameData({ { "arm.p", 10.0 }, { "arm.q", 10.0 }, { "leg.p", 10.0 } }));
    first.publish(toFrameData({ { "arm.p", 1.0 }, { "arm.q", 1.0 }, { "leg.p", 1.0 } }));
    QCOMPARE(blendSpy.count(), 3);
    QCOMPARE(layerSpy.count(), 3);
    QCOMPARE(toTable(layer.frameData()), toTable(first.frameData()));

    const auto check = [&](int count, const Table &blended, const Table &layered) {
        QCOMPARE(blendSpy.count(), count);
        QCOMPARE(layerSpy.count(), count);
        QCOMPARE(toTable(blend.frameData()), blended);
        QCOMPARE(toTable(layer.frameData()), layered);
    };
    mask.setTargetList({ m_arm });
    check(4, { { "arm.p", 10.0 }, { "arm.q", 10.0 }, { "leg.p", 1.0 } },
          { { "arm.p", 11.0 }, { "arm.q", 11.0 }, { "leg.p", 1.0 } });
    mask.setProperties({ "q" });
    check(5, { { "arm.p", 1.0 }, { "arm.q", 10.0 }, { "leg.p", 1.0 } },
          { { "arm.p", 1.0 }, { "arm.q", 11.0 }, { "leg.p", 1.0 } });
    mask.setInverted(true);
    check(6, { { "arm.p", 10.0 }, { "arm.q", 1.0 }, { "leg.p", 10.0 } },
          { { "arm.p", 11.0 }, { "arm.q", 1.0 }, { "leg.p", 11.0 } });
    // Two changes before one check, so the count rises by two. The tables end as they were: the
    // mask now leaves out q of the body and of everything below it, and arm.q is the only such
    // entry in the frames.
    mask.setTargetList({ &m_body });
    mask.setDescendants(true);
    check(8, { { "arm.p", 10.0 }, { "arm.q", 1.0 }, { "leg.p", 10.0 } },
          { { "arm.p", 11.0 }, { "arm.q", 1.0 }, { "leg.p", 11.0 } });
    mask.setInverted(false);
    check(9, { { "arm.p", 1.0 }, { "arm.q", 10.0 }, { "leg.p", 1.0 } },
          { { "arm.p", 1.0 }, { "arm.q", 11.0 }, { "leg.p", 1.0 } });
    blend.setMask(nullptr);
    QCOMPARE(blendSpy.count(), 10);
    QCOMPARE(toTable(blend.frameData()), toTable(second.frameData()));
    // The blend has let go of this mask and stays at 10; the layer still uses it and goes from 9
    // to 10.
    mask.setProperties({});
    QCOMPARE(blendSpy.count(), 10);
    QCOMPARE(layerSpy.count(), 10);
}

// Frames keep coming while the mask changes: each frame is mixed by the mask of its moment.
void tst_PropertyMask::changedWhileRunning()
{
    TestLeaf walk;
    TestLeaf wave;
    QPropertyMask mask;
    mask.setTargetList({ m_arm });
    QBlendAnimationNode node;
    node.setSource1(&walk);
    node.setSource2(&wave);
    node.setWeight(1);
    node.setMask(&mask);
    // Three phases of two frames: the arm waves, then the leg, then the arm again, because the
    // inverted mask still targets the leg.
    for (int frame = 0; frame < 6; ++frame) {
        // The mask changes before the frames are published, so frame 2 is already mixed by the new
        // one: arm.p is 2 and leg.p is 102.
        if (frame == 2)
            mask.setTargetList({ m_leg });
        if (frame == 4)
            mask.setInverted(true);
        wave.publish(toFrameData({ { "arm.p", 100.0 + frame }, { "leg.p", 100.0 + frame } }));
        walk.publish(toFrameData({ { "arm.p", double(frame) }, { "leg.p", double(frame) } }));
        const bool armWaves = frame < 2 || frame >= 4;
        QCOMPARE(toTable(node.frameData()),
                 (Table { { "arm.p", armWaves ? 100.0 + frame : frame },
                          { "leg.p", armWaves ? double(frame) : 100.0 + frame } }));
    }
}

// The mask lets go of a destroyed target at once; the nodes recompute once it is gone, a
// single time for several targets.
void tst_PropertyMask::destroyedTargetDropsOut()
{
    QObject owner;
    auto *first = new Part("first", &owner);
    auto *second = new Part("second", &owner);
    QPropertyMask mask;
    // first is listed twice; its destruction must remove both entries with one targetsChanged
    // signal.
    mask.setTargetList({ m_arm, first, m_leg, second, first });
    TestLeaf leaf;
    QBlendAnimationNode node;
    // The leaf publishes nothing in this test, so a signal from the node can only come from the
    // mask.
    node.setSource1(&leaf);
    node.setSource2(&leaf);
    node.setMask(&mask);
    QSignalSpy targetsSpy(&mask, &QPropertyMask::targetsChanged);
    QSignalSpy frameDataSpy(&node, &QBlendTreeNode::frameDataChanged);

    delete first;
    QCOMPARE(mask.targetList(), (QList<QObject *> { m_arm, m_leg, second }));
    delete second;
    QCOMPARE(mask.targetList(), (QList<QObject *> { m_arm, m_leg }));
    QCOMPARE(targetsSpy.count(), 2);
    QCOMPARE(frameDataSpy.count(), 0);
    // The recomputation is queued, so the event loop has to run; the second round of events shows
    // that the two deletions did not queue two.
    QTRY_COMPARE(frameDataSpy.count(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(frameDataSpy.count(), 1);
}

void tst_PropertyMask::destroyedMaskIsCleared()
{
    TestLeaf first;
    TestLeaf second;
    auto mask = std::make_unique<QPropertyMask>();
    mask->setTargetList({ m_arm });
    QBlendAnimationNode blend;
    blend.setSource1(&first);
    blend.setSource2(&second);
    blend.setMask(mask.get());
    QAdditiveAnimationNode layer;
    layer.setBase(&first);
    layer.setMask(mask.get());
    second.publish(toFrameData({ { "arm.p", 2.0 }, { "leg.p", 2.0 } }));
    first.publish(toFrameData({ { "arm.p", 0.0 }, { "leg.p", 0.0 } }));
    QSignalSpy blendMaskSpy(&blend, &QBlendAnimationNode::maskChanged);
    QSignalSpy layerMaskSpy(&layer, &QAdditiveAnimationNode::maskChanged);
    QSignalSpy frameDataSpy(&blend, &QBlendTreeNode::frameDataChanged);

    mask.reset();

    QCOMPARE(blend.mask(), nullptr);
    QCOMPARE(layer.mask(), nullptr);
    QCOMPARE(blendMaskSpy.count(), 1);
    QCOMPARE(layerMaskSpy.count(), 1);
    QCOMPARE(frameDataSpy.count(), 0);
    // No signal came, and the node still holds its masked result: the default weight gives 0.5 * 2
    // = 1 for arm.p, and leg.p stays at the first input's 0.
    QCOMPARE(toTable(blend.frameData()), (Table { { "arm.p", 1.0 }, { "leg.p", 0.0 } }));
    first.publish(toFrameData({ { "arm.p", 0.0 }, { "leg.p", 0.0 } }));
    QCOMPARE(toTable(blend.frameData()), (Table { { "arm.p", 1.0 }, { "leg.p", 1.0 } }));
}

// A row lists object names from the QML scene, deleted in that order before the rest goes with the
// root; the empty row deletes the root alone.
void tst_PropertyMask::objectsDieInAnyOrder_data()
{
    QTest::addColumn<QStringList>("order");

    QTest::newRow("the whole scene") << QStringList();
    QTest::newRow("an animated target of the mask") << QStringList { "arm", "hand" };
    QTest::newRow("the mask, then its target") << QStringList { "mask", "arm" };
    QTest::newRow("the nodes, then the mask") << QStringList { "layer", "blend", "mask" };
    QTest::newRow("the leaves, then a target") << QStringList { "walkNode", "waveNode", "hand" };
}

// A running scene of layers with masks and output on: destroying any of its objects, and
// the frames after, neither crash nor touch freed memory.
void tst_PropertyMask::objectsDieInAnyOrder()
{
    QFETCH(QStringList, order);

    QQmlEngine engine;
    QQmlComponent component(&engine);
    // The walk moves arm, hand and leg, the wave only arm and hand. Both feed a masked blend,
    // which is the base of a masked additive layer, and that layer writes into the items.
    component.setData(R"(
        import QtQuick
        import QtQuick.Timeline
        import Morvane
        Item {
            Item { id: arm; objectName: "arm"; Item { id: hand; objectName: "hand" } }
            Item { id: leg; objectName: "leg" }
            Timeline {
                id: walk
                KeyframeGroup { target: arm; property: "rotation"; Keyframe { frame: 100; value: 30 } }
                KeyframeGroup { target: hand; property: "x"; Keyframe { frame: 100; value: 5 } }
                KeyframeGroup { target: leg; property: "rotation"; Keyframe { frame: 100; value: 20 } }
            }
            Timeline {
                id: wave
                KeyframeGroup { target: arm; property: "rotation"; Keyframe { frame: 100; value: -150 } }
                KeyframeGroup { target: hand; property: "x"; Keyframe { frame: 100; value: 9 } }
            }
            TimelineAnimation { id: walkAnimation; from: 0; to: 100; duration: 1000 }
            TimelineAnimation { id: waveAnimation; from: 0; to: 100; duration: 1000 }
            TimelineAnimationNode { objectName: "walkNode"; id: walkNode; timeline: walk; animation: walkAnimation }
            TimelineAnimationNode { objectName: "waveNode"; id: waveNode; timeline: wave; animation: waveAnimation }
            PropertyMask { id: mask; objectName: "mask"; targets: [arm, leg]; descendants: true }
            BlendAnimationNode {
                id: blend; objectName: "blend"
                source1: walkNode; source2: waveNode; weight: 0.75; mask: mask
            }
            AdditiveAnimationNode {
                objectName: "layer"
                base: blend; additive: waveNode; reference: walkNode; weight: 0.5; mask: mask
                outputEnabled: true
            }
        })",
                      QUrl());
    std::unique_ptr<QObject> root(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    // QPointer, because a row may delete the leaves; a plain pointer would dangle in the frame()
    // calls that follow.
    QList<QPointer<QTimelineAnimationNode>> leaves;
    for (QTimelineAnimationNode *leaf : root->findChildren<QTimelineAnimationNode *>())
        leaves.append(leaf);
    const auto frame = [&leaves](qreal at) {
        for (const QPointer<QTimelineAnimationNode> &leaf : std::as_const(leaves)) {
            if (leaf)
                leaf->setCurrentFrame(at);
        }
    };
    // The walk takes the leg from 0 to 20 over 100 frames, which is 20 * 40 / 100 = 8 at frame 40.
    // Neither the blend's 0.75 nor the layer's 0.5 scales it, as the wave has no entry for the
    // leg.
    frame(40);
    // The leg is inside the mask, and only the walk animates it.
    QVERIFY(qAbs(root->findChild<QObject *>("leg")->property("rotation").toDouble() - 8) < 1e-3);

    // A frame is set both before and after the events run, so the nodes work once with queued
    // recomputation still pending and once with it done.
    for (const QString &name : order) {
        delete root->findChild<QObject *>(name);
        frame(50);
        QCoreApplication::processEvents();
        frame(60);
    }
    root.reset();
    QCoreApplication::processEvents();
}



// An emptied list and an empty one hold storage and none: comparing them reads neither.
void tst_PropertyMask::emptyListsCompareSafely()
{
    QPropertyMask mask;
    auto list = mask.targets();
    list.append(&list, &m_body);
    list.clear(&list);
    // The spy starts after the append and the first clear, so it counts only the calls on a list
    // that is already empty.
    QSignalSpy changed(&mask, &QPropertyMask::targetsChanged);
    list.clear(&list);
    QList<QObject *> reserved;
    // An empty list with room for one entry: it equals the mask's empty list, so setting it must
    // not signal a change.
    reserved.reserve(1);
    mask.setTargetList(reserved);
    QCOMPARE(changed.count(), 0);
    QVERIFY(mask.targetList().isEmpty());
}

QTEST_MAIN(tst_PropertyMask)
#include "tst_propertymask.moc"
