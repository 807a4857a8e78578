// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "testnodes.h"

#include <qblendanimationnode.h>
#include <qtimelineanimationnode.h>

#include <QtCore/qpointer.h>
#include <QtQml/qqmlcomponent.h>
#include <QtQml/qqmlengine.h>
#include <QtQuickTimeline/private/qquickkeyframe_p.h>
#include <QtQuickTimeline/private/qquicktimeline_p.h>
#include <QtQuickTimeline/private/qquicktimelineanimation_p.h>
#include <QtTest/qsignalspy.h>
#include <QtTest/qtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

// Runs an action when a signal named by its SIGNAL() string fires, once unless told otherwise.
class Hook : public QObject
{
    Q_OBJECT

public:
    // The action is stored before the connection is made, so the signal can never find a
    // half-built hook. Sender and hook may die in either order, because Qt drops a connection as
    // soon as one of its ends is destroyed.
    Hook(QObject *sender, const char *signal, std::function<void()> action)
        : m_action(std::move(action))
    {
        // The string form of connect() lets a caller pick sender and signal at run time, as
        // deletedDuringAFrame() does. fire() takes no arguments, so it accepts a signal with
        // whatever parameters.
        connect(sender, signal, this, SLOT(fire()));
    }

public Q_SLOTS:
    void fire()
    {
        // m_action is emptied before the call, not after it. The action may raise the same signal
        // again, and that nested fire() then finds nothing to run instead of recursing. The
        // function taken out lives in a temporary until the call returns, so it survives even if
        // the action destroys this hook.
        if (m_action)
            std::exchange(m_action, nullptr)();
    }

private:
    // Empty once the hook has fired; later signals are then ignored.
    std::function<void()> m_action;
};

// Two timelines on a root item and a box, two animations, and a tree over them:
// leaf1 (first) and leaf2 (second) under blend, whose output is on.
struct Scene
{
    // Builds bottom up: the QML objects, then the leaves with their timeline and animation, then
    // the blend over both. The blend's weight is left at its default, which the tests count on
    // being 0.5.
    explicit Scene(QQmlEngine &engine)
    {
        QQmlComponent component(&engine, QUrl::fromLocalFile(QFINDTESTDATA("data/scene.qml")));
        root.reset(component.create());
        // A QVERIFY here would only return from the constructor and let the test go on with a null
        // root, so a scene that fails to load ends the whole run.
        if (!root)
            qFatal("%s", qPrintable(component.errorString()));
        // Looked up by objectName. A name missing from the QML file gives null, which is not
        // checked here.
        first = root->findChild<QQuickTimeline *>("first");
        second = root->findChild<QQuickTimeline *>("second");
        firstAnimation = root->findChild<QQuickTimelineAnimation *>("firstAnimation");
        secondAnimation = root->findChild<QQuickTimelineAnimation *>("secondAnimation");
        box = root->property("box").value<QObject *>();
        // The nodes get no parent, so they are not part of the root's object tree and the
        // destructor has to delete them.
        leaf1 = new QTimelineAnimationNode;
        leaf1->setTimeline(first);
        leaf1->setAnimation(firstAnimation);
        leaf2 = new QTimelineAnimationNode;
        leaf2->setTimeline(second);
        leaf2->setAnimation(secondAnimation);
        blend = new QBlendAnimationNode;
        blend->setSource1(leaf1);
        blend->setSource2(leaf2);
        // Turned on last, when both sources are in place, so that what the blend writes comes from
        // the complete tree.
        blend->setOutputEnabled(true);
    }
    // The blend goes before the leaves it reads, and all three go before the root, which is
    // released only after this body together with the timelines and animations below it. A node
    // that a test has already deleted is null in its QPointer, and deleting null does nothing.
    ~Scene()
    {
        delete blend;
        delete leaf1;
        delete leaf2;
    }

    // Moves the leaves one after the other, so between the two calls the tree mixes leaf1's new
    // frame with leaf2's old one. leaf2 is tested only after leaf1 has moved, since a handler run
    // by that move may have deleted it.
    void frame(qreal frame)
    {
        if (leaf1)
            leaf1->setCurrentFrame(frame);
        if (leaf2)
            leaf2->setCurrentFrame(frame);
    }
    // At frame f, leaf1 gives f and leaf2 gives 1000 + 10 * f, mixed by the blend's weight w as (1
    // - w) * f + w * (1000 + 10 * f). Frame 70 at weight 0.5 gives 35 + 850 = 885.
    qreal value() const { return root->property("value").toDouble(); }

    std::unique_ptr<QObject> root;
    // These are QPointers because the tests delete the objects in the middle of a scene. A dead
    // one reads as null, which is also what the nodes' accessors are expected to return for it.
    QPointer<QQuickTimeline> first;
    QPointer<QQuickTimeline> second;
    QPointer<QQuickTimelineAnimation> firstAnimation;
    QPointer<QQuickTimelineAnimation> secondAnimation;
    QPointer<QObject> box;
    QPointer<QTimelineAnimationNode> leaf1;
    QPointer<QTimelineAnimationNode> leaf2;
    QPointer<QBlendAnimationNode> blend;
};

class tst_Lifetime : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void animationTargetIsReleased_data();
    void animationTargetIsReleased();
    void deadTargetsInTables();
    void deadTargetSetFromScript();
    void deadGroupStillListed();
    void dyingNodeTakesNoNewAnimation();
    void deletedDuringAFrame_data();
    void deletedDuringAFrame();
    void teardownInEveryOrder();
    void reentrantChanges_data();
    void reentrantChanges();
    void deepChain();
    void wideTree();

private:
    // Shared by the scenes of all tests. Each Scene is local to a test function, so it is gone
    // before the engine is.
    QQmlEngine m_engine;
};

void tst_Lifetime::animationTargetIsReleased_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("node destroyed") << "destroy";
    // The test matches this text by its start and its end, so it must begin with "destroy" and end
    // with "running".
    QTest::newRow("node destroyed while the animation runs") << "destroy running";
    QTest::newRow("animation replaced") << "replace";
    QTest::newRow("animation cleared") << "clear";
}

void tst_Lifetime::animationTargetIsReleased()
{
    QFETCH(QString, how);
    Scene scene(m_engine);
    // The precondition: setAnimation() in the scene has made leaf1 the target. Without it the null
    // check below would prove nothing.
    QCOMPARE(scene.firstAnimation->target(), scene.leaf1.data());

    if (how.endsWith("running"))
        scene.firstAnimation->start();
    // secondAnimation already drives leaf2, so handing it to leaf1 warns. The expectation has to
    // be set before the call, and the test fails if the warning does not come.
    if (how == "replace")
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("already drives another"));
    if (how.startsWith("destroy"))
        delete scene.leaf1;
    else
        scene.leaf1->setAnimation(how == "replace" ? scene.secondAnimation.data() : nullptr);

    QCOMPARE(scene.firstAnimation->target(), nullptr);
    // Runs the animation to its end with no target, which would expose a leftover pointer to the
    // old node.
    scene.firstAnimation->start();
    QTRY_VERIFY(!scene.firstAnimation->isRunning());
}

void tst_Lifetime::deadTargetsInTables()
{
    Scene scene(m_engine);
    scene.frame(50);
    // Three properties are animated: the root's value and the box's x and y.
    QCOMPARE(scene.blend->frameData().size(), 3);

    // The box dies while the tables computed for frame 50 still have entries for its properties.
    delete scene.box;
    scene.frame(60);
    scene.blend->setWeight(0.25);

    // The weight is the share of the second source: 0.75 * 60 + 0.25 * 1600 = 45 + 400 = 445.
    QCOMPARE(scene.value(), 0.75 * 60 + 0.25 * 1600);
    scene.blend->setWeight(0);
    QCOMPARE(scene.value(), 60.0);
}

// A group keeps a raw pointer to a target set from script (a binding would clear it): the leaf
// watches the targets it sampled and leaves a dead one out.
void tst_Lifetime::deadTargetSetFromScript()
{
    Scene scene(m_engine);
    QQmlComponent component(&m_engine);
    component.setData("import QtQuick; Item {}", QUrl());
    std::unique_ptr<QObject> item(component.create());
    QVERIFY(item);
    // The group at index 1 animates x, which is why the new item's x is checked below.
    auto *group = qobject_cast<QQuickKeyframeGroup *>(QQmlListReference(scene.first, "keyframeGroups").at(1));
    group->setTargetObject(item.get());
    scene.frame(50);
    QCOMPARE(item->property("x").toDouble(), 5.0);

    // From here on the group's target pointer dangles, and the leaf's last table still lists the
    // item.
    item.reset();
    // Two frames, since the first one meets the dead target and the second must go on leaving it
    // out.
    scene.frame(60);
    scene.frame(70);

    // Only the entry for x is gone. The two others are still blended, value to 35 + 850 = 885.
    QCOMPARE(scene.blend->frameData().size(), 2);
    QCOMPARE(scene.value(), 0.5 * 70 + 0.5 * 1700);
}

// The Timeline keeps listing a group destroyed after it was added from script.
void tst_Lifetime::deadGroupStillListed()
{
    Scene scene(m_engine);
    auto *group = new QQuickKeyframeGroup(scene.first);
    group->setTargetObject(scene.box);
    group->setProperty(QStringLiteral("z"));
    QQmlListReference(scene.first, "keyframeGroups").append(group);
    scene.frame(50);
    // The added group brings z as a fourth property beside value, x and y.
    QCOMPARE(scene.blend->frameData().size(), 4);

    // The timeline's list is not told, so the next frames walk over an entry whose group no longer
    // exists.
    delete group;
    scene.frame(60);
    scene.frame(70);

    QCOMPARE(scene.blend->frameData().size(), 3);
    QCOMPARE(scene.value(), 0.5 * 70 + 0.5 * 1700);
    QCOMPARE(scene.box->property("y").toDouble(), 14.0);
    QCOMPARE(scene.box->property("x").toDouble(), 7.0);
}

// A handler on the animation's targetChanged(), which fires from the node's destructor, gives
// the dying node another animation: the node does not take it.
void tst_Lifetime::dyingNodeTakesNoNewAnimation()
{
    Scene scene(m_engine);
    // The handler runs inside the delete below and needs the node itself, so its address is taken
    // beforehand.
    QTimelineAnimationNode *dying = scene.leaf1;
    Hook hook(scene.firstAnimation, SIGNAL(targetChanged()),
              [&] { dying->setAnimation(scene.secondAnimation); });

    delete scene.leaf1;

    // Had the dying node taken the animation, leaf2 would have lost it, and the animation would be
    // left with a destroyed target.
    QCOMPARE(scene.secondAnimation->target(), scene.leaf2.data());
    scene.secondAnimation->start();
    QTRY_VERIFY(!scene.secondAnimation->isRunning());
    QCOMPARE(scene.leaf2->currentFrame(), 100.0);
}

void tst_Lifetime::deletedDuringAFrame_data()
{
    QTest::addColumn<QString>("victim");
    QTest::addColumn<bool>("later");
    QTest::addColumn<bool>("duringOutput");

    // Gives 6 victims * 2 ways to delete * 2 moments = 24 rows.
    for (const char *victim : { "first", "firstAnimation", "leaf1", "leaf2", "blend", "box" }) {
        for (bool later : { false, true }) {
            for (bool duringOutput : { false, true }) {
                QTest::addRow("%s, %s, during %s", victim, later ? "deleteLater" : "delete",
                              duringOutput ? "output" : "propagation")
                        << QString::fromLatin1(victim) << later << duringOutput;
            }
        }
    }
}

// The victim is deleted from a handler of the leaf's frameDataChanged() (propagation) or of the
// written target property (output); the tree goes on working with what is left.
void tst_Lifetime::deletedDuringAFrame()
{
    QFETCH(QString, victim);
    QFETCH(bool, later);
    QFETCH(bool, duringOutput);

    Scene scene(m_engine);
    scene.frame(10);
    // The timeline and the animation are found by name below the root. The nodes have no parent
    // there and the box is reached through a property, so those are picked by hand, with the blend
    // as the last case.
    const QPointer<QObject> target = scene.root->findChild<QObject *>(victim)
            ? scene.root->findChild<QObject *>(victim)
            : victim == "box"           ? scene.box.data()
            : victim == "leaf1"         ? static_cast<QObject *>(scene.leaf1)
            : victim == "leaf2"         ? static_cast<QObject *>(scene.leaf2)
                                        : static_cast<QObject *>(scene.blend);
    QVERIFY(target);
    // The two moments have different senders: leaf1 announces its new table, while the root
    // reports the value that the blend has just written.
    Hook hook(duringOutput ? scene.root.get() : static_cast<QObject *>(scene.leaf1),
              duringOutput ? SIGNAL(valueChanged()) : SIGNAL(frameDataChanged()), [&] {
                  // A plain delete destroys the victim while the signal is still being emitted, in
                  // some rows even the sender itself. deleteLater() leaves it alive until the
                  // posted events are sent below.
                  if (later)
                      target->deleteLater();
                  else
                      delete target;
              });

    // Only leaf1 moves, from frame 10 to 20, which is enough to set off either hook: value goes
    // from (10 + 1100) / 2 = 555 to (20 + 1100) / 2 = 560.
    scene.leaf1->setCurrentFrame(20);
    // Deferred deletions are asked for by type, so they are carried out here without returning to
    // an event loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!target);
    scene.frame(30);
    if (scene.blend)
        scene.blend->setWeight(0.9);

    // Survivors must refer to what is left: where the victim was one of these objects, its
    // QPointer is null and the accessor has to return null too.
    if (scene.leaf1) {
        QCOMPARE(scene.leaf1->timeline(), scene.first.data());
        QCOMPARE(scene.leaf1->animation(), scene.firstAnimation.data());
    }
    if (scene.blend) {
        QCOMPARE(scene.blend->source1(), scene.leaf1.data());
        QCOMPARE(scene.blend->source2(), scene.leaf2.data());
    }
}

void tst_Lifetime::teardownInEveryOrder()
{
    // Must start sorted, because next_permutation() returns false only on wrapping round to the
    // sorted order. This gives all 6! = 720 orders, each on a new scene.
    std::vector<int> order { 0, 1, 2, 3, 4, 5 };
    do {
        Scene scene(m_engine);
        scene.frame(40);
        const std::vector<QPointer<QObject>> objects { scene.first.data(), scene.firstAnimation.data(),
                                                       scene.box.data(), scene.leaf1.data(),
                                                       scene.leaf2.data(), scene.blend.data() };
        for (int index : order) {
            // The numbers in order index this list. An object that went along with an earlier one
            // is null here, so it is not deleted twice.
            delete objects[index];
            // leaf1 gets a frame it did not have before, so that the step does real work after
            // each deletion.
            scene.frame(scene.leaf1 ? scene.leaf1->currentFrame() + 1 : 50);
            // Switches between 0.25 and 0.75, so each call is a real change of weight.
            if (scene.blend)
                scene.blend->setWeight(scene.blend->weight() == 0.25 ? 0.75 : 0.25);
            if (scene.firstAnimation)
                QCOMPARE(scene.firstAnimation->target(), scene.leaf1.data());
            if (scene.leaf1)
                QCOMPARE(scene.leaf1->timeline(), scene.first.data());
            if (scene.blend)
                QCOMPARE(scene.blend->source1(), scene.leaf1.data());
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

void tst_Lifetime::reentrantChanges_data()
{
    QTest::addColumn<QString>("change");
    QTest::newRow("weight of the writing node") << "weight";
    QTest::newRow("weight of the node above") << "parent weight";
    QTest::newRow("source of the writing node") << "source";
}

// A write of the output pass runs a handler that changes the tree. Once the frame has settled,
// every table is what a fresh recomputation with the latest weights and sources gives.
void tst_Lifetime::reentrantChanges()
{
    QFETCH(QString, change);
    Scene scene(m_engine);
    TestLeaf other;
    QQmlProperty value(scene.root.get(), "value");
    // A table set by hand for the same property that the leaves animate, so that a switch to this
    // source shows in the result.
    other.publish({ { value, 5000.0 } });
    QBlendAnimationNode parent;
    parent.setSource1(scene.blend);
    parent.setSource2(&other);
    // At weight 0 the parent shows only the blend below it, until the "parent weight" row changes
    // that from the handler.
    parent.setWeight(0);
    scene.frame(10);

    // The hook fires once, so the write that follows from the change does not change the tree
    // again. It is declared after the nodes it captures and is therefore destroyed before them.
    Hook hook(scene.root.get(), SIGNAL(valueChanged()), [&] {
        if (change == "weight")
            scene.blend->setWeight(0.75);
        else if (change == "parent weight")
            parent.setWeight(0.5);
        else
            scene.blend->setSource2(&other);
    });
    scene.leaf1->setCurrentFrame(20);
    scene.leaf2->setCurrentFrame(20); // the next frame, once the change has been made

    // The reference: a new node with the same sources and the final weight, never touched by a
    // handler during a write.
    QBlendAnimationNode fresh;
    fresh.setSource1(scene.leaf1);
    fresh.setSource2(scene.blend->source2());
    fresh.setWeight(scene.blend->weight());
    // Emitted by hand, as no frame changes here; the scene's blend and the fresh node both have
    // leaf1 as a source.
    Q_EMIT scene.leaf1->frameDataChanged();
    QCOMPARE(scene.blend->frameData(), fresh.frameData());
    QBlendAnimationNode freshParent;
    freshParent.setSource1(&fresh);
    freshParent.setSource2(&other);
    freshParent.setWeight(parent.weight());
    Q_EMIT other.frameDataChanged();
    QCOMPARE(parent.frameData(), freshParent.frameData());
}

// A change at the leaf reaches the root of a chain of 1,000 blend nodes. The stack that the
// climb takes is printed: it stops growing beyond the levels that recurse.
void tst_Lifetime::deepChain()
{
    constexpr int depth = 1000;
    TestLeaf leaf;
    QObject target;
    std::vector<std::unique_ptr<QBlendAnimationNode>> chain;
    for (int i = 0; i < depth; ++i) {
        chain.push_back(std::make_unique<QBlendAnimationNode>());
        // The nodes are held by pointer, so their addresses stay valid as sources while the vector
        // grows.
        chain.back()->setSource1(i == 0 ? static_cast<QBlendTreeNode *>(&leaf) : chain[i - 1].get());
    }
    char base = 0;
    quintptr deepest = 0;
    // Connected to the top node, so the slot runs at the end of the climb, and the address of its
    // local shows how deep the stack is at that point.
    connect(chain.back().get(), &QBlendTreeNode::frameDataChanged, this, [&deepest] {
        char here = 0;
        deepest = quintptr(&here);
    });

    leaf.publish({ { QQmlProperty(&target, "objectName"), QStringLiteral("deep") } });

    QCOMPARE(chain.back()->frameData().size(), 1);
    // The difference is positive where the stack grows downward. It is only printed and no limit
    // is checked.
    qInfo("stack taken by a change climbing %d levels: %u bytes", depth,
          unsigned(quintptr(&base) - deepest));
    chain.clear(); // from the leaf up: each node's input dies first
}

void tst_Lifetime::wideTree()
{
    constexpr int leafCount = 1000;
    std::vector<std::unique_ptr<TestLeaf>> leaves;
    std::vector<std::unique_ptr<QObject>> targets;
    std::vector<std::unique_ptr<QBlendAnimationNode>> blends;
    std::vector<QBlendTreeNode *> level;
    for (int i = 0; i < leafCount; ++i) {
        leaves.push_back(std::make_unique<TestLeaf>());
        targets.push_back(std::make_unique<QObject>());
        level.push_back(leaves.back().get());
    }
    // Pairs the nodes level by level: 1000, 500, 250, 125, 63, 32, 16, 8, 4, 2, 1. On an odd level
    // the last node gets a blend of its own with one source, so no leaf is dropped.
    while (level.size() > 1) {
        std::vector<QBlendTreeNode *> above;
        for (size_t i = 0; i < level.size(); i += 2) {
            blends.push_back(std::make_unique<QBlendAnimationNode>());
            blends.back()->setSource1(level[i]);
            if (i + 1 < level.size())
                blends.back()->setSource2(level[i + 1]);
            above.push_back(blends.back().get());
        }
        level = above;
    }
    QBlendTreeNode *root = level.front();
    root->setOutputEnabled(true);

    // Each leaf publishes on its own, so the tree goes through a thousand separate updates.
    for (int i = 0; i < leafCount; ++i)
        leaves[i]->publish({ { QQmlProperty(targets[i].get(), "objectName"), QString::number(i) } });

    // No two leaves share a target, so the root's table has one entry for each leaf.
    QCOMPARE(root->frameData().size(), leafCount);
    // The last leaf sits on the branch with the one-source blends. Its text must arrive unmixed,
    // as no other leaf has an entry for that property.
    QCOMPARE(targets[leafCount - 1]->objectName(), QString::number(leafCount - 1));
}

QTEST_MAIN(tst_Lifetime)

#include "tst_lifetime.moc"
