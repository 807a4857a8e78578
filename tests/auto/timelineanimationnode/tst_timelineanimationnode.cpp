// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "testnodes.h"

#include <qtimelineanimationnode.h>

#include <QtGui/qcolor.h>
#include <QtGui/qvector3d.h>
#include <QtQml/qqmlcomponent.h>
#include <QtQml/qqmlengine.h>
#include <QtQuickTimeline/private/qquicktimeline_p.h>
#include <QtQuickTimeline/private/qquicktimelineanimation_p.h>
#include <QtTest/qsignalspy.h>
#include <QtTest/qtest.h>

#include <memory>

// Exercises how QTimelineAnimationNode samples the keyframe groups of a timeline into its frame
// data table, in which order its signals come, and when it warns. The node samples only while it
// has an animation, so the usual course is to set a timeline and an animation, write frames, and
// compare the table, the signal log or the target's properties. init() loads the document afresh
// before every test function and data row, so a test may delete or rewire its timelines and
// animations without disturbing the next. The helpers child() and key() both work on that shared
// root object.
class tst_TimelineAnimationNode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void initialState();
    void becomingCompleteSamplesAtStoredFrame();
    void frameChanges_data();
    void frameChanges();
    void withoutAnimationNothingIsSampled();
    void withoutAnimationWarnsOnce_data();
    void withoutAnimationWarnsOnce();
    void samplesEveryGroupAtTheFrame();
    void settingTheSameReferenceDoesNothing();
    void animationTargetFollowsTheNode();
    void emptyTimelinePublishesEmptyTable();
    void laterGroupWinsAndTargetlessGroupIsSkipped();
    void destroyedTimelineKeepsTable();
    void destroyedAnimationStopsSampling();
    void runningAnimationDrivesTheNode();
    void copyKeepsItsFrame();
    void timelineChangesTakeEffectAtTheNextFrame_data();
    void groupsThatCannotWriteWarnOnce();
    void timelineChangesTakeEffectAtTheNextFrame();

private:
    // Searches the whole object tree below the root by objectName and type. A name that is missing
    // or belongs to another type gives null.
    template<typename T>
    T *child(const char *name) { return m_root->findChild<T *>(QString::fromLatin1(name)); }
    // Builds the same kind of key the frame data table uses. Two QQmlProperty values are equal
    // when they name the same property of the same object, so a freshly built one finds the node's
    // entry.
    QQmlProperty key(const char *name) { return QQmlProperty(m_root.get(), QString::fromLatin1(name)); }

    // Has the test object as parent, yet cleanup() deletes it after each test. Deleting a child
    // takes it off its parent's list, so it is not deleted twice.
    QQmlEngine *m_engine = nullptr;
    std::unique_ptr<QObject> m_root;
};

// Runs before each test function and each data row. The check makes a document that fails to load
// end the test here, with the QML error as the message, before a test body could use a null root.
void tst_TimelineAnimationNode::init()
{
    m_engine = new QQmlEngine(this);
    QQmlComponent component(m_engine, QUrl::fromLocalFile(QFINDTESTDATA("data/timelines.qml")));
    m_root.reset(component.create());
    QVERIFY2(m_root, qPrintable(component.errorString()));
}

// The root goes first because objects made by a QML engine must not outlive it.
void tst_TimelineAnimationNode::cleanup()
{
    m_root.reset();
    delete m_engine;
}

void tst_TimelineAnimationNode::initialState()
{
    QTimelineAnimationNode node;
    QCOMPARE(node.animation(), nullptr);
    QCOMPARE(node.timeline(), nullptr);
    QCOMPARE(node.currentFrame(), -1.0);
    QVERIFY(node.frameData().isEmpty());
    QVERIFY(!node.outputEnabled());
}

// Sets the timeline first and the animation second, so the log shows which of the two steps starts
// sampling. The node samples as soon as it has both, without waiting for a frame to be written.
void tst_TimelineAnimationNode::becomingCompleteSamplesAtStoredFrame()
{
    QTimelineAnimationNode node;
    QStringList log;
    logSignal(log, &node, &QBlendTreeNode::frameDataChanged, "frameData");
    logSignal(log, &node, &QTimelineAnimationNode::animationChanged, "animation");
    logSignal(log, &node, &QTimelineAnimationNode::timelineChanged, "timeline");

    node.setTimeline(child<QQuickTimeline>("timeline"));
    QCOMPARE(log, QStringList { "timeline" });
    QVERIFY(node.frameData().isEmpty());

    auto *animation = child<QQuickTimelineAnimation>("animation");
    node.setAnimation(animation);
    // The table is already new when animationChanged arrives, so a listener to that signal can
    // read the matching frame data.
    QCOMPARE(log, (QStringList { "timeline", "frameData", "animation" }));
    QCOMPARE(animation->target(), &node);
    QCOMPARE(node.frameData().size(), 3);
    // No frame has been written, so the stored frame is still the initial -1. The expected value
    // comes from asking the timeline's first group for its own value at -1.
    QCOMPARE(node.frameData().value(key("value")).toDouble(),
             child<QQuickTimeline>("timeline")->findChild<QQuickKeyframeGroup *>()->evaluate(-1).toDouble());
}

// Each row stores one frame, writes another, and says whether the second write counts as a change.
void tst_TimelineAnimationNode::frameChanges_data()
{
    QTest::addColumn<qreal>("stored");
    QTest::addColumn<qreal>("written");
    QTest::addColumn<bool>("changes");

    // The first two rows lie on either side of a relative tolerance. A step of 1e-11 on 100 is a
    // relative 1e-13 and is ignored, while 1e-9 is a relative 1e-11 and counts.
    QTest::newRow("within tolerance of 100") << 100.0 << 100.00000000001 << false;
    QTest::newRow("beyond tolerance of 100") << 100.0 << 100.000000001 << true;
    QTest::newRow("0 and 0") << 0.0 << 0.0 << false;
    QTest::newRow("0 and -0") << 0.0 << -0.0 << false;
    // Next to zero a relative tolerance shrinks to nothing, so even 1e-300 has to count as a
    // change.
    QTest::newRow("0 and the smallest change") << 0.0 << 1e-300 << true;
    QTest::newRow("nan and nan") << qQNaN() << qQNaN() << true;
    // Infinities need rows of their own because a relative check on the difference misjudges them.
    // Opposite infinities differ by infinity, which is not greater than infinity, so they would
    // pass as equal. Equal infinities differ by NaN, which fails every comparison, so they would
    // pass as changed.
    QTest::newRow("infinity and minus infinity") << qInf() << -qInf() << true;
    QTest::newRow("minus infinity and infinity") << -qInf() << qInf() << true;
    QTest::newRow("infinity and infinity") << qInf() << qInf() << false;
    QTest::newRow("minus infinity and minus infinity") << -qInf() << -qInf() << false;
}

void tst_TimelineAnimationNode::frameChanges()
{
    QFETCH(qreal, stored);
    QFETCH(qreal, written);
    QFETCH(bool, changes);

    QTimelineAnimationNode node;
    node.setTimeline(child<QQuickTimeline>("timeline"));
    node.setAnimation(child<QQuickTimelineAnimation>("animation"));
    node.setCurrentFrame(stored);
    // Logging starts after the stored frame is in place, so signals from the setup do not end up
    // in the log.
    QStringList log;
    logSignal(log, &node, &QBlendTreeNode::frameDataChanged, "frameData");
    logSignal(log, &node, &QTimelineAnimationNode::currentFrameChanged, "currentFrame");

    node.setCurrentFrame(written);

    // An accepted frame publishes the new table before it announces the frame number, while an
    // ignored one sends neither signal.
    const QStringList expected = changes ? QStringList { "frameData", "currentFrame" } : QStringList();
    QCOMPARE(log, expected);
    // An ignored write must leave the stored number untouched. After writing 100.00000000001 the
    // node still holds exactly 100, so many tiny steps cannot creep away from the frame that was
    // sampled.
    if (!changes)
        QVERIFY(qIsNaN(stored) || node.currentFrame() == stored);
}

// The frame is kept and announced even though nothing can be sampled, so the number is there when
// an animation arrives later.
void tst_TimelineAnimationNode::withoutAnimationNothingIsSampled()
{
    QTimelineAnimationNode node;
    node.setTimeline(child<QQuickTimeline>("timeline"));
    QStringList log;
    logSignal(log, &node, &QBlendTreeNode::frameDataChanged, "frameData");
    logSignal(log, &node, &QTimelineAnimationNode::currentFrameChanged, "currentFrame");

    node.setCurrentFrame(50);

    QCOMPARE(log, QStringList { "currentFrame" });
    QCOMPARE(node.currentFrame(), 50.0);
    QVERIFY(node.frameData().isEmpty());
}

// Writing a frame or enabling output is what makes the missing animation worth a warning. A bare
// node that is never used stays silent.
void tst_TimelineAnimationNode::withoutAnimationWarnsOnce_data()
{
    QTest::addColumn<QByteArray>("declaration");
    QTest::addColumn<bool>("writeFrames");
    QTest::addColumn<bool>("enableOutput");
    QTest::addColumn<bool>("warns");
    const QByteArray bare = "TimelineAnimationNode {}";
    QTest::newRow("frame written") << bare << true << false << true;
    QTest::newRow("output enabled") << bare << false << true << true;
    QTest::newRow("neither") << bare << false << false << false;
    QTest::newRow("frame declared")
        << QByteArray("TimelineAnimationNode { currentFrame: 10 }") << false << false << true;
    // The frame is declared ahead of the animation, yet no warning may come, so the node must not
    // judge a declaration by the order of its bindings.
    QTest::newRow("animation declared after the frame")
        << QByteArray("TimelineAnimationNode { currentFrame: 10; outputEnabled: true;\n"
                      "    animation: TimelineAnimation {} }")
        << true << true << false;
}

// A node that can never sample says so once, where the document declares it.
void tst_TimelineAnimationNode::withoutAnimationWarnsOnce()
{
    QFETCH(QByteArray, declaration);
    QFETCH(bool, writeFrames);
    QFETCH(bool, enableOutput);
    QFETCH(bool, warns);
    // ignoreMessage() swallows one matching message and fails the test if none arrives. Together
    // with failOnWarning() below, a row that warns has to do so exactly once, and any other row
    // not at all.
    if (warns) {
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression("leaf\\.qml:3:1: QML TimelineAnimationNode: this "
                                                "node has no animation"));
    }
    QTest::failOnWarning(QRegularExpression("."));
    QQmlComponent component(m_engine);
    component.setData("import QtQuick.Timeline\nimport Morvane\n" + declaration,
                      QUrl("file:leaf.qml"));
    std::unique_ptr<QObject> object(component.create());
    auto *node = qobject_cast<QTimelineAnimationNode *>(object.get());
    QVERIFY2(node, qPrintable(component.errorString()));
    node->setTimeline(child<QQuickTimeline>("timeline"));
    // Writes frames 20 and 30, so a node that warned on each write would be caught at the second.
    for (int frame = 20; writeFrames && frame < 40; frame += 10)
        node->setCurrentFrame(frame);
    // Enables, disables and enables again, so a warning repeated at each switch would be caught
    // too.
    node->setOutputEnabled(enableOutput);
    node->setOutputEnabled(false);
    node->setOutputEnabled(enableOutput);
}

// With output enabled one frame has two results, and both are checked: the entries in the table
// and the values written to the target object.
void tst_TimelineAnimationNode::samplesEveryGroupAtTheFrame()
{
    QTimelineAnimationNode node;
    node.setTimeline(child<QQuickTimeline>("timeline"));
    node.setAnimation(child<QQuickTimelineAnimation>("animation"));
    node.setOutputEnabled(true);

    node.setCurrentFrame(50);

    const FrameData &frameData = node.frameData();
    QCOMPARE(frameData.size(), 3);
    QCOMPARE(frameData.value(key("value")).toDouble(), 50.0);
    QCOMPARE(frameData.value(key("colour")).value<QColor>(), QColor(100, 100, 100));
    // Frame 50 lies halfway along. The position reaches (10, 20, 30) at frame 100, so linear
    // interpolation gives (5, 10, 15) here.
    QCOMPARE(frameData.value(key("position")).value<QVector3D>(), QVector3D(5, 10, 15));
    QCOMPARE(m_root->property("value").toDouble(), 50.0);
    QCOMPARE(m_root->property("colour").value<QColor>(), QColor(100, 100, 100));
    QCOMPARE(m_root->property("position").value<QVector3D>(), QVector3D(5, 10, 15));
}

void tst_TimelineAnimationNode::settingTheSameReferenceDoesNothing()
{
    QTimelineAnimationNode node;
    node.setTimeline(child<QQuickTimeline>("timeline"));
    node.setAnimation(child<QQuickTimelineAnimation>("animation"));
    QStringList log;
    logSignal(log, &node, &QBlendTreeNode::frameDataChanged, "frameData");
    logSignal(log, &node, &QTimelineAnimationNode::animationChanged, "animation");
    logSignal(log, &node, &QTimelineAnimationNode::timelineChanged, "timeline");

    // Hands the node the very pointers it already holds. It must return early, without sampling
    // again or sending a signal.
    node.setTimeline(node.timeline());
    node.setAnimation(node.animation());
    QVERIFY(log.isEmpty());

    // A different timeline does get through, which shows that the log was empty for the right
    // reason. As with the animation, the table changes before the reference is announced.
    node.setTimeline(child<QQuickTimeline>("overlapping"));
    QCOMPARE(log, (QStringList { "frameData", "timeline" }));
}

// An animation has a single target, so the node has to claim it when set and let it go when
// replaced, but only as long as the target is still this node.
void tst_TimelineAnimationNode::animationTargetFollowsTheNode()
{
    auto *first = child<QQuickTimelineAnimation>("animation");
    auto *second = child<QQuickTimelineAnimation>("other");
    QTimelineAnimationNode node;
    QTimelineAnimationNode otherNode;

    node.setAnimation(first);
    node.setAnimation(second);
    QCOMPARE(second->target(), &node);
    QCOMPARE(first->target(), nullptr); // let go of, not left pointing at the node

    // The second animation still drives the first node at this point. Taking it over is allowed,
    // but it has to be reported.
    QTest::ignoreMessage(QtWarningMsg,
                         QRegularExpression("the animation already drives another "
                                            "TimelineAnimationNode: .* from now on this one"));
    otherNode.setAnimation(second);
    QCOMPARE(second->target(), &otherNode);
    node.setAnimation(nullptr); // no longer the target: left alone
    QCOMPARE(second->target(), &otherNode);
}

// An empty timeline counts as a valid source. Its table is published with one signal, and the
// three entries of the previous timeline do not linger.
void tst_TimelineAnimationNode::emptyTimelinePublishesEmptyTable()
{
    QTimelineAnimationNode node;
    node.setTimeline(child<QQuickTimeline>("timeline"));
    node.setAnimation(child<QQuickTimelineAnimation>("animation"));
    QCOMPARE(node.frameData().size(), 3);
    QSignalSpy spy(&node, &QBlendTreeNode::frameDataChanged);

    node.setTimeline(child<QQuickTimeline>("empty"));

    QCOMPARE(spy.count(), 1);
    QVERIFY(node.frameData().isEmpty());
}

// The table holds one entry for each property, so groups that drive the same property share a key
// and the later one's value stays. A group without a target has no key and adds nothing, which
// leaves one entry in all.
void tst_TimelineAnimationNode::laterGroupWinsAndTargetlessGroupIsSkipped()
{
    QTimelineAnimationNode node;
    node.setTimeline(child<QQuickTimeline>("overlapping"));
    node.setAnimation(child<QQuickTimelineAnimation>("animation"));
    node.setCurrentFrame(100);

    QCOMPARE(node.frameData().size(), 1);
    QCOMPARE(node.frameData().value(key("value")).toDouble(), 3.0);
}

// Losing the timeline is announced, but the last sampled values stay, so whatever reads the table
// keeps the pose of frame 100.
void tst_TimelineAnimationNode::destroyedTimelineKeepsTable()
{
    QTimelineAnimationNode node;
    node.setTimeline(child<QQuickTimeline>("timeline"));
    node.setAnimation(child<QQuickTimelineAnimation>("animation"));
    node.setCurrentFrame(100);
    QSignalSpy timelineSpy(&node, &QTimelineAnimationNode::timelineChanged);
    QSignalSpy frameDataSpy(&node, &QBlendTreeNode::frameDataChanged);

    // Deleting a child also takes it off its parent, so cleanup() does not delete the timeline a
    // second time.
    delete child<QQuickTimeline>("timeline");

    QCOMPARE(timelineSpy.count(), 1);
    QCOMPARE(frameDataSpy.count(), 0);
    QCOMPARE(node.timeline(), nullptr);
    QCOMPARE(node.frameData().value(key("value")).toDouble(), 100.0);
}

// The node has to clear its pointer when the animation dies. The frame written afterwards then
// samples nothing and the table keeps its three entries.
void tst_TimelineAnimationNode::destroyedAnimationStopsSampling()
{
    QTimelineAnimationNode node;
    node.setTimeline(child<QQuickTimeline>("timeline"));
    node.setAnimation(child<QQuickTimelineAnimation>("animation"));
    QSignalSpy animationSpy(&node, &QTimelineAnimationNode::animationChanged);
    QSignalSpy frameDataSpy(&node, &QBlendTreeNode::frameDataChanged);

    delete child<QQuickTimelineAnimation>("animation");
    node.setCurrentFrame(20);

    QCOMPARE(animationSpy.count(), 1);
    QCOMPARE(node.animation(), nullptr);
    QCOMPARE(frameDataSpy.count(), 0);
    QCOMPARE(node.frameData().size(), 3);
}

// No frame is written by hand here. The animation writes currentFrame on its target, which
// setAnimation() made this node.
void tst_TimelineAnimationNode::runningAnimationDrivesTheNode()
{
    QTimelineAnimationNode node;
    node.setTimeline(child<QQuickTimeline>("timeline"));
    auto *animation = child<QQuickTimelineAnimation>("animation");
    node.setAnimation(animation);
    node.setOutputEnabled(true);

    animation->start();

    // Runs the event loop until the animation stops, since the animation cannot advance without
    // it. The checks that follow therefore see the end frame.
    QTRY_VERIFY(!animation->isRunning());
    QCOMPARE(node.currentFrame(), 100.0);
    QCOMPARE(m_root->property("value").toDouble(), 100.0);
    QCOMPARE(m_root->property("position").value<QVector3D>(), QVector3D(10, 20, 30));
}

// Frames after the first update the table where it stands only while no one else holds it.
void tst_TimelineAnimationNode::copyKeepsItsFrame()
{
    QTimelineAnimationNode node;
    node.setTimeline(child<QQuickTimeline>("timeline"));
    node.setAnimation(child<QQuickTimelineAnimation>("animation"));
    // Two frames are written before the copy is taken, so the node is already past its first
    // sample and may be updating the table in place.
    node.setCurrentFrame(10);
    node.setCurrentFrame(20);
    const FrameData atTwenty = node.frameData();

    // The copy now holds the table as well. If frame 30 or 40 were written in place regardless,
    // atTwenty would read 40 instead of 20.
    node.setCurrentFrame(30);
    node.setCurrentFrame(40);

    QCOMPARE(atTwenty.value(key("value")).toDouble(), 20.0);
    QCOMPARE(node.frameData().value(key("value")).toDouble(), 40.0);
    QCOMPARE(node.frameData().size(), 3);
}

// Each row names one change and lists, in sorted order, the properties of the root object that the
// next frame should yield.
void tst_TimelineAnimationNode::timelineChangesTakeEffectAtTheNextFrame_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QStringList>("keys");

    QTest::newRow("group property") << "property" << QStringList { "colour", "position", "width" };
    QTest::newRow("group target") << "target" << QStringList { "colour", "position" };
    QTest::newRow("group added") << "add" << QStringList { "colour", "position", "value", "z" };
    QTest::newRow("table changed by a consumer")
            << "consumer" << QStringList { "colour", "position", "value" };
}

void tst_TimelineAnimationNode::timelineChangesTakeEffectAtTheNextFrame()
{
    QFETCH(QString, change);
    QFETCH(QStringList, keys);

    auto *timeline = child<QQuickTimeline>("timeline");
    QTimelineAnimationNode node;
    node.setTimeline(timeline);
    node.setAnimation(child<QQuickTimelineAnimation>("animation"));
    // Two frames get the node past its first sample, so anything it remembers about the groups is
    // in use before the timeline changes underneath it.
    node.setCurrentFrame(10);
    node.setCurrentFrame(20);

    // Finds the first group, the one that drives "value". That is why "value" is missing from the
    // expected keys once this group is given another property or target.
    auto *group = timeline->findChild<QQuickKeyframeGroup *>();
    QObject other;
    if (change == "property") {
        // This sets the name of the property the group drives. It takes one argument, unlike
        // QObject::setProperty(), which takes a name and a value.
        group->setProperty("width");
    } else if (change == "target") {
        // A plain QObject has no "value", so the group can no longer write. It is left out of the
        // table, and the warning about it is expected.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("has no property \"value\""));
        group->setTargetObject(&other);
    } else if (change == "add") {
        // The timeline becomes the parent and so owns the new group, but the group takes part only
        // once it is appended to the keyframeGroups list.
        auto *added = new QQuickKeyframeGroup(timeline);
        added->setTargetObject(m_root.get());
        added->setProperty("z");
        QQmlListReference(timeline, "keyframeGroups").append(added);
    } else {
        // Edits the node's own table through the returned reference, as a consumer could. The next
        // frame has to bring back "colour", which a node that only refreshed existing entries
        // would miss.
        node.frameData().insert(key("extra"), 1);
        node.frameData().remove(key("colour"));
    }
    node.setCurrentFrame(50);

    QStringList names;
    // Only entries on the root object are counted. The names are sorted afterwards so that the
    // comparison does not depend on the table's order of iteration.
    for (auto it = node.frameData().cbegin(); it != node.frameData().cend(); ++it) {
        if (it.key().object() == m_root.get())
            names.append(it.key().name());
    }
    names.sort();
    QCOMPARE(names, keys);
    QCOMPARE(node.frameData().value(key("colour")).value<QColor>(), QColor(100, 100, 100));
}

// A group that writes nothing says so, once, and is left out; the others are sampled.
void tst_TimelineAnimationNode::groupsThatCannotWriteWarnOnce()
{
    auto *mistakes = child<QQuickTimeline>("mistakes");
    QTimelineAnimationNode node;
    // Each message is expected once, and any further warning fails the test. The three cases are a
    // property that does not exist, one that is read-only, and one whose type does not fit the
    // keyframe values.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("KeyframeGroup on .* has no property \"missing\""));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("KeyframeGroup on .* cannot write the read-only property \"fixed\""));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("KeyframeGroup on .* gives values of a type that cannot be written to \"label.pixelSize\""));
    QTest::failOnWarning(QRegularExpression("."));

    node.setTimeline(mistakes);
    node.setAnimation(child<QQuickTimelineAnimation>("animation"));
    node.setOutputEnabled(true);
    for (qreal frame : { 10, 100 })
        node.setCurrentFrame(frame);
    // Leaves the timeline and comes back to it. The groups are the same ones, so the warnings
    // already given must not be repeated.
    node.setTimeline(child<QQuickTimeline>("timeline"));
    node.setTimeline(mistakes);
    node.frameData(); // the next frame samples afresh
    node.setCurrentFrame(50);

    // Only the group that can write is left in the table, and its value has also reached the
    // target object.
    QCOMPARE(node.frameData().keys(), QList<QQmlProperty> { key("value") });
    QCOMPARE(m_root->property("value"), node.frameData().value(key("value")));
}

// Creates the application object that the QML engine and the event loop need. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_TimelineAnimationNode)

#include "tst_timelineanimationnode.moc"
