// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include <qblendanimationnode.h>
#include <qtimelineanimationnode.h>

#include <QtCore/qelapsedtimer.h>
#include <QtCore/qpointer.h>
#include <QtCore/qrandom.h>
#include <QtCore/qset.h>
#include <QtGui/qcolor.h>
#include <QtGui/qvector3d.h>
#include <QtQml/qqmlcomponent.h>
#include <QtQml/qqmlengine.h>
#include <QtQuickTimeline/private/qquicktimeline_p.h>
#include <QtQuickTimeline/private/qquicktimelineanimation_p.h>
#include <QtTest/qtest.h>

#include <limits>

// Runs long random sequences of create, rebind, change and destroy operations on small pools of
// targets, timelines, animations, leaf nodes and blend nodes, and checks the links between them
// after each step. run() seeds one generator, which makes the random choices, and calls step() in
// a loop until a step or time limit is reached. The checks do not stop a step: they write
// m_failure, and run() then fails with the seed and the step number. The pools hold QPointers,
// because deleting one object can take others with it.
class Target : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qreal value MEMBER m_value NOTIFY changed)
    Q_PROPERTY(QColor colour MEMBER m_colour NOTIFY changed)
    Q_PROPERTY(QVector3D position MEMBER m_position NOTIFY changed)

Q_SIGNALS:
    void changed();

private:
    qreal m_value = 0;
    QColor m_colour;
    QVector3D m_position;
};

// Reads tables as blend nodes do: frameData() would make every leaf sample afresh.
struct Peek : QBlendTreeNode
{
    using QBlendTreeNode::frameDataOf;
};

// A pool of nodes, timelines, animations and targets on which random operations run. Every
// emission of a blend node's frameDataChanged() is checked against its inputs; every step
// checks the references and signals that the operation promises.
class tst_RandomOperations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void run_data();
    void run();

private:
    using FrameData = QHash<QQmlProperty, QVariant>;

    void step();
    void createHolder();
    void createBlend();
    void createLeaf();
    void setAnimation(QTimelineAnimationNode *leaf, QQuickTimelineAnimation *animation);
    void destroySomething();
    void rebindSource();
    void setWeight();
    void checkReferences();
    void checkEmission(QBlendAnimationNode *node);
    QString where() const;

    // Dead entries are dropped first, so null means that the pool is empty, and callers have to
    // expect it.
    template<typename T>
    T *pick(QList<QPointer<T>> &pool)
    {
        pool.removeAll(nullptr);
        return pool.isEmpty() ? nullptr : pool.at(m_random.bounded(int(pool.size()))).data();
    }
    QBlendTreeNode *pickNode();

    QQmlEngine m_engine;
    QQmlComponent *m_holderComponent = nullptr;
    QRandomGenerator m_random;
    quint32 m_seed = 0;
    int m_step = 0;
    QString m_failure;
    QList<QPointer<Target>> m_targets;
    QList<QPointer<QObject>> m_holders;
    QList<QPointer<QQuickTimeline>> m_timelines;
    QList<QPointer<QQuickTimelineAnimation>> m_animations;
    QList<QPointer<QTimelineAnimationNode>> m_leaves;
    QList<QPointer<QBlendAnimationNode>> m_blends;
};

QString tst_RandomOperations::where() const
{
    return QStringLiteral("seed %1 (set MORVANE_RANDOM_SEED to repeat), step %2: ")
            .arg(m_seed)
            .arg(m_step);
}

// Seeds that found a fault stay in the table.
void tst_RandomOperations::run_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::newRow("the first seed") << 20261222u;
    QTest::newRow("two destroyed targets' keys meet one") << 15u;
}

void tst_RandomOperations::run()
{
    QFETCH(quint32, seed);
    // The variable replaces the seed of every row, so both rows then run with the same one.
    m_seed = qEnvironmentVariableIsSet("MORVANE_RANDOM_SEED")
            ? quint32(qEnvironmentVariableIntValue("MORVANE_RANDOM_SEED"))
            : seed;
    m_random.seed(m_seed);
    QQmlComponent component(&m_engine, QUrl::fromLocalFile(QFINDTESTDATA("data/holder.qml")));
    QVERIFY2(component.isReady(), qPrintable(component.errorString()));
    m_holderComponent = &component;

    constexpr int steps = 50000;
    constexpr qint64 timeLimit = 45000;
    QElapsedTimer timer;
    timer.start();
    for (m_step = 0; m_step < steps && timer.elapsed() < timeLimit; ++m_step) {
        step();
        QVERIFY2(m_failure.isEmpty(), qPrintable(where() + m_failure));
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(where() + "see above"));
    }
    qInfo("%d steps in %lld ms, seed %u", m_step, timer.elapsed(), m_seed);
}

// Also after a failed run, so that the next seed starts from nothing.
void tst_RandomOperations::cleanup()
{
    // Blends go first, so no checkEmission() can fire while the leaves and holders die. The
    // QPointers in the lists turn null when an earlier deletion has taken their object, and
    // deleting null does nothing.
    qDeleteAll(std::exchange(m_blends, {}));
    qDeleteAll(std::exchange(m_leaves, {}));
    qDeleteAll(std::exchange(m_holders, {}));
    qDeleteAll(std::exchange(m_targets, {}));
    // Timelines and animations were found below their holders and died with them; only the list
    // entries are left.
    m_timelines.clear();
    m_animations.clear();
    m_failure.clear();
    m_holderComponent = nullptr;
}

void tst_RandomOperations::step()
{
    // Small pools keep the trees dense: most operations meet existing objects.
    switch (m_random.bounded(16)) {
    case 0:
        // The sizes count living objects, because checkReferences() dropped the dead ones at the
        // end of the step before.
        if (m_targets.size() < 4)
            m_targets.append(new Target);
        break;
    case 1:
        if (m_holders.size() < 4)
            createHolder();
        break;
    case 2:
        if (m_blends.size() < 10)
            createBlend();
        break;
    case 3:
        if (m_leaves.size() < 6)
            createLeaf();
        break;
    case 4: destroySomething(); break;
    case 5:
    case 6: rebindSource(); break;
    case 7: setWeight(); break;
    case 8:
    case 9:
    case 10:
        // Three of the sixteen draws move a leaf. One roll in twenty gives NaN, the others a frame
        // from -10 up to just below 110.
        if (auto *leaf = pick(m_leaves)) {
            const int roll = m_random.bounded(20);
            leaf->setCurrentFrame(roll == 0 ? qQNaN() : m_random.bounded(120.0) - 10);
        }
        break;
    case 11:
        if (QBlendTreeNode *node = pickNode())
            node->setOutputEnabled(!node->outputEnabled());
        break;
    case 12:
        if (auto *leaf = pick(m_leaves))
            leaf->setTimeline(m_random.bounded(4) ? pick(m_timelines) : nullptr);
        break;
    case 13:
        if (auto *leaf = pick(m_leaves))
            setAnimation(leaf, m_random.bounded(4) ? pick(m_animations) : nullptr);
        break;
    case 14:
        if (auto *animation = pick(m_animations))
            animation->setRunning(!animation->isRunning());
        break;
    case 15:
        // processEvents() need not deliver deferred deletions when no event loop is running, so
        // they are sent separately.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        break;
    }
    checkReferences();
}

void tst_RandomOperations::createHolder()
{
    QObject *holder = m_holderComponent->createWithInitialProperties(
            { { QStringLiteral("target"), QVariant::fromValue<QObject *>(pick(m_targets)) } });
    m_holders.append(holder);
    // Both are found below the holder, so destroying the holder takes them along;
    // destroySomething() can also delete either one alone.
    m_timelines.append(holder->findChild<QQuickTimeline *>("timeline"));
    m_animations.append(holder->findChild<QQuickTimelineAnimation *>("animation"));
}

void tst_RandomOperations::createBlend()
{
    auto *node = new QBlendAnimationNode;
    // Connected before the node joins the pool, so its emissions are checked from the start. The
    // connection dies with the node, so the captured pointer is not used after it.
    connect(node, &QBlendTreeNode::frameDataChanged, this, [this, node] { checkEmission(node); });
    m_blends.append(node);
}

void tst_RandomOperations::createLeaf()
{
    auto *leaf = new QTimelineAnimationNode;
    leaf->setTimeline(pick(m_timelines));
    setAnimation(leaf, pick(m_animations));
    if (leaf->animation() && leaf->animation()->target() != leaf)
        m_failure = QStringLiteral("a new animation does not target its node");
    m_leaves.append(leaf);
}

// An animation that another node holds and is driven by moves to this node, with a warning.
void tst_RandomOperations::setAnimation(QTimelineAnimationNode *leaf,
                                        QQuickTimelineAnimation *animation)
{
    const auto *other = animation ? qobject_cast<QTimelineAnimationNode *>(animation->target())
                                  : nullptr;
    // ignoreMessage() also demands the message: one that never comes fails the test. The condition
    // therefore has to hold exactly when the warning is due: another node is the target, it still
    // holds the animation, and this leaf does not have it already.
    if (other && other != leaf && other->animation() == animation && leaf->animation() != animation)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("already drives another"));
    leaf->setAnimation(animation);
}

QBlendTreeNode *tst_RandomOperations::pickNode()
{
    // Picks the kind first, with even odds, so the result can be null although the other pool has
    // nodes.
    if (m_random.bounded(2))
        return pick(m_leaves);
    return pick(m_blends);
}

void tst_RandomOperations::destroySomething()
{
    QObject *victim = nullptr;
    switch (m_random.bounded(6)) {
    case 0: victim = pick(m_targets); break;
    case 1: victim = pick(m_timelines); break;
    case 2: victim = pick(m_animations); break;
    case 3: victim = pick(m_holders); break;
    case 4: victim = pick(m_leaves); break;
    case 5: victim = pick(m_blends); break;
    }
    if (!victim)
        return;
    // One deletion in three goes through deleteLater(), but the event is sent at once, so the
    // victim is gone before checkReferences() on either path.
    if (m_random.bounded(3) == 0) {
        victim->deleteLater();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } else {
        delete victim;
    }
}

void tst_RandomOperations::rebindSource()
{
    QBlendAnimationNode *node = pick(m_blends);
    if (!node)
        return;
    // One roll in eight clears the source and one offers the node to itself, a certain cycle; the
    // rest draw from the pools.
    const int roll = m_random.bounded(8);
    QBlendTreeNode *source = roll == 0 ? nullptr : roll == 1 ? node : pickNode();
    const bool second = m_random.bounded(2);
    QBlendTreeNode *before = second ? node->source2() : node->source1();

    bool cycle = false;
    // Walks from the offered source through both inputs of each blend. Meeting the node on the way
    // means that the link would close a loop: if A is fed by B, offering A to B finds B below A.
    // The walk ends because the existing graph has no loop, and null inputs add nothing.
    QList<QBlendTreeNode *> pending { source };
    while (!pending.isEmpty() && !cycle) {
        QBlendTreeNode *next = pending.takeLast();
        cycle = next == node;
        if (auto *blend = qobject_cast<QBlendAnimationNode *>(next))
            pending << blend->source1() << blend->source2();
    }
    if (cycle)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refusing source"));

    int emitted = 0;
    const auto connection = second
            ? connect(node, &QBlendAnimationNode::source2Changed, this, [&emitted] { ++emitted; })
            : connect(node, &QBlendAnimationNode::source1Changed, this, [&emitted] { ++emitted; });
    if (second)
        node->setSource2(source);
    else
        node->setSource1(source);
    // The lambda writes to a local counter by reference, so the connection must end before this
    // function returns.
    disconnect(connection);

    QBlendTreeNode *after = second ? node->source2() : node->source1();
    // A refused source leaves the old one in place without a signal; setting the same source again
    // is silent too. Otherwise there is exactly one signal.
    const QBlendTreeNode *expected = cycle ? before : source;
    if (after != expected || emitted != (before != expected ? 1 : 0))
        m_failure = QStringLiteral("source %1: %2 emissions, refused %3")
                            .arg(second ? 2 : 1).arg(emitted).arg(cycle);
}

void tst_RandomOperations::setWeight()
{
    QBlendAnimationNode *node = pick(m_blends);
    if (!node)
        return;
    static const qreal special[] = { qQNaN(), qInf(), -qInf(), -0.0, 0.0, 1.0, 1e300, -1e300,
                                     1e-300, 0.5, 0.4999999, 0.99999999 };
    // Two draws in three fall in -0.2 up to 1.2, which covers the mixing range and a little beyond
    // both ends; the third takes a special value.
    const qreal weight = m_random.bounded(3) ? m_random.bounded(1.4) - 0.2
                                             : special[m_random.bounded(int(std::size(special)))];
    const qreal before = node->weight();
    int emitted = 0;
    const auto connection = connect(node, &QBlendAnimationNode::weightChanged, this,
                                    [&emitted] { ++emitted; });
    node->setWeight(weight);
    disconnect(connection);
    // Fuzzy between finite values; a step between infinities is a change, NaN always is.
    const bool same = qIsFinite(before) && qIsFinite(weight) ? qFuzzyCompare(before, weight)
                                                             : before == weight;
    if (emitted != (same ? 0 : 1))
        m_failure = QStringLiteral("setWeight(%1) after %2 emitted %3 times")
                            .arg(weight).arg(before).arg(emitted);
}

// What a node holds must not outlive its object, and the graph stays acyclic.
void tst_RandomOperations::checkReferences()
{
    // Pruned first, so that the lists hold living objects only and a pointer missing from them
    // refers to a destroyed one.
    m_targets.removeAll(nullptr);
    m_holders.removeAll(nullptr);
    m_timelines.removeAll(nullptr);
    m_animations.removeAll(nullptr);
    m_leaves.removeAll(nullptr);
    m_blends.removeAll(nullptr);
    for (const auto &leaf : std::as_const(m_leaves)) {
        if ((leaf->timeline() && !m_timelines.contains(leaf->timeline()))
            || (leaf->animation() && !m_animations.contains(leaf->animation())))
            m_failure = QStringLiteral("a leaf holds a destroyed timeline or animation");
    }
    for (const auto &animation : std::as_const(m_animations)) {
        // The link has to hold from both sides: an animation's target is null or a living leaf
        // that holds this same animation.
        auto *target = qobject_cast<QTimelineAnimationNode *>(animation->target());
        if (animation->target() && (!target || !m_leaves.contains(target)
                                    || target->animation() != animation))
            m_failure = QStringLiteral("an animation targets a node that let go of it");
    }
    for (const auto &blend : std::as_const(m_blends)) {
        for (QBlendTreeNode *source : { blend->source1(), blend->source2() }) {
            if (source && !m_leaves.contains(source)
                && !m_blends.contains(qobject_cast<QBlendAnimationNode *>(source)))
                m_failure = QStringLiteral("a blend node holds a destroyed source");
        }
    }
}

// The entries of a table for targets that live, as a sorted list. Keys of destroyed targets
// compare equal, and their hash changed when their object died, so a hash built before they
// died holds each of them and one built after holds one: only the writes into live targets
// tell two tables apart.
static QStringList entries(const QHash<QQmlProperty, QVariant> &table)
{
    QStringList list;
    for (auto it = table.cbegin(); it != table.cend(); ++it) {
        if (!it.key().object())
            continue;
        // An entry becomes address, property index and printed value. As text two NaN values are
        // equal, which they would not be as numbers.
        list.append(QStringLiteral("%1 %2 %3")
                        .arg(quintptr(it.key().object()))
                        .arg(it.key().index())
                        .arg(QDebug::toString(it.value())));
    }
    // Equal hashes can list their entries in different orders.
    list.sort();
    return list;
}

void tst_RandomOperations::checkEmission(QBlendAnimationNode *node)
{
    const qreal weight = node->weight();
    const FrameData none;
    const FrameData &first = node->source1() ? Peek::frameDataOf(node->source1()) : none;
    const FrameData &second = node->source2() ? Peek::frameDataOf(node->source2()) : none;
    const FrameData &table = Peek::frameDataOf(node);
    // At or beyond an end the table must equal one input, so 1.1 is checked against the second.
    // NaN fails both comparisons and is held to the rule for weights in between.
    if (weight <= 0 || weight >= 1) {
        if (entries(table) != entries(weight <= 0 ? first : second))
            m_failure = QStringLiteral("at weight %1 the table is not the input's").arg(weight);
        return;
    }
    const auto keys = [](const FrameData &frameData) {
        const QList<QQmlProperty> list = frameData.keys();
        return QSet<QQmlProperty>(list.cbegin(), list.cend());
    };
    // In between only the keys are compared, not the mixed values: inputs with {a, b} and {b, c}
    // must give {a, b, c}.
    if (keys(table) != (keys(first) | keys(second)))
        m_failure = QStringLiteral("at weight %1 the keys are not the inputs' keys").arg(weight);
}

QTEST_MAIN(tst_RandomOperations)

#include "tst_randomoperations.moc"
