// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "stepdriver.h"
#include "testtables.h"

#include <qblendanimationnode.h>
#include <qselectornode.h>
#include <qtimelineanimationnode.h>

#include <QtCore/private/qabstractanimation_p.h>
#include <QtCore/qabstractanimation.h>
#include <QtGui/qcolor.h>
#include <QtGui/qquaternion.h>
#include <QtGui/qvector3d.h>
#include <QtQml/qqmlcomponent.h>
#include <QtQml/qqmlengine.h>
#include <QtQml/qqmlexpression.h>
#include <QtQuickTimeline/private/qquickkeyframe_p.h>
#include <QtQuickTimeline/private/qquicktimeline_p.h>
#include <QtQuickTimeline/private/qquicktimelineanimation_p.h>
#include <QtTest/qsignalspy.h>
#include <QtTest/qtest.h>

#include <cstring>
#include <memory>
#include <vector>

using Weights = QList<qreal>;

// At tick, currentIndex is set to index.
struct Switch
{
    // Counted in clock steps from the start of the row; the change is made before the step that
    // follows, so 0 means before any step.
    int tick;
    int index;
};
// After tick steps of the clock, the weights and the fading flag.
struct Check
{
    int tick;
    // One entry per source in list order, after normalising, so the entries add up to 1 unless no
    // source has a weight.
    Weights weights;
    bool fading;
};
// Lets these lists travel as columns of test data through addColumn() and QFETCH.
Q_DECLARE_METATYPE(QList<Switch>)
Q_DECLARE_METATYPE(QList<Check>)

class tst_SelectorNode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    // QtTest calls init() and cleanup() around each data row, not just each function, so rows
    // share no engine and no document.
    void init();
    void cleanup();

    void initialState();
    void weightsOverTime_data();
    void weightsOverTime();
    void foldMatchesBlendChains_data();
    void foldMatchesBlendChains();
    void atRestTheCurrentTableIsTaken();
    void emissions();
    void indexOutsideFadesEverythingOut_data();
    void indexOutsideFadesEverythingOut();
    void cyclesAreRefusedInPlace();
    void destroyedSourceCountsAsWeightZero();
    void destroyedByAHandler_data();
    void destroyedByAHandler();
    void changedDurationWhileFading();

    void documentStartsAtRest();
    void showsWhatTheTimelineShows();
    void assignedSourcesKeepTheirWeights();
    void nonFiniteDurationCountsAsZero_data();
    void nonFiniteDurationCountsAsZero();
    void listReadersShowTheCurrentMixWhateverTheOrder_data();
    void listReadersShowTheCurrentMixWhateverTheOrder();
    void reassignedListSwitchesToTheNewCurrent_data();
    void reassignedListSwitchesToTheNewCurrent();
    void sourceDestroyedWhileFadingLeavesAtTheNextTick();
    void longListsAssignInOnePass();
    void switchAtCycleEnd_data();
    void switchAtCycleEnd();
    void incomingTakesTheOutgoingPhase();

private:
    static void flush()
    {
        // A started animation joins the clock through queued calls, a few levels deep.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // Flushes before each step so that an animation started by the test or by the step before has
    // joined the clock when it moves. The last flush delivers what the final step queued before
    // the test reads any state.
    void ticks(int count)
    {
        for (int i = 0; i < count; ++i) {
            flush();
            m_driver.step();
        }
        flush();
    }
    // Makes m_target the object whose properties the table names. The :: is needed because this
    // member hides the free function of the same name.
    FrameData toFrameData(const Table &table) { return ::toFrameData(&m_target, table); }
    // Goes through the list property's own append function, the way the QML engine fills a list,
    // so the node's handling of refused and null entries is exercised too.
    static void append(QSelectorNode &node, const QList<QBlendTreeNode *> &sources)
    {
        auto list = node.sources();
        for (QBlendTreeNode *source : sources)
            list.append(&list, source);
    }
    // Three leaves a, b, c in a selector at rest on a, crossfading over 160 ms (10 ticks).
    void setUpLeaves(QSelectorNode &node)
    {
        // The list is filled while the duration is still its default 0, so a takes full weight
        // without a fade.
        append(node, { &m_a, &m_b, &m_c });
        node.setCrossfadeDuration(160);
        m_a.publish(toFrameData({ { "p", 0.0 } }));
        m_b.publish(toFrameData({ { "p", 1.0 } }));
        m_c.publish(toFrameData({ { "p", 2.0 } }));
    }
    // Compares with a tolerance because weights are built up in steps such as 0.1, which a double
    // cannot hold exactly. Lists of different length never match, so a missing or extra slot is
    // caught.
    static bool near(const Weights &actual, const Weights &expected)
    {
        if (actual.size() != expected.size())
            return false;
        for (qsizetype i = 0; i < actual.size(); ++i) {
            if (qAbs(actual[i] - expected[i]) > 1e-9)
                return false;
        }
        return true;
    }
    static QByteArray describe(const Weights &weights)
    {
        // Seventeen significant digits tell any two doubles apart; the default six could print a
        // failing pair as equal numbers.
        QStringList parts;
        for (qreal weight : weights)
            parts.append(QString::number(weight, 'g', 17));
        return parts.join(QLatin1String(", ")).toLatin1();
    }
    // Stricter than ==: the types must be the same, and 0.0 differs from -0.0. Comparing bytes
    // suits the plain values in these tables (real, bool, int, vector, quaternion) but would not
    // suit a type that holds pointers or padding.
    static bool sameBits(const QVariant &a, const QVariant &b)
    {
        if (a.metaType() != b.metaType())
            return false;
        // A QColor also stores its colour spec and a padding field, so its four 16-bit channels
        // are compared instead of its bytes.
        if (a.metaType() == QMetaType::fromType<QColor>())
            return a.value<QColor>().rgba64() == b.value<QColor>().rgba64();
        // Two invalid variants have the same type and no data to compare, so they count as equal
        // before memcmp is reached.
        return !a.isValid()
            || std::memcmp(a.constData(), b.constData(), a.metaType().sizeOf()) == 0;
    }
    // Finds by objectName at any depth below the root; null if no object has that name or the one
    // that has it is not a T.
    template<typename T> T *child(const char *name)
    {
        return m_root->findChild<T *>(QString::fromLatin1(name));
    }
    // Evaluates in the root object's context, so the script can call the document's functions and
    // use its ids. QVERIFY2 returns from this helper only: a failure is recorded, but the calling
    // test goes on.
    void run(const char *script)
    {
        QQmlExpression expression(qmlContext(m_root.get()), m_root.get(),
                                  QString::fromLatin1(script));
        expression.evaluate();
        QVERIFY2(!expression.hasError(), qPrintable(expression.error().toString()));
    }
    // Replaces the previous document. m_selector stays null for a document without an object named
    // "selector"; such tests reach their node through made().
    void load(const char *file = "data/states.qml")
    {
        QQmlComponent component(m_engine, QUrl::fromLocalFile(QFINDTESTDATA(file)));
        m_root.reset(component.create());
        QVERIFY2(m_root, qPrintable(component.errorString()));
        m_selector = child<QSelectorNode>("selector");
    }
    // The node that a script last stored in the root's "made" property, or null if that holds no
    // blend tree node. The document side keeps it; callers must not delete it.
    QBlendTreeNode *made() const
    {
        return qobject_cast<QBlendTreeNode *>(m_root->property("made").value<QObject *>());
    }
    QSelectorNode *madeSelector() const { return qobject_cast<QSelectorNode *>(made()); }

    StepDriver m_driver;
    // Receives what an enabled output writes. It is shared by the tests, so a test that checks for
    // the absence of a write first sets the property itself.
    TableTarget m_target;
    // Live as long as the test object, so they outlast the nodes that tests create on the stack.
    // Their tables carry over from one test to the next until published anew.
    TestLeaf m_a, m_b, m_c;
    QQmlEngine *m_engine = nullptr;
    // Must be destroyed before m_engine, which its objects and bindings depend on; cleanup() keeps
    // that order.
    std::unique_ptr<QObject> m_root;
    // Not owned: it points into the tree under m_root and is valid from load() until cleanup().
    QSelectorNode *m_selector = nullptr;
};

void tst_SelectorNode::initTestCase()
{
    // With consistent timing each step advances animations by the fixed timer interval instead of
    // by measured time, so the expected weights do not depend on how fast the machine runs.
    QUnifiedTimer::instance()->setConsistentTiming(true);
    m_driver.install();
}

void tst_SelectorNode::cleanupTestCase()
{
    m_driver.uninstall();
}

void tst_SelectorNode::init()
{
    m_engine = new QQmlEngine(this);
}

void tst_SelectorNode::cleanup()
{
    // The document goes before its engine, since its objects still use the engine while they are
    // destroyed.
    m_root.reset();
    delete m_engine;
    m_engine = nullptr;
    // No crossfade of one test ticks on in the next.
    ticks(1);
}

// Pins the defaults that other tests build on: index 0 and duration 0 mean that the first source
// appended becomes current without a fade.
void tst_SelectorNode::initialState()
{
    QSelectorNode node;
    QCOMPARE(node.currentIndex(), 0);
    QCOMPARE(node.crossfadeDuration(), 0);
    QCOMPARE(node.weights(), Weights());
    QCOMPARE(node.fading(), false);
    auto list = node.sources();
    QCOMPARE(list.count(&list), 0);
    QVERIFY(node.frameData().isEmpty());
}

void tst_SelectorNode::weightsOverTime_data()
{
    QTest::addColumn<int>("duration");
    QTest::addColumn<QList<Switch>>("switches");
    QTest::addColumn<QList<Check>>("checks");

    // 160 ms crossfades: each 16 ms tick moves a raw weight by 0.1.
    QTest::newRow("plain switch") << 160 << QList<Switch> { { 0, 1 } }
                                  << QList<Check> { { 0, { 1, 0, 0 }, true },
                                                    { 3, { 0.7, 0.3, 0 }, true },
                                                    { 9, { 0.1, 0.9, 0 }, true },
                                                    { 10, { 0, 1, 0 }, false },
                                                    { 12, { 0, 1, 0 }, false } };
    // Raw weights move towards their goals separately and are then divided by their sum. At tick 4
    // they are 0.6, 0.4, 0; one step after the second switch they are 0.5, 0.3, 0.1, with sum 0.9.
    // At tick 10 only the third is left, at raw 0.6, which already shows as 1, but fading lasts
    // until its raw weight reaches 1 at tick 14.
    QTest::newRow("interrupted: each weight goes on from where it stands")
        << 160 << QList<Switch> { { 0, 1 }, { 4, 2 } }
        << QList<Check> { { 4, { 0.6, 0.4, 0 }, true },
                          { 5, { 0.5 / 0.9, 0.3 / 0.9, 0.1 / 0.9 }, true },
                          { 8, { 0.2 / 0.6, 0, 0.4 / 0.6 }, true },
                          { 10, { 0, 0, 1 }, true },
                          { 14, { 0, 0, 1 }, false } };
    // The way back takes only as long as the way already gone: four ticks out to 0.6 and 0.4, four
    // ticks home, so the fade ends at tick 8 and not at 14.
    QTest::newRow("switch back returns the same way")
        << 160 << QList<Switch> { { 0, 1 }, { 4, 0 } }
        << QList<Check> { { 2, { 0.8, 0.2, 0 }, true },
                          { 6, { 0.8, 0.2, 0 }, true },
                          { 8, { 1, 0, 0 }, false } };
    QTest::newRow("duration 0 switches at once")
        << 0 << QList<Switch> { { 0, 1 }, { 2, 2 } }
        << QList<Check> { { 0, { 0, 1, 0 }, false }, { 2, { 0, 0, 1 }, false } };
    // Two sources lie between old and new here, yet the switch is complete at tick 0, before the
    // clock has moved at all.
    QTest::newRow("negative duration counts as 0")
        << -50 << QList<Switch> { { 0, 2 } } << QList<Check> { { 0, { 0, 0, 1 }, false } };
    // No fade starts, so the flag stays false although the duration is 160.
    QTest::newRow("switch to the current index does nothing")
        << 160 << QList<Switch> { { 0, 0 } } << QList<Check> { { 0, { 1, 0, 0 }, false } };
}

// Runs one clock through all checks of a row instead of starting anew for each, so checks must be
// listed in rising order of tick.
void tst_SelectorNode::weightsOverTime()
{
    QFETCH(int, duration);
    QFETCH(QList<Switch>, switches);
    QFETCH(QList<Check>, checks);

    QSelectorNode node;
    setUpLeaves(node);
    node.setCrossfadeDuration(duration);
    QCOMPARE(node.weights(), (Weights { 1, 0, 0 }));
    QCOMPARE(node.fading(), false);

    int tick = 0;
    // The last tick whose switches were made. A check leaves the inner loop without stepping, so
    // the next one enters again at the same tick; this keeps the switches of that tick from being
    // made twice.
    int switched = -1;
    for (const Check &check : checks) {
        // Makes the switches due at this tick, then stops if the check is due too, else steps. A
        // check at the tick of a switch therefore sees the state just after the switch.
        for (;;) {
            for (const Switch &change : switches) {
                if (change.tick == tick && switched < tick)
                    node.setCurrentIndex(change.index);
            }
            switched = tick;
            if (tick == check.tick)
                break;
            ticks(1);
            ++tick;
        }
        QVERIFY2(near(node.weights(), check.weights),
                 QByteArray("tick " + QByteArray::number(tick) + ": " + describe(node.weights())));
        QCOMPARE(node.fading(), check.fading);
    }
}

void tst_SelectorNode::foldMatchesBlendChains_data()
{
    QTest::addColumn<Table>("a");
    QTest::addColumn<Table>("b");
    QTest::addColumn<Table>("c");
    QTest::addColumn<QList<Switch>>("switches");
    QTest::addColumn<int>("tickCount");

    // 160 ms crossfades, so that each tick moves a weight before normalising by 0.1.
    const Table reals[] = { { { "p", 0.0 }, { "q", 10.0 } },
                            { { "p", 1.0 }, { "q", 20.0 } },
                            { { "p", 3.0 }, { "q", 40.0 } } };
    const Table types[] = { { { "p", QColor(10, 200, 30) },
                              { "q", QVector3D(1, 2, 3) },
                              { "r", QQuaternion::fromEulerAngles(10, 0, 0) } },
                            { { "p", QColor(250, 20, 130, 100) },
                              { "q", QVector3D(-4, 0.5f, 9) },
                              { "r", QQuaternion::fromEulerAngles(0, 80, 0) } },
                            { { "p", QColor(0, 0, 255) },
                              { "q", QVector3D(7, 7, -7) },
                              { "r", QQuaternion::fromEulerAngles(0, 0, 170) } } };
    // Each property is missing from one of the three tables, and the bool and int values are types
    // that differ from the reals beside them, so the fold has to cope with keys that only some
    // sources bring.
    const Table partial[] = { { { "p", 0.0 }, { "q", true } },
                              { { "p", 5.0 }, { "r", 2 } },
                              { { "r", 12 }, { "q", false } } };
    // The weights then: 0.5, 0.25, 0.25; 0, 0.7, 0.3; 0.6, 0, 0.4.
    const QList<Switch> threeWay { { 0, 1 }, { 4, 2 } };
    // The second switch comes at tick 10, when the first fade is complete, so a has weight 0 and
    // the fold must begin with b. Three more ticks give 0, 0.7, 0.3.
    const QList<Switch> laterTwo { { 0, 1 }, { 10, 2 } };
    // From 0.4, 0, 0.6 at tick 6 the index returns to 0, and by tick 8 the weights are 0.6, 0,
    // 0.4. The current source is then the first in the fold, while in the other rows it is the
    // last.
    const QList<Switch> currentFirst { { 0, 2 }, { 6, 0 } };
    QTest::newRow("reals, three sources") << reals[0] << reals[1] << reals[2] << threeWay << 6;
    QTest::newRow("reals, first source at 0") << reals[0] << reals[1] << reals[2] << laterTwo << 13;
    QTest::newRow("mixed types, three sources")
        << types[0] << types[1] << types[2] << threeWay << 6;
    QTest::newRow("mixed types, first source at 0")
        << types[0] << types[1] << types[2] << laterTwo << 13;
    QTest::newRow("mixed types, current source first in the fold")
        << types[0] << types[1] << types[2] << currentFirst << 8;
    QTest::newRow("properties held by some sources only")
        << partial[0] << partial[1] << partial[2] << threeWay << 6;
    QTest::newRow("properties held by some sources only, first at 0")
        << partial[0] << partial[1] << partial[2] << laterTwo << 13;
}

// While fading, the table is that of a chain of blend nodes over the sources with a weight,
// each next one at w_k / (w_1 + ... + w_k): the same bits.
void tst_SelectorNode::foldMatchesBlendChains()
{
    QFETCH(Table, a);
    QFETCH(Table, b);
    QFETCH(Table, c);
    QFETCH(QList<Switch>, switches);
    QFETCH(int, tickCount);

    QSelectorNode node;
    append(node, { &m_a, &m_b, &m_c });
    node.setCrossfadeDuration(160);
    // The loop ends in mid-fade on purpose: at rest there would be one table and nothing to fold.
    // No step is made after it, so the weights hold still while the tables are published and
    // compared.
    for (int tick = 0; tick < tickCount; ++tick) {
        for (const Switch &change : switches) {
            if (change.tick == tick)
                node.setCurrentIndex(change.index);
        }
        ticks(1);
    }
    QVERIFY(node.fading());
    m_a.publish(toFrameData(a));
    m_b.publish(toFrameData(b));
    m_c.publish(toFrameData(c));

    const Weights weights = node.weights();
    const QList<QBlendTreeNode *> leaves { &m_a, &m_b, &m_c };
    // Owns the blend nodes; below is only a pointer to the top of the chain, or to the first leaf
    // with a weight while the chain is still empty.
    std::vector<std::unique_ptr<QBlendAnimationNode>> chain;
    QBlendTreeNode *below = nullptr;
    qreal sum = 0;
    int active = 0;
    for (qsizetype i = 0; i < leaves.size(); ++i) {
        // Skipped sources must not take part even at weight 0, because a blend node over them
        // could still add their keys to the result.
        if (weights[i] <= 0)
            continue;
        ++active;
        // The running sum includes this source. For weights 0.5, 0.25, 0.25 the first blend gets
        // 0.25 / 0.75, a third, and the second 0.25 / 1, which gives each leaf back its own share.
        sum += weights[i];
        if (!below) {
            below = leaves[i];
            continue;
        }
        chain.push_back(std::make_unique<QBlendAnimationNode>());
        chain.back()->setSource1(below);
        chain.back()->setSource2(leaves[i]);
        // The fraction set next is always below 1, because sum already holds an earlier positive
        // weight; 2 therefore makes sure that the second call passes a different value.
        chain.back()->setWeight(2);
        chain.back()->setWeight(weights[i] / sum);
        below = chain.back().get();
    }
    // With a single source the chain would be that leaf itself and the comparison would prove
    // nothing about folding.
    QVERIFY(active >= 2);

    const FrameData expected = below->frameData();
    const FrameData actual = node.frameData();
    // Equal keys first: the loop below walks only the expected table, so an extra entry in the
    // actual one would go unseen.
    QCOMPARE(actual.keys(), expected.keys());
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        QVERIFY2(sameBits(actual.value(it.key()), it.value()),
                 qPrintable(it.key().name() + QLatin1String(": ")
                            + QDebug::toString(actual.value(it.key())) + QLatin1String(" vs ")
                            + QDebug::toString(it.value())));
    }
}

// With no fade under way the node's table equals the current source's. The second publish swaps p
// for q and r, so a node that merged new entries into its old table would fail.
void tst_SelectorNode::atRestTheCurrentTableIsTaken()
{
    QSelectorNode node;
    setUpLeaves(node);
    node.setCrossfadeDuration(0);
    node.setCurrentIndex(2);
    QCOMPARE(node.frameData(), m_c.frameData());
    m_c.publish(toFrameData({ { "q", 7.0 }, { "r", QColor(Qt::red) } }));
    QCOMPARE(node.frameData(), m_c.frameData());
}

void tst_SelectorNode::emissions()
{
    QSelectorNode node;
    setUpLeaves(node);
    QSignalSpy frameData(&node, &QBlendTreeNode::frameDataChanged);
    QSignalSpy weights(&node, &QSelectorNode::weightsChanged);
    QSignalSpy fading(&node, &QSelectorNode::fadingChanged);

    // At rest: the current source's emissions only.
    m_a.publish(m_a.frameData());
    m_b.publish(m_b.frameData());
    m_c.publish(m_c.frameData());
    ticks(3);
    // Only the emission of a counts. The three idle ticks add none, so a node at rest does no work
    // on the clock.
    QCOMPARE(frameData.count(), 1);
    QCOMPARE(weights.count(), 0);

    // A switch with a crossfade moves nothing until the first tick.
    frameData.clear();
    node.setCurrentIndex(1);
    QCOMPARE(frameData.count(), 0);
    QCOMPARE(weights.count(), 0);
    // The flag changes with the switch itself, a tick before any weight does.
    QCOMPARE(fading.count(), 1);

    // While fading: one per tick and one per emission of a source with a weight.
    ticks(4);
    QCOMPARE(frameData.count(), 4);
    QCOMPARE(weights.count(), 4);
    m_a.publish(m_a.frameData());
    m_b.publish(m_b.frameData());
    m_c.publish(m_c.frameData());
    // Four ticks plus one each for a and b, which have weights 0.6 and 0.4; c is at 0 and its
    // emission is not passed on.
    QCOMPARE(frameData.count(), 6);

    // At the end of the crossfade, and at rest after it.
    ticks(10);
    // Ten ticks were run but only six were left of the fade: 6 + 6 frame changes, 4 + 6 weight
    // changes. The four ticks at rest add nothing.
    QCOMPARE(frameData.count(), 12);
    QCOMPARE(weights.count(), 10);
    QCOMPARE(fading.count(), 2);
    QCOMPARE(node.fading(), false);

    // A switch without a crossfade recomputes once.
    frameData.clear();
    node.setCrossfadeDuration(0);
    node.setCurrentIndex(0);
    QCOMPARE(frameData.count(), 1);
    QCOMPARE(node.frameData(), m_a.frameData());
    // Still the start and end of the first fade: a switch at duration 0 never raises the flag.
    QCOMPARE(fading.count(), 2);
}

void tst_SelectorNode::indexOutsideFadesEverythingOut_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("past the end") << 3;
    QTest::newRow("negative") << -1;
}

// An index that names no source gives every source the goal 0. Because weights are normalised, the
// output keeps its full value until the last raw weight is gone, then becomes empty.
void tst_SelectorNode::indexOutsideFadesEverythingOut()
{
    QFETCH(int, index);

    QSelectorNode node;
    setUpLeaves(node);
    node.setOutputEnabled(true);
    // A message announced this way must arrive, or the test fails, so this also checks that the
    // warning is given.
    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression(QStringLiteral("currentIndex -?\\d+ is outside the 3 sources")));
    node.setCurrentIndex(index);
    ticks(5);
    // The raw weight of a is down to 0.5 here, but as the only weight left it is divided by itself
    // and shows as 1.
    QCOMPARE(node.weights(), (Weights { 1, 0, 0 }));
    QCOMPARE(node.frameData(), m_a.frameData());
    ticks(5);
    QCOMPARE(node.weights(), (Weights { 0, 0, 0 }));
    QCOMPARE(node.fading(), false);
    QVERIFY(node.frameData().isEmpty());

    // The output writes nothing, and another index outside warns no more.
    m_target.setProperty("p", 42.0);
    m_a.publish(m_a.frameData());
    node.setOutputEnabled(false);
    node.setOutputEnabled(true);
    QCOMPARE(m_target.property("p"), QVariant(42.0));
    node.setCurrentIndex(index * 2);

    // Back inside the list, the current source fades in, alone at first.
    node.setCurrentIndex(1);
    QCOMPARE(node.fading(), true);
    ticks(1);
    // Raw 0.1 after one tick, again divided by itself: a source that fades in from nothing shows
    // its full value at the first tick.
    QCOMPARE(node.weights(), (Weights { 0, 1, 0 }));
    QCOMPARE(node.frameData(), m_b.frameData());
}

// A refused source leaves a null entry in its place, so the entries after it keep their index.
// Both the node itself and a node that has it as a source are refused.
void tst_SelectorNode::cyclesAreRefusedInPlace()
{
    QSelectorNode node;
    QBlendAnimationNode above;
    above.setSource1(&node);
    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression(QStringLiteral("refusing a source: the tree would contain a cycle")));
    // Announced twice because each announcement covers a single message and two of the four
    // sources are refused.
    QTest::ignoreMessage(
        QtWarningMsg,
        QRegularExpression(QStringLiteral("refusing a source: the tree would contain a cycle")));
    append(node, { &m_a, &node, &above, &m_b });

    auto list = node.sources();
    QCOMPARE(list.count(&list), 4);
    QCOMPARE(list.at(&list, 0), &m_a);
    QCOMPARE(list.at(&list, 1), nullptr);
    QCOMPARE(list.at(&list, 2), nullptr);
    QCOMPARE(list.at(&list, 3), &m_b);
    node.setCurrentIndex(3);
    // Index 3 still means b, and the null entries have their own slots at weight 0.
    QCOMPARE(node.weights(), (Weights { 0, 0, 0, 1 }));
    // Refusing the new link leaves the existing one, from above down to the node, as it was.
    QVERIFY(above.source1() == &node);
}

// Destruction leaves a null slot, as a refusal does, so indexes and the length of the list do not
// move.
void tst_SelectorNode::destroyedSourceCountsAsWeightZero()
{
    QSelectorNode node;
    auto doomed = std::make_unique<TestLeaf>();
    auto idle = std::make_unique<TestLeaf>();
    append(node, { &m_a, doomed.get(), idle.get() });
    node.setCrossfadeDuration(160);
    node.setCurrentIndex(1);
    ticks(4);
    QCOMPARE(node.weights(), (Weights { 0.6, 0.4, 0 }));

    QSignalSpy sources(&node, &QSelectorNode::sourcesChanged);
    idle.reset();
    // The idle source had no weight, so its going changes none of the others, but it still reports
    // a change of the sources.
    QCOMPARE(node.weights(), (Weights { 0.6, 0.4, 0 }));
    doomed.reset();
    QCOMPARE(sources.count(), 2);
    // Without the raw 0.4 of the destroyed source, the 0.6 of a is all that remains and shows as
    // 1.
    QCOMPARE(node.weights(), (Weights { 1, 0, 0 }));
    auto list = node.sources();
    QCOMPARE(list.count(&list), 3);
    QCOMPARE(list.at(&list, 1), nullptr);

    // The current source is gone: what is left fades out.
    ticks(6);
    QCOMPARE(node.weights(), (Weights { 0, 0, 0 }));
    QVERIFY(node.frameData().isEmpty());
    QCOMPARE(node.fading(), false);
}

void tst_SelectorNode::destroyedByAHandler_data()
{
    QTest::addColumn<QString>("signal");
    QTest::addColumn<bool>("crossfade");
    QTest::newRow("frameDataChanged at a tick") << QStringLiteral("frameData") << true;
    QTest::newRow("weightsChanged at a tick") << QStringLiteral("weights") << true;
    QTest::newRow("fadingChanged at the last tick") << QStringLiteral("fading") << true;
    QTest::newRow("frameDataChanged at a switch") << QStringLiteral("frameData") << false;
    QTest::newRow("weightsChanged at a switch") << QStringLiteral("weights") << false;
}

// A handler that destroys the node, in the middle of a crossfade or of a switch: nothing
// touches the node afterwards (the sanitizer build checks).
void tst_SelectorNode::destroyedByAHandler()
{
    QFETCH(QString, signal);
    QFETCH(bool, crossfade);

    auto node = std::make_unique<QSelectorNode>();
    append(*node, { &m_a, &m_b });
    node->setCrossfadeDuration(crossfade ? 160 : 0);
    // Two ticks in, the fade has eight to go. The handler is connected only now, so the signals of
    // the switch itself do not set it off.
    if (crossfade) {
        node->setCurrentIndex(1);
        ticks(2);
    }
    QSelectorNode *address = node.get();
    // Destroys the sender while it is emitting, so the node has to notice that it is gone before
    // it uses a member again.
    const auto destroy = [&node] { node.reset(); };
    if (signal == QLatin1String("frameData"))
        QObject::connect(address, &QBlendTreeNode::frameDataChanged, destroy);
    else if (signal == QLatin1String("weights"))
        QObject::connect(address, &QSelectorNode::weightsChanged, destroy);
    else
        QObject::connect(address, &QSelectorNode::fadingChanged, destroy);
    // Ten ticks are more than the eight left, so the end of the fade, where fadingChanged comes,
    // is reached as well.
    if (crossfade)
        ticks(10);
    else
        node->setCurrentIndex(1);
    QVERIFY(!node);
    ticks(2);
    // A former source emits after the node is gone, which would reach it if a connection had been
    // left behind.
    m_a.publish(m_a.frameData());
}

// A new duration changes the speed from the next tick on and keeps the weights reached. Two ticks
// at 0.1 and two at 0.05, for 320 ms, give 0.3.
void tst_SelectorNode::changedDurationWhileFading()
{
    QSelectorNode node;
    setUpLeaves(node);
    node.setCurrentIndex(1);
    ticks(2);
    node.setCrossfadeDuration(320);
    ticks(2);
    QVERIFY(near(node.weights(), { 0.7, 0.3, 0 }));
    QSignalSpy frameData(&node, &QBlendTreeNode::frameDataChanged);
    // Duration 0 in mid-fade completes the fade inside the setter, without waiting for a tick and
    // with a single emission.
    node.setCrossfadeDuration(0);
    QCOMPARE(node.weights(), (Weights { 0, 1, 0 }));
    QCOMPARE(node.fading(), false);
    QCOMPARE(frameData.count(), 1);
    QCOMPARE(node.frameData(), m_b.frameData());
}

// The document selects its third source. Loading must not look like a switch to it, so the weight
// is full before any tick.
void tst_SelectorNode::documentStartsAtRest()
{
    load();
    QCOMPARE(m_selector->weights(), (Weights { 0, 0, 1 }));
    QCOMPARE(m_selector->fading(), false);
    QCOMPARE(m_selector->frameData(), child<QBlendTreeNode>("warningNode")->frameData());
}

// At rest the panel shows what the current Timeline shows at the leaves' frame; while fading,
// what lies between.
void tst_SelectorNode::showsWhatTheTimelineShows()
{
    load();
    auto *panel = child<QObject>("panel");
    // Asks the Timeline's own keyframe group for its value at frame 30, so the expected numbers
    // come from Qt Quick Timeline and not from constants copied out of the document.
    const auto groupValue = [this](const char *timeline, int group) {
        QQmlListReference groups(child<QQuickTimeline>(timeline), "keyframeGroups");
        return qobject_cast<QQuickKeyframeGroup *>(groups.at(group))->evaluate(30);
    };
    QCOMPARE(panel->property("x"), groupValue("warning", 0));
    QCOMPARE(panel->property("rotation"), groupValue("warning", 1));

    m_selector->setCurrentIndex(1);
    ticks(5);
    const qreal x = panel->property("x").toReal();
    // The strict bounds need a document in which the alert value of x is lower than the warning
    // value.
    QVERIFY(x > groupValue("alert", 0).toReal());
    QVERIFY(x < groupValue("warning", 0).toReal());
    ticks(5);
    QCOMPARE(panel->property("x"), groupValue("alert", 0));
    QCOMPARE(panel->property("color"), groupValue("alert", 1));
}

// Weights belong to the source and not to its slot: when the list is assigned in another order,
// each source takes its weight along and the fade goes on.
void tst_SelectorNode::assignedSourcesKeepTheirWeights()
{
    load();
    m_selector->setCurrentIndex(1);
    ticks(4);
    QVERIFY(near(m_selector->weights(), { 0, 0.4, 0.6 }));

    QSignalSpy fading(m_selector, &QSelectorNode::fadingChanged);
    run("reorderSources()");
    // The first and third weights have changed places, so the sources did too, while the one that
    // index 1 names stayed in the middle.
    QVERIFY(near(m_selector->weights(), { 0.6, 0.4, 0 }));
    QCOMPARE(m_selector->currentIndex(), 1);
    ticks(6);
    QCOMPARE(m_selector->weights(), (Weights { 0, 1, 0 }));
    QCOMPARE(m_selector->fading(), false);
    QCOMPARE(m_selector->frameData(), child<QBlendTreeNode>("alertNode")->frameData());

    // A source that left in an earlier pass comes back at weight 0.
    run("clearSources()");
    // Ends the pass in which the list was cleared. The reassignment above cleared and refilled
    // within one pass and kept the weights; after the event loop has run they are given up.
    flush();
    run("restoreSources()");
    QCOMPARE(m_selector->weights(), (Weights { 0, 0, 0 }));
    QCOMPARE(m_selector->fading(), true);
    // One change when the first fade ended and one now. The start of the first fade came before
    // the spy, and clearing the list added none.
    QCOMPARE(fading.count(), 2);
    ticks(1);
    QCOMPARE(m_selector->weights(), (Weights { 0, 1, 0 }));
}

// The first four values have no finite number of milliseconds, and 0.4 rounds to 0. The script
// sets them because a C++ int argument could not carry them.
void tst_SelectorNode::nonFiniteDurationCountsAsZero_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("NaN") << QStringLiteral("NaN");
    QTest::newRow("Infinity") << QStringLiteral("Infinity");
    QTest::newRow("-Infinity") << QStringLiteral("-Infinity");
    QTest::newRow("1 / 0") << QStringLiteral("1 / 0");
    QTest::newRow("below half a millisecond") << QStringLiteral("0.4");
}

void tst_SelectorNode::nonFiniteDurationCountsAsZero()
{
    QFETCH(QString, value);
    load();
    run(qPrintable(QStringLiteral("setDuration(%1)").arg(value)));
    // The document starts at index 2, so this is a real switch, and with the duration taken as 0
    // it is complete at once.
    m_selector->setCurrentIndex(0);
    QCOMPARE(m_selector->weights(), (Weights { 1, 0, 0 }));
    QCOMPARE(m_selector->fading(), false);
}



void tst_SelectorNode::listReadersShowTheCurrentMixWhateverTheOrder_data()
{
    QTest::addColumn<QString>("make");
    QTest::addColumn<Weights>("weights");
    // The three node types that read a list of sources, each with the name of the property that
    // picks from it; that name is used in the row titles only.
    const struct
    {
        const char *name;
        const char *chooser;
    } kinds[] = {
        { "SelectorNode", "index" },
        { "BlendSpaceNode", "value" },
        { "BlendSpace2DNode", "value" },
    };
    for (const auto &kind : kinds) {
        // Builds the call for the document, for example declared('SelectorNode').
        const auto make = [&kind](const char *function) {
            return QStringLiteral("%1('%2')").arg(QLatin1String(function),
                                                  QLatin1String(kind.name));
        };
        QTest::addRow("%s: list declared in the component", kind.name)
            << make("declared") << Weights { 1, 0 };
        QTest::addRow("%s: list declared, made by a Loader", kind.name)
            << make("loaded") << Weights { 1, 0 };
        QTest::addRow("%s: list assigned after creation", kind.name)
            << make("assignedAfter") << Weights { 1, 0 };
        // Here the second entry is chosen, so a node that forgot the value it was given before its
        // list arrived would show the first one.
        QTest::addRow("%s: %s given before the list", kind.name, kind.chooser)
            << make("givenFirst") << Weights { 0, 1 };
    }
}

// Leaves that already hold their tables, and a node that reads a list of them made later, by
// createObject() or by a Loader: it shows the leaf that its index or value chooses at once.
void tst_SelectorNode::listReadersShowTheCurrentMixWhateverTheOrder()
{
    QFETCH(QString, make);
    QFETCH(Weights, weights);
    load("data/arrival.qml");
    QObject *panel = child<QObject>("panel");
    QCOMPARE(panel->property("x").toReal(), 5.0);
    run(qPrintable(make));
    QBlendTreeNode *node = made();
    QVERIFY(node);
    // Read by property name because the three node types share no C++ class that declares weights.
    QCOMPARE(node->property("weights").value<Weights>(), weights);
    // Up from 5 with no tick in between: creating the node is enough to write its output.
    QCOMPARE(panel->property("x").toReal(), 1030.0);
    QCOMPARE(node->frameData(), child<QBlendTreeNode>("lowNode")->frameData());
}

void tst_SelectorNode::reassignedListSwitchesToTheNewCurrent_data()
{
    QTest::addColumn<int>("duration");
    QTest::addColumn<qreal>("atOnce");
    // The value of x right after the assignment: already the new node's 2030 without a crossfade,
    // still the old node's 1030 with one.
    QTest::newRow("no crossfade") << 0 << 2030.0;
    QTest::newRow("crossfade") << 160 << 1030.0;
}

// Index 0 names another node once the list is assigned anew: that is a switch to it.
void tst_SelectorNode::reassignedListSwitchesToTheNewCurrent()
{
    QFETCH(int, duration);
    QFETCH(qreal, atOnce);
    load("data/arrival.qml");
    run("declared('SelectorNode')");
    QSelectorNode *selector = madeSelector();
    QVERIFY(selector);
    selector->setCrossfadeDuration(duration);
    QObject *panel = child<QObject>("panel");
    QCOMPARE(panel->property("x").toReal(), 1030.0);

    run("reassign()");
    QCOMPARE(selector->currentIndex(), 0);
    QCOMPARE(selector->fading(), duration > 0);
    QCOMPARE(panel->property("x").toReal(), atOnce);
    // Ten ticks are the whole 160 ms fade; in the row without a crossfade they must change nothing
    // more.
    ticks(10);
    QCOMPARE(selector->weights(), (Weights { 1, 0 }));
    QCOMPARE(panel->property("x").toReal(), 2030.0);
    QCOMPARE(selector->frameData(), child<QBlendTreeNode>("highNode")->frameData());
}

// The entries of a source destroyed in the middle of a crossfade leave at the next tick, and
// the output stops writing them.
void tst_SelectorNode::sourceDestroyedWhileFadingLeavesAtTheNextTick()
{
    QSelectorNode node;
    auto doomed = std::make_unique<TestLeaf>();
    append(node, { doomed.get(), &m_b, &m_c });
    node.setCrossfadeDuration(160);
    doomed->publish(toFrameData({ { "p", 0.0 }, { "q", 5.0 } }));
    m_b.publish(toFrameData({ { "p", 1.0 } }));
    m_c.publish(toFrameData({ { "p", 2.0 } }));
    node.setOutputEnabled(true);
    // Starts the fade from doomed to b. After four ticks both have a weight, so the table has q,
    // which doomed alone publishes.
    node.setCurrentIndex(1);
    ticks(4);
    QCOMPARE(toTable(node.frameData()).keys(), (QStringList { "p", "q" }));

    doomed.reset();
    // Emptied so that a later write of q would be visible; the tick below must leave it empty.
    m_target.setProperty("q", QVariant());
    ticks(1);
    QCOMPARE(toTable(node.frameData()).keys(), QStringList { "p" });
    // With doomed gone and c at weight 0, b is the only source left and its table is the result,
    // although its raw weight is still short of 1.
    QCOMPARE(node.frameData(), m_b.frameData());
    QCOMPARE(m_target.property("q"), QVariant());
    ticks(6);
    QCOMPARE(m_target.property("q"), QVariant());
    QCOMPARE(m_target.property("p"), QVariant(1.0));
}

// The engine assigns a list as a clear and one append per entry: each step costs what its
// entry costs, so lists far longer than any tree's assign in a moment, the same list anew too.
void tst_SelectorNode::longListsAssignInOnePass()
{
    constexpr int Count = 20000;
    // Declared before the node, so the node is destroyed first and does not have to handle 20000
    // sources vanishing one by one.
    std::vector<std::unique_ptr<TestLeaf>> leaves;
    for (int index = 0; index < Count; ++index) {
        leaves.push_back(std::make_unique<TestLeaf>());
        leaves.back()->publish(toFrameData({ { "p", qreal(index) } }));
    }
    QSelectorNode node;
    // The index is set while the list is still empty and must take effect once enough entries have
    // arrived.
    node.setCurrentIndex(Count - 2);
    // The second pass clears and refills with the same leaves, which is how the engine assigns an
    // unchanged list.
    for (int pass = 0; pass < 2; ++pass) {
        auto list = node.sources();
        list.clear(&list);
        for (const auto &leaf : leaves)
            list.append(&list, leaf.get());
        QCOMPARE(list.count(&list), Count);
    }
    QCOMPARE(node.weights().size(), Count);
    QCOMPARE(node.weights().at(Count - 2), 1.0);
    QCOMPARE(node.frameData(), leaves.at(Count - 2)->frameData());
    // At duration 0 none of the appends on the way may leave a fade running.
    QCOMPARE(node.fading(), false);

    node.setCrossfadeDuration(160);
    node.setCurrentIndex(Count - 1);
    ticks(5);
    // Five of ten ticks: half way between two neighbours at the far end of the list.
    QCOMPARE(node.weights().at(Count - 2), 0.5);
    QCOMPARE(node.weights().at(Count - 1), 0.5);
}

void tst_SelectorNode::switchAtCycleEnd_data()
{
    QTest::addColumn<QString>("script");
    // Ticks until the switch happens: 0 for at once, -1 for a switch that is cancelled and never
    // happens.
    QTest::addColumn<int>("waits");
    QTest::addColumn<int>("index");
    // Set at step 3 of the walk's ten-step cycle.
    QTest::newRow("waits for the wrap") << QStringLiteral("selector.currentIndex = 1") << 7 << 1;
    // Run backward from step 3, the cycle ends at its start after three ticks rather than at the
    // wrap after seven.
    QTest::newRow("backward, waits for its start")
        << QStringLiteral("walkNode.speed = -1; selector.currentIndex = 1") << 3 << 1;
    QTest::newRow("replaced while waiting")
        << QStringLiteral("selector.currentIndex = 1; selector.currentIndex = 2") << 7 << 2;
    // Naming the current index again takes back the waiting change, so the index stays 0 and no
    // signal is sent.
    QTest::newRow("cancelled by the current index")
        << QStringLiteral("selector.currentIndex = 1; selector.currentIndex = 0") << -1 << 0;
    QTest::newRow("switched at once by Immediate")
        << QStringLiteral("selector.currentIndex = 1; selector.switchMode = SelectorNode.Immediate")
        << 0 << 1;
    QTest::newRow("a source without a cycle switches at once")
        << QStringLiteral("walkCycle.stop(); selector.currentIndex = 2") << 0 << 2;
    // A stopped source has no cycle end to wait for, so the waiting switch is made as soon as it
    // stops.
    QTest::newRow("a source that stops while a switch waits switches then")
        << QStringLiteral("selector.currentIndex = 2; walkCycle.stop()") << 0 << 2;
}

// A change of index waits for the current source's cycle to end, then switches.
void tst_SelectorNode::switchAtCycleEnd()
{
    QFETCH(QString, script);
    QFETCH(int, waits);
    QFETCH(int, index);
    load("data/cycles.qml");
    child<QObject>("walkCycle")->setProperty("running", true);
    // Brings the walk to step 3, the position that the waits in the rows are counted from.
    ticks(3);
    QSignalSpy current(m_selector, &QSelectorNode::currentIndexChanged);
    run(qPrintable(script));
    if (waits > 0) {
        QCOMPARE(m_selector->currentIndex(), 0);
        QCOMPARE(m_selector->pendingIndex(), index);
        // Stops one tick short of the end to show that the switch is not early, then the single
        // tick after it shows that it is not late.
        ticks(waits - 1);
        QCOMPARE(m_selector->currentIndex(), 0);
        QCOMPARE(current.count(), 0);
        ticks(1);
    }
    QCOMPARE(m_selector->currentIndex(), index);
    QCOMPARE(m_selector->pendingIndex(), -1);
    // A replaced index must not appear on the way: going from 0 to 2 by way of a waiting 1 is
    // still one change.
    QCOMPARE(current.count(), index == 0 ? 0 : 1);
    // In the order of the selector's sources, so that index picks the name of the leaf that must
    // be showing.
    const char *const names[] = { "walkNode", "runNode", "idleNode" };
    QCOMPARE(m_selector->frameData(), child<QBlendTreeNode>(names[index])->frameData());
}

// The incoming source starts where the outgoing one stands in its cycle.
void tst_SelectorNode::incomingTakesTheOutgoingPhase()
{
    load("data/cycles.qml");
    // Without this the switch below could wait for the walk's cycle to end.
    m_selector->setSwitchMode(QSelectorNode::Immediate);
    m_selector->setSyncIncoming(true);
    child<QObject>("walkCycle")->setProperty("running", true);
    child<QObject>("runCycle")->setProperty("running", true);
    ticks(3);
    // Moves the run away from the walk first. Both started together, so without this an equal
    // frame after the switch could be mere coincidence.
    child<QQuickTimelineAnimation>("runCycle")->setCurrentTime(120);
    auto *walk = child<QTimelineAnimationNode>("walkNode");
    auto *runner = child<QTimelineAnimationNode>("runNode");
    QCOMPARE(runner->currentFrame(), 75.0);
    m_selector->setCurrentIndex(1);
    QCOMPARE(runner->currentFrame(), walk->currentFrame());
    // Both animations go on running after the switch, and the match must hold as they advance and
    // not only at the moment of the jump.
    ticks(2);
    QCOMPARE(runner->currentFrame(), walk->currentFrame());

    // A leaf held at a frame is moved to it; its animation stays stopped.
    auto *idle = child<QTimelineAnimationNode>("idleNode");
    m_selector->setCurrentIndex(2);
    QCOMPARE(idle->currentFrame(), runner->currentFrame());
    QCOMPARE(idle->animation()->isRunning(), false);
}

QTEST_MAIN(tst_SelectorNode)
#include "tst_selectornode.moc"
