// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include <qblendtreenode.h>
#include <qtimelineanimationnode.h>

#include <QtCore/qcoreapplication.h>
#include <QtCore/qregularexpression.h>
#include <QtQml/qqmlcomponent.h>
#include <QtQml/qqmlcontext.h>
#include <QtQml/qqmlengine.h>
#include <QtQuickTimeline/private/qquicktimeline_p.h>
#include <QtTest/qtest.h>

#include <memory>

// What a tree reads of its leaves, and what it shows meanwhile: a leaf whose table nothing
// reads does not sample its Timeline, and a node that shows an input's table shows what a copy
// of it would hold.
class tst_Engine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void readsOnlyWhatItShows_data();
    void readsOnlyWhatItShows();
    void oncePerFrameReadsEachLeafOnce_data();
    void oncePerFrameReadsEachLeafOnce();
    void restingLeafShowsItsFrameWhenRead();
    void shownTableOutlivesItsSource();
    void handedOutTableIsTheNodesOwn();

private:
    QBlendTreeNode *makeTree(const QByteArray &tree);
    QTimelineAnimationNode *leaf(int index) const
    {
        return m_root->findChild<QTimelineAnimationNode *>(QStringLiteral("leaf%1").arg(index));
    }
    void moveLeaves(qreal frame)
    {
        for (int index = 0; index < 4; ++index)
            leaf(index)->setCurrentFrame(frame);
    }
    qreal shown() const { return m_root->property("p").toReal(); }
    // What leaf index's own Timeline shows at frame, enabled with the tree's output off.
    qreal oracle(QBlendTreeNode *tree, int index, qreal frame);

    QQmlEngine *m_engine = nullptr;
    std::unique_ptr<QObject> m_root;
    std::unique_ptr<QObject> m_tree;
};

void tst_Engine::init()
{
    m_engine = new QQmlEngine(this);
    QQmlComponent component(m_engine, QUrl::fromLocalFile(QFINDTESTDATA("data/readers.qml")));
    m_root.reset(component.create());
    QVERIFY2(m_root, qPrintable(component.errorString()));
}

void tst_Engine::cleanup()
{
    m_tree.reset();
    m_root.reset();
    delete m_engine;
}

// The tree is made in the document's context, so that it names the leaves by id.
QBlendTreeNode *tst_Engine::makeTree(const QByteArray &tree)
{
    QQmlComponent component(m_engine);
    component.setData("import Morvane\n" + tree, QUrl());
    m_tree.reset(component.create(qmlContext(m_root.get())));
    if (!m_tree)
        qWarning() << component.errorString();
    return qobject_cast<QBlendTreeNode *>(m_tree.get());
}

qreal tst_Engine::oracle(QBlendTreeNode *tree, int index, qreal frame)
{
    auto *timeline = leaf(index)->timeline();
    tree->setOutputEnabled(false);
    timeline->setCurrentFrame(frame);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is enabled")));
    timeline->setEnabled(true);
    const qreal value = shown();
    timeline->setEnabled(false);
    tree->setOutputEnabled(true);
    return value;
}

void tst_Engine::readsOnlyWhatItShows_data()
{
    QTest::addColumn<QByteArray>("tree");
    QTest::addColumn<QList<int>>("read");
    QTest::addColumn<qreal>("base");

    QTest::newRow("selector at rest")
        << QByteArray("SelectorNode { sources: [leaf0, leaf1, leaf2, leaf3]; currentIndex: 1;"
                      " outputEnabled: true }")
        << QList<int> { 1 } << 1000.0;
    QTest::newRow("space between two")
        << QByteArray("BlendSpaceNode { sources: [leaf0, leaf1, leaf2, leaf3];"
                      " positions: [0, 1, 2, 3]; value: 1.5; outputEnabled: true }")
        << QList<int> { 1, 2 } << 1500.0;
    QTest::newRow("blend at 0")
        << QByteArray("BlendAnimationNode { source1: leaf0; source2: leaf1; weight: 0;"
                      " outputEnabled: true }")
        << QList<int> { 0 } << 0.0;
    QTest::newRow("blend at 1")
        << QByteArray("BlendAnimationNode { source1: leaf0; source2: leaf1; weight: 1;"
                      " outputEnabled: true }")
        << QList<int> { 1 } << 1000.0;
    QTest::newRow("additive at 0")
        << QByteArray("AdditiveAnimationNode { base: leaf2; additive: leaf0; reference: leaf1;"
                      " weight: 0; outputEnabled: true }")
        << QList<int> { 2 } << 2000.0;
    QTest::newRow("one-shot at rest")
        << QByteArray("OneShotNode { base: leaf3; shot: leaf0; outputEnabled: true }")
        << QList<int> { 3 } << 3000.0;
    QTest::newRow("selector over a blend")
        << QByteArray("SelectorNode { outputEnabled: true; sources: [mix, leaf3];"
                      " property BlendAnimationNode mix: BlendAnimationNode {"
                      " source1: leaf1; source2: leaf2; weight: 0.25 } }")
        << QList<int> { 1, 2 } << 1250.0;
    QTest::newRow("nothing reads") << QByteArray("BlendSpaceNode { }") << QList<int> {}
                                   << -1.0;
}

// Every leaf's frame moves on each frame; each leaf in the mix samples once per frame, and
// the others not at all.
void tst_Engine::readsOnlyWhatItShows()
{
    QFETCH(QByteArray, tree);
    QFETCH(QList<int>, read);
    QFETCH(qreal, base);
    QVERIFY(makeTree(tree));
    for (const qreal frame : { 10.0, 20.0, 35.5 }) {
        quint64 before[4];
        for (int index = 0; index < 4; ++index)
            before[index] = leaf(index)->sampleCount();
        moveLeaves(frame);
        QCOMPARE(shown(), read.isEmpty() ? base : base + frame);
        for (int index = 0; index < 4; ++index) {
            QCOMPARE(leaf(index)->sampleCount() - before[index],
                     quint64(read.contains(index) ? 1 : 0));
        }
    }
}

void tst_Engine::oncePerFrameReadsEachLeafOnce_data()
{
    QTest::addColumn<QByteArray>("tree");
    QTest::addColumn<QList<int>>("read");
    QTest::addColumn<qreal>("base");

    const QByteArray mix("property BlendAnimationNode mix: BlendAnimationNode {"
                         " source1: leaf1; source2: leaf2; weight: 0.5 }");
    QTest::newRow("blend") << "BlendAnimationNode { source1: mix; source2: leaf3; weight: 0.5; "
            + mix + " }" << QList<int> { 1, 2, 3 } << 2250.0;
    QTest::newRow("selector") << "SelectorNode { sources: [mix, leaf3]; " + mix + " }"
                              << QList<int> { 1, 2 } << 1500.0;
    QTest::newRow("space") << "BlendSpaceNode { sources: [leaf0, mix]; positions: [0, 1];"
                              " value: 0.5; " + mix + " }"
                           << QList<int> { 0, 1, 2 } << 750.0;
    QTest::newRow("additive") << "AdditiveAnimationNode { base: mix; additive: leaf3;"
                                 " reference: leaf0; weight: 1; " + mix + " }"
                              << QList<int> { 0, 1, 2, 3 } << 4500.0;
    QTest::newRow("one-shot") << "OneShotNode { base: mix; shot: leaf3; " + mix + " }"
                              << QList<int> { 1, 2 } << 1500.0;
}

// Every leaf moves twice in each frame; the output writes once, when the frame is written, and
// each leaf it shows is sampled once for it, under any kind of node.
void tst_Engine::oncePerFrameReadsEachLeafOnce()
{
    QFETCH(QByteArray, tree);
    QFETCH(QList<int>, read);
    QFETCH(qreal, base);
    QBlendTreeNode *output = makeTree(tree);
    QVERIFY(output);
    output->setWriteOncePerFrame(true);
    output->setOutputEnabled(true);
    QCoreApplication::processEvents();
    for (const qreal frame : { 10.0, 20.0 }) {
        quint64 before[4];
        for (int index = 0; index < 4; ++index)
            before[index] = leaf(index)->sampleCount();
        moveLeaves(frame - 1);
        moveLeaves(frame);
        QCoreApplication::processEvents();
        QCOMPARE(shown(), base + frame);
        for (int index = 0; index < 4; ++index) {
            QCOMPARE(leaf(index)->sampleCount() - before[index],
                     quint64(read.contains(index) ? 1 : 0));
        }
    }
}

void tst_Engine::restingLeafShowsItsFrameWhenRead()
{
    auto *selector = makeTree("SelectorNode { sources: [leaf0, leaf1, leaf2]; currentIndex: 1;"
                              " outputEnabled: true }");
    QVERIFY(selector);
    moveLeaves(40);
    const quint64 before = leaf(2)->sampleCount();
    selector->setProperty("currentIndex", 2);
    QCOMPARE(leaf(2)->sampleCount(), before + 1);
    QCOMPARE(shown(), oracle(selector, 2, 40));
    QCOMPARE(shown(), 2040.0);
}

// The frame moved, and nothing had read the leaf since: the selector keeps what that frame
// showed.
void tst_Engine::shownTableOutlivesItsSource()
{
    auto *selector = makeTree("SelectorNode { sources: [leaf0, leaf1]; currentIndex: 1 }");
    QVERIFY(selector);
    moveLeaves(50);
    delete leaf(1);
    const QQmlProperty key(m_root.get(), QStringLiteral("p"));
    QCOMPARE(selector->frameData().value(key).toReal(), 1050.0);
    selector->setOutputEnabled(true);
    QCOMPARE(shown(), 1050.0);
}

// A table handed out is the node's own: a holder's edit is what the node shows and writes,
// until the node next recomputes, and from then on it follows the node's table.
void tst_Engine::handedOutTableIsTheNodesOwn()
{
    auto *selector = makeTree("SelectorNode { sources: [leaf0, leaf1]; currentIndex: 1;"
                              " outputEnabled: true }");
    QVERIFY(selector);
    moveLeaves(30);
    QCOMPARE(shown(), 1030.0);
    const QQmlProperty key(m_root.get(), QStringLiteral("p"));
    QHash<QQmlProperty, QVariant> &held = selector->frameData();
    held[key] = 7.0;
    QCOMPARE(leaf(1)->frameData().value(key).toReal(), 1030.0);
    selector->setOutputEnabled(false);
    selector->setOutputEnabled(true);
    QCOMPARE(shown(), 7.0);
    moveLeaves(31);
    QCOMPARE(shown(), 1031.0);
    // What was handed out follows each recompute, without being asked for again.
    QCOMPARE(held.value(key).toReal(), 1031.0);
}

QTEST_MAIN(tst_Engine)

#include "tst_engine.moc"
