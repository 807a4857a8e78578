// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "stepdriver.h"

#include <qblendanimationnode.h>
#include <qblendspacenode.h>
#include <qtimelineanimationnode.h>

#include <QtCore/private/qabstractanimation_p.h>
#include <QtGui/qquaternion.h>
#include <QtGui/qvector3d.h>
#include <QtQml/qqmlcomponent.h>
#include <QtQml/qqmlcontext.h>
#include <QtQml/qqmlengine.h>
#include <QtQml/qqmlproperty.h>
#include <QtQuickTimeline/private/qquickkeyframe_p.h>
#include <QtQuickTimeline/private/qquicktimeline_p.h>
#include <QtQuickTimeline/private/qquicktimelineanimation_p.h>
#include <QtTest/qtest.h>

#include <memory>

using Pose = QHash<QQmlProperty, QVariant>;

// The generated character as balsam converts it, driven by a tree: Qt Quick Timeline is the
// oracle, each clip's Timeline applying itself to the joints.
class tst_Character3D : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void clipsHoldEveryJoint();
    void weightsMixThePoses_data();
    void weightsMixThePoses();
    void maskConfinesTheWaveToTheArm();
    void nodIsAddedToTheGait();
    void pausedTreeShowsTheTimelinesPose();
    void exampleTakesBalsamsClips();
    void exampleKeepsTheGaitInStep_data();
    void exampleKeepsTheGaitInStep();

private:
    void turnAway();
    Pose read() const;
    Pose timelinePose(int clip, qreal frame);
    Pose output(QBlendTreeNode *node);
    void play(const char *leaf, int clip, qreal frame);
    void verifyMix(const Pose &mixed, const Pose &a, const Pose &b, qreal weight) const;
    QObject *joint(const char *id) const;

    StepDriver m_driver;
    QQmlEngine *m_engine = nullptr;
    std::unique_ptr<QObject> m_root;
    QList<QQuickTimeline *> m_clips;
    QList<QQmlProperty> m_properties;
};

void tst_Character3D::initTestCase()
{
    QUnifiedTimer::instance()->setConsistentTiming(true);
    m_driver.install();
    m_engine = new QQmlEngine(this);
    QQmlComponent component(m_engine, QUrl::fromLocalFile(QFINDTESTDATA("data/character.qml")));
    m_root.reset(component.create());
    QVERIFY2(m_root, qPrintable(component.errorString()));

    // balsam's Timelines are the character's direct children, in the glTF file's order.
    QObject *character = m_root->property("character").value<QObject *>();
    m_clips = character->findChildren<QQuickTimeline *>(Qt::FindDirectChildrenOnly);
    QList<qreal> lengths;
    for (QQuickTimeline *clip : std::as_const(m_clips))
        lengths.append(clip->endFrame());
    QCOMPARE(lengths, QList<qreal>({ 1600, 800, 500, 1000, 2000 }));
    QVERIFY(m_clips[0]->enabled());
    m_clips[0]->setEnabled(false);

    auto groups = m_clips[0]->keyframeGroups();
    for (qsizetype i = 0; i < groups.count(&groups); ++i) {
        const QQuickKeyframeGroup *group = groups.at(&groups, i);
        m_properties.append(QQmlProperty(group->target(), group->property()));
    }
}

void tst_Character3D::cleanupTestCase()
{
    m_root.reset();
    delete m_engine;
}

// Every clip animates the rotation of all eleven joints and the position of the hips, so two
// clips mix property by property and none keeps a value from one side only.
void tst_Character3D::clipsHoldEveryJoint()
{
    QCOMPARE(m_properties.size(), 12);
    for (QQuickTimeline *clip : std::as_const(m_clips)) {
        auto groups = clip->keyframeGroups();
        QList<QQmlProperty> properties;
        for (qsizetype i = 0; i < groups.count(&groups); ++i) {
            const QQuickKeyframeGroup *group = groups.at(&groups, i);
            QVERIFY(m_properties.contains(QQmlProperty(group->target(), group->property())));
            properties.append(QQmlProperty(group->target(), group->property()));
        }
        QCOMPARE(properties.size(), m_properties.size());
    }
}

// A Node ignores a rotation within about 1e-3 rad of its current one, so every check first
// writes a pose far from any that the clips hold.
void tst_Character3D::turnAway()
{
    for (QQmlProperty &property : m_properties) {
        if (property.name() == QLatin1String("rotation"))
            property.write(QQuaternion::fromEulerAngles(100, 100, 100));
        else
            property.write(QVector3D(7, 7, 7));
    }
}

Pose tst_Character3D::read() const
{
    Pose pose;
    for (const QQmlProperty &property : m_properties)
        pose.insert(property, property.read());
    return pose;
}

// What the clip's Timeline applies itself, with no leaf on it: a leaf warns about a Timeline
// that is enabled under it.
Pose tst_Character3D::timelinePose(int clip, qreal frame)
{
    const auto leaves = m_root->findChildren<QTimelineAnimationNode *>();
    for (QTimelineAnimationNode *leaf : leaves)
        leaf->setTimeline(nullptr);
    turnAway();
    m_clips[clip]->setCurrentFrame(frame);
    m_clips[clip]->setEnabled(true);
    const Pose pose = read();
    m_clips[clip]->setEnabled(false);
    return pose;
}

// The tree's pose: output switched on over a pose turned away, so that it writes every joint.
Pose tst_Character3D::output(QBlendTreeNode *node)
{
    turnAway();
    node->setOutputEnabled(true);
    const Pose pose = read();
    node->setOutputEnabled(false);
    return pose;
}

void tst_Character3D::play(const char *leaf, int clip, qreal frame)
{
    auto *node = m_root->property(leaf).value<QTimelineAnimationNode *>();
    node->setTimeline(m_clips[clip]);
    node->setCurrentFrame(frame);
}

static bool sameRotation(const QQuaternion &a, const QQuaternion &b)
{
    return a == b || a == -b;
}

void tst_Character3D::weightsMixThePoses_data()
{
    QTest::addColumn<int>("firstClip");
    QTest::addColumn<qreal>("firstFrame");
    QTest::addColumn<int>("secondClip");
    QTest::addColumn<qreal>("secondFrame");
    QTest::addColumn<qreal>("weight");

    // Clips: 0 idle, 1 walk, 2 run, 3 wave, 4 nod. Frames are milliseconds; keyframes fall on
    // sixteenths of a clip, so most frames below lie between two keyframes.
    QTest::newRow("idle at 0") << 0 << 0.0 << 1 << 0.0 << 0.0;
    QTest::newRow("idle between keyframes at 0") << 0 << 537.5 << 1 << 210.0 << 0.0;
    QTest::newRow("walk between keyframes at 1") << 0 << 537.5 << 1 << 210.0 << 1.0;
    QTest::newRow("walk at its last frame at 1") << 0 << 0.0 << 1 << 800.0 << 1.0;
    QTest::newRow("run below 0 takes walk") << 1 << 333.3 << 2 << 111.1 << -0.5;
    QTest::newRow("run above 1 takes run") << 1 << 333.3 << 2 << 111.1 << 1.5;
    QTest::newRow("walk and run at 0.5") << 1 << 333.3 << 2 << 111.1 << 0.5;
    QTest::newRow("idle and run at 0.5") << 0 << 1234.0 << 2 << 499.0 << 0.5;
    QTest::newRow("wave and nod at 0.25") << 3 << 640.0 << 4 << 1500.0 << 0.25;
    QTest::newRow("walk with itself at 0.5") << 1 << 100.0 << 1 << 600.0 << 0.5;
}

void tst_Character3D::weightsMixThePoses()
{
    QFETCH(int, firstClip);
    QFETCH(qreal, firstFrame);
    QFETCH(int, secondClip);
    QFETCH(qreal, secondFrame);
    QFETCH(qreal, weight);

    const Pose a = timelinePose(firstClip, firstFrame);
    const Pose b = timelinePose(secondClip, secondFrame);
    play("first", firstClip, firstFrame);
    play("second", secondClip, secondFrame);
    auto *blend = m_root->property("blend").value<QBlendAnimationNode *>();
    blend->setWeight(weight);
    verifyMix(output(blend), a, b, weight);
}

// At the limits every joint holds exactly what a clip's Timeline applies; between them a
// rotation is QQuaternion::nlerp of the two and a position mixes per component in single
// precision.
void tst_Character3D::verifyMix(const Pose &mixed, const Pose &a, const Pose &b, qreal weight) const
{
    const float w = float(weight);
    for (const QQmlProperty &property : std::as_const(m_properties)) {
        const QString joint = qmlContext(property.object())->nameForObject(property.object());
        if (property.name() == QLatin1String("rotation")) {
            const auto actual = mixed[property].value<QQuaternion>();
            const auto qa = a[property].value<QQuaternion>();
            const auto qb = b[property].value<QQuaternion>();
            if (weight <= 0 || weight >= 1) {
                QVERIFY2(sameRotation(actual, weight <= 0 ? qa : qb), qPrintable(joint));
            } else {
                const QQuaternion expected = QQuaternion::nlerp(qa, qb, w);
                QVERIFY2(qFuzzyCompare(actual, expected), qPrintable(joint));
            }
        } else {
            const auto actual = mixed[property].value<QVector3D>();
            const auto pa = a[property].value<QVector3D>();
            const auto pb = b[property].value<QVector3D>();
            if (weight <= 0 || weight >= 1)
                QVERIFY2(actual == (weight <= 0 ? pa : pb), qPrintable(joint));
            else
                QCOMPARE(actual, (1 - w) * pa + w * pb);
        }
    }
}

// balsam's ids live in the context of the objects that Character.qml creates.
QObject *tst_Character3D::joint(const char *id) const
{
    const QObject *hips = m_properties.constFirst().object();
    return qmlContext(hips)->objectForName(QString::fromLatin1(id));
}

// A mask on the left shoulder with its descendants takes the wave for the shoulder and the
// elbow only; every other joint keeps the walk, though the wave clip moves the whole body.
void tst_Character3D::maskConfinesTheWaveToTheArm()
{
    const Pose walk = timelinePose(1, 300);
    const Pose wave = timelinePose(3, 400);
    play("walk", 1, 300);
    play("wave", 3, 400);
    QQmlListReference targets(m_root->property("armMask").value<QObject *>(), "targets");
    targets.clear();
    targets.append(joint("shoulder_L"));
    const Pose waving = output(m_root->property("waving").value<QBlendTreeNode *>());

    const QList<QObject *> arm { joint("shoulder_L"), joint("elbow_L") };
    int fromWave = 0;
    for (const QQmlProperty &property : std::as_const(m_properties)) {
        const bool inArm = arm.contains(property.object());
        fromWave += inArm;
        const QVariant &expected = (inArm ? wave : walk)[property];
        if (property.name() == QLatin1String("rotation")) {
            QVERIFY(
                sameRotation(waving[property].value<QQuaternion>(), expected.value<QQuaternion>()));
        } else {
            QCOMPARE(waving[property], expected);
        }
    }
    QCOMPARE(fromWave, 2);
    const QQmlProperty spine(joint("spine"), QStringLiteral("rotation"));
    QVERIFY(!sameRotation(walk[spine].value<QQuaternion>(), wave[spine].value<QQuaternion>()));
}

// The nod's change from its first frame, added to the walk by the additive rules: a rotation
// turns by the change after the base, a position adds the difference.
void tst_Character3D::nodIsAddedToTheGait()
{
    const Pose walk = timelinePose(1, 300);
    const Pose nod = timelinePose(4, 500);
    const Pose rest = timelinePose(4, 0);
    play("walk", 1, 300);
    play("nod", 4, 500);
    play("rest", 4, 0);
    const Pose nodded = output(m_root->property("nodded").value<QBlendTreeNode *>());

    for (const QQmlProperty &property : std::as_const(m_properties)) {
        const QString name = qmlContext(property.object())->nameForObject(property.object());
        if (property.name() == QLatin1String("rotation")) {
            QQuaternion change = rest[property].value<QQuaternion>().normalized().conjugated()
                * nod[property].value<QQuaternion>();
            if (change.scalar() < 0)
                change = -change;
            const QQuaternion expected
                = (walk[property].value<QQuaternion>() * change.normalized()).normalized();
            QVERIFY2(qFuzzyCompare(nodded[property].value<QQuaternion>(), expected),
                     qPrintable(name));
        } else {
            QCOMPARE(nodded[property].value<QVector3D>(),
                     walk[property].value<QVector3D>() + nod[property].value<QVector3D>()
                         - rest[property].value<QVector3D>());
        }
    }
    const QQmlProperty head(joint("head"), QStringLiteral("rotation"));
    QVERIFY(!sameRotation(nodded[head].value<QQuaternion>(), walk[head].value<QQuaternion>()));
}

// A paused leaf at its default frame, before the clip's first keyframe, shows what the clip's
// Timeline shows there: the rest pose that balsam declares on the joints (no rotation, the
// hips at their height), not the origin.
void tst_Character3D::pausedTreeShowsTheTimelinesPose()
{
    QQmlComponent component(m_engine, QUrl::fromLocalFile(QFINDTESTDATA("data/paused.qml")));
    const std::unique_ptr<QObject> tree(
        component.createWithInitialProperties({ { "tree", true } }));
    QVERIFY2(tree, qPrintable(component.errorString()));
    const std::unique_ptr<QObject> timeline(
        component.createWithInitialProperties({ { "tree", false } }));
    QVERIFY2(timeline, qPrintable(component.errorString()));

    // balsam's ids live in the context of the objects that Character.qml creates.
    const auto jointOf = [](const QObject *root, const QObject *joint) {
        QObject *character = root->property("character").value<QObject *>();
        return qmlContext(character->findChildren<QObject *>().constFirst())
            ->objectForName(qmlContext(joint)->nameForObject(joint));
    };
    for (const QQmlProperty &property : std::as_const(m_properties)) {
        const QString name = qmlContext(property.object())->nameForObject(property.object());
        const QQmlProperty shown(jointOf(tree.get(), property.object()), property.name());
        const QQmlProperty expected(jointOf(timeline.get(), property.object()), property.name());
        if (property.name() == QLatin1String("rotation")) {
            QVERIFY2(sameRotation(shown.read().value<QQuaternion>(),
                                  expected.read().value<QQuaternion>()),
                     qPrintable(name));
            QVERIFY2(sameRotation(shown.read().value<QQuaternion>(), QQuaternion()),
                     qPrintable(name));
        } else {
            QCOMPARE(shown.read(), expected.read());
            QVERIFY(shown.read().value<QVector3D>().y() > 0.9f);
        }
    }
}

// The example takes balsam's Timelines and their own animations, unchanged but for the first
// clip disabled and the locomotion clips' animations stopped: the blend space plays those. The
// nod and the wave leaves play their clips from the start at their animations' pace; the nod's
// reference stays at its first frame.
void tst_Character3D::exampleTakesBalsamsClips()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    QQmlComponent component(m_engine, QUrl::fromLocalFile(QStringLiteral(EXAMPLE_QML)));
    const std::unique_ptr<QObject> example(component.create());
    QVERIFY2(example, qPrintable(component.errorString()));
    m_driver.step(0);
    for (int step = 0; step < 20; ++step)
        m_driver.step();
    const auto *space = example->findChild<QBlendSpaceNode *>();
    QVERIFY(space);
    QList<qreal> lengths;
    const auto leaves = example->findChildren<QTimelineAnimationNode *>();
    for (const QTimelineAnimationNode *leaf : leaves) {
        QVERIFY(!leaf->timeline()->enabled());
        if (leaf->objectName() == QLatin1String("reference")) {
            QCOMPARE(leaf->currentFrame(), 0.0);
            continue;
        }
        const bool driven = space->sourceList().contains(leaf);
        QCOMPARE(leaf->animation()->isRunning(), !driven);
        if (!driven)
            QCOMPARE(leaf->currentFrame(), 320.0);
        lengths.append(leaf->timeline()->endFrame());
    }
    // idle, walk, run, nod, wave
    QCOMPARE(lengths, QList<qreal>({ 1600, 800, 500, 2000, 1000 }));
}

void tst_Character3D::exampleKeepsTheGaitInStep_data()
{
    QTest::addColumn<qreal>("speed");
    QTest::addColumn<QList<int>>("mixed");
    QTest::addColumn<qreal>("cycle");

    // Clips: 0 idle (1600 ms), 1 walk (800 ms), 2 run (500 ms); the cycle is the mean of the
    // mixed clips' lengths, weighted by their shares.
    QTest::newRow("idle and walk") << 0.25 << QList<int> { 0, 1 } << 0.75 * 1600 + 0.25 * 800;
    QTest::newRow("slow walk") << 0.6 << QList<int> { 0, 1 } << 0.4 * 1600 + 0.6 * 800;
    QTest::newRow("walk and run") << 1.5 << QList<int> { 1, 2 } << 0.5 * 800 + 0.5 * 500;
    QTest::newRow("run alone") << 2.0 << QList<int> { 2 } << 500.0;
}

// At a speed between two clips of different lengths both leaves stand at the same point of
// their cycles, on every tick and across the wrap, and the phase moves by the time over the
// mixed cycle; a clip outside the mix is left where it is.
void tst_Character3D::exampleKeepsTheGaitInStep()
{
    QFETCH(qreal, speed);
    QFETCH(QList<int>, mixed);
    QFETCH(qreal, cycle);

    QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
    QQmlComponent component(m_engine, QUrl::fromLocalFile(QStringLiteral(EXAMPLE_QML)));
    const std::unique_ptr<QObject> example(component.create());
    QVERIFY2(example, qPrintable(component.errorString()));
    example->setProperty("speed", speed);
    m_driver.step(0);
    const auto *space = example->findChild<QBlendSpaceNode *>();
    QVERIFY(space);
    QList<QTimelineAnimationNode *> leaves;
    QList<qreal> frames;
    for (QBlendTreeNode *source : space->sourceList()) {
        leaves.append(qobject_cast<QTimelineAnimationNode *>(source));
        frames.append(leaves.constLast()->currentFrame());
    }

    int wraps = 0;
    for (int step = 0; step < 120; ++step) {
        const qreal before = space->phase();
        m_driver.step();
        qreal advance = space->phase() - before;
        if (advance < 0) {
            advance += 1;
            ++wraps;
        }
        QCOMPARE(advance, 16 / cycle);
        for (int clip : std::as_const(mixed)) {
            QCOMPARE(leaves[clip]->currentFrame(),
                     space->phase() * leaves[clip]->timeline()->endFrame());
        }
    }
    QVERIFY(wraps > 0);
    for (int clip = 0; clip < leaves.size(); ++clip) {
        if (!mixed.contains(clip))
            QCOMPARE(leaves[clip]->currentFrame(), frames[clip]);
    }
}

QTEST_MAIN(tst_Character3D)

#include "tst_character3d.moc"
