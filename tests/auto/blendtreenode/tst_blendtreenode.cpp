// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "testnodes.h"

#include <QtTest/qsignalspy.h>
#include <QtTest/qtest.h>

#include <functional>

// A target whose setters count their calls and can run a hook, as a binding would.
class Target : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qreal first READ first WRITE setFirst NOTIFY firstChanged)
    Q_PROPERTY(qreal second READ second WRITE setSecond NOTIFY secondChanged)

public:
    qreal first() const { return m_first; }
    void setFirst(qreal value)
    {
        ++firstWrites;
        m_first = value;
        if (onFirstWritten)
            onFirstWritten();
        Q_EMIT firstChanged();
    }
    qreal second() const { return m_second; }
    void setSecond(qreal value)
    {
        ++secondWrites;
        m_second = value;
        Q_EMIT secondChanged();
    }

    int firstWrites = 0;
    int secondWrites = 0;
    std::function<void()> onFirstWritten;

Q_SIGNALS:
    void firstChanged();
    void secondChanged();

private:
    qreal m_first = 0;
    qreal m_second = 0;
};

class tst_BlendTreeNode : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initialState();
    void switchingOutput_data();
    void switchingOutput();
    void everyEmissionWritesEveryEntry();
    void oneEntryPerProperty();
    void copyKeepsOldEntries();
    void tableReplacedDuringOutputPass();
    void refusedWriteDoesNotStopThePass();
    void newTargetWhereADeadOneWas();
    void countSeesAnUnreadTable();

private:
    FrameData table(Target &target, qreal first, qreal second)
    {
        return { { QQmlProperty(&target, "first"), first },
                 { QQmlProperty(&target, "second"), second } };
    }
};

void tst_BlendTreeNode::initialState()
{
    QBlendTreeNode node;
    QVERIFY(node.frameData().isEmpty());
    QVERIFY(!node.outputEnabled());
    QVERIFY(node.metaObject()->property(node.metaObject()->indexOfProperty("outputEnabled"))
                    .isFinal());
}

void tst_BlendTreeNode::switchingOutput_data()
{
    QTest::addColumn<bool>("withTable");
    QTest::addColumn<bool>("initially");
    QTest::addColumn<bool>("set");
    QTest::addColumn<int>("emissions");
    QTest::addColumn<int>("writesPerEntry");

    QTest::newRow("on with an empty table") << false << false << true << 1 << 0;
    QTest::newRow("on writes the table at once") << true << false << true << 1 << 1;
    QTest::newRow("on when on does nothing") << true << true << true << 0 << 0;
    QTest::newRow("off writes nothing") << true << true << false << 1 << 0;
    QTest::newRow("off when off does nothing") << true << false << false << 0 << 0;
}

void tst_BlendTreeNode::switchingOutput()
{
    QFETCH(bool, withTable);
    QFETCH(bool, initially);
    QFETCH(bool, set);

    Target target;
    TestLeaf node;
    if (withTable)
        node.publish(table(target, 1, 2));
    node.setOutputEnabled(initially);
    target.firstWrites = target.secondWrites = 0;
    QSignalSpy spy(&node, &QBlendTreeNode::outputEnabledChanged);

    node.setOutputEnabled(set);

    QCOMPARE(node.outputEnabled(), set);
    QTEST(int(spy.count()), "emissions");
    QTEST(target.firstWrites, "writesPerEntry");
    QTEST(target.secondWrites, "writesPerEntry");
    if (!set && initially)
        QCOMPARE(target.first(), 1.0); // the targets keep their last values
}

void tst_BlendTreeNode::everyEmissionWritesEveryEntry()
{
    Target target;
    TestLeaf node;
    node.publish(table(target, 3, 4));
    QCOMPARE(target.firstWrites, 0); // output is off

    node.setOutputEnabled(true);
    Q_EMIT node.frameDataChanged();
    Q_EMIT node.frameDataChanged();
    QCOMPARE(target.firstWrites, 3);
    QCOMPARE(target.secondWrites, 3);
    QCOMPARE(target.first(), 3.0);
    QCOMPARE(target.second(), 4.0);
}

void tst_BlendTreeNode::oneEntryPerProperty()
{
    Target target;
    const QQmlProperty key(&target, "first");
    QCOMPARE(qHash(key, 17), qHashMulti(17, &target, QStringLiteral("first")));

    FrameData frameData;
    frameData.insert(key, 1);
    frameData.insert(QQmlProperty(&target, "first"), 2);
    frameData.insert(QQmlProperty(&target, "second"), 3);
    QCOMPARE(frameData.size(), 2);
    QCOMPARE(frameData.value(key), QVariant(2));

    TestLeaf node;
    node.setOutputEnabled(true);
    node.publish(frameData);
    QCOMPARE(target.first(), 2.0);
    QCOMPARE(target.second(), 3.0);
}

void tst_BlendTreeNode::copyKeepsOldEntries()
{
    Target target;
    TestLeaf node;
    node.publish(table(target, 1, 2));
    const FrameData copy = node.frameData();
    QVERIFY(copy.isSharedWith(node.frameData()));

    node.publish(FrameData());
    QVERIFY(node.frameData().isEmpty());
    QCOMPARE(copy.size(), 2);
    QCOMPARE(copy.value(QQmlProperty(&target, "second")), QVariant(2.0));
}

// A write whose binding makes the node replace its table releases the storage the pass walks,
// unless the pass holds its own reference. The rest of the pass writes the old entries.
void tst_BlendTreeNode::tableReplacedDuringOutputPass()
{
    Target target;
    Target other;
    TestLeaf node;
    bool replaced = false;
    target.onFirstWritten = [&] {
        if (!std::exchange(replaced, true))
            node.publish(FrameData());
    };
    // Built in place, so the node holds the only reference to the table.
    node.publish([&] {
        FrameData frameData = table(target, 1, 2);
        frameData.insert(QQmlProperty(&other, "first"), 5);
        frameData.insert(QQmlProperty(&other, "second"), 6);
        return frameData;
    }());

    node.setOutputEnabled(true);

    QVERIFY(replaced);
    QVERIFY(node.frameData().isEmpty());
    QCOMPARE(target.first(), 1.0);
    QCOMPARE(target.second(), 2.0);
    QCOMPARE(other.first(), 5.0);
    QCOMPARE(other.second(), 6.0);
}

void tst_BlendTreeNode::refusedWriteDoesNotStopThePass()
{
    Target target;
    TestLeaf node;
    node.publish({ { QQmlProperty(&target, "missing"), 1 },
                   { QQmlProperty(&target, "first"), QStringLiteral("not a number") },
                   { QQmlProperty(&target, "second"), 7 } });
    node.setOutputEnabled(true);
    QCOMPARE(target.second(), 7.0);
    QCOMPARE(node.frameData().size(), 3);
}

// A table still names a property of a destroyed target; a new target built at the same address
// is another object, whose property a table names afresh and the output writes.
void tst_BlendTreeNode::newTargetWhereADeadOneWas()
{
    alignas(Target) unsigned char storage[sizeof(Target)];
    auto *dead = new (storage) Target;
    TestLeaf keeper;
    keeper.publish(table(*dead, 1, 2));
    keeper.setOutputEnabled(true);
    dead->~Target();

    auto *target = new (storage) Target;
    TestLeaf node;
    node.setOutputEnabled(true);
    node.publish(table(*target, 3, 4));
    QCOMPARE(target->first(), 3.0);
    QCOMPARE(target->second(), 4.0);
    keeper.publish(table(*target, 5, 6));
    QCOMPARE(target->first(), 5.0);
    target->~Target();
}

// The inspector's count of a producer's table that nothing has read yet (no output, no
// consumer): the table it set, not the one before.
void tst_BlendTreeNode::countSeesAnUnreadTable()
{
    Target target;
    TestLeaf node;
    node.publish(table(target, 1, 2));
    QCOMPARE(node.propertyCount(), 2);
    node.publish({ { QQmlProperty(&target, "first"), 3.0 } });
    QCOMPARE(node.propertyCount(), 1);
}

QTEST_MAIN(tst_BlendTreeNode)

#include "tst_blendtreenode.moc"
