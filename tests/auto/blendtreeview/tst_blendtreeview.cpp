// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include <qblendanimationnode.h>
#include <qblendtreeview.h>
#include <qblendtreenode.h>

#include <QtCore/qloggingcategory.h>
#include <QtGui/qimage.h>
#include <QtQuick/qquickview.h>
#include <QtQuick/qquickwindow.h>
#include <QtTest/qsignalspy.h>
#include <QtTest/qtest.h>

#include <algorithm>
#include <memory>

class tst_BlendTreeView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void barsFollowTheTree();
    void gaugesStayCurrentInAndOutOfTheMovingBand();
    void frozenFollowsTheShape();
    void destroyedNodeLeavesByTheNextFrame();
    void readsThePerFrameValuesOnlyWhenSeenAndLive();
    void warningsByCategory_data();
    void warningsByCategory();
    void debugOutputByCategory_data();
    void debugOutputByCategory();
    void unregisteredSubclassShowsItsRegisteredBase();
};

namespace {

// The inspector's colours for a weight's bar, a leaf's cursor, an effective weight's bar and
// the warning mark.
const QRgb Fill = qRgb(95, 179, 240);
const QRgb Cursor = qRgb(255, 209, 102);
const QRgb Effective = qRgb(120, 200, 120);
const QRgb Warning = qRgb(255, 150, 60);

struct Message
{
    QString category;
    QtMsgType type;
    QString text;
};
QList<Message> messages;

void collect(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    messages.append({ QString::fromLatin1(context.category), type, text });
}

QList<Message> messagesOf(const QString &category)
{
    QList<Message> found;
    for (const Message &message : std::as_const(messages)) {
        if (message.category == category)
            found.append(message);
    }
    return found;
}

struct Pixels
{
    int count = 0;
    double meanX = 0;
};

// The pixels of about that colour: an edge that a bar covers in part is blended.
Pixels pixelsOf(const QImage &image, QRgb colour)
{
    Pixels pixels;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (qAbs(qRed(pixel) - qRed(colour)) + qAbs(qGreen(pixel) - qGreen(colour))
                    + qAbs(qBlue(pixel) - qBlue(colour))
                < 30) {
                ++pixels.count;
                pixels.meanX += x;
            }
        }
    }
    if (pixels.count)
        pixels.meanX /= pixels.count;
    return pixels;
}

// Subclasses that no module registers, with a meta object of their own or not.
class Mix : public QBlendAnimationNode
{
    Q_OBJECT
};
class SoftMix : public Mix
{
    Q_OBJECT
};
class PlainNode : public QBlendTreeNode
{
};

// Tells who listens to the window's frames.
class View : public QQuickView
{
public:
    using QQuickView::isSignalConnected;
};

// The tree and its inspector in a real window.
struct Scene
{
    Scene()
    {
        view.setSource(QUrl::fromLocalFile(QFINDTESTDATA("data/tree.qml")));
        if (view.status() != QQuickView::Ready)
            return;
        view.show();
        if (!QTest::qWaitForWindowExposed(&view))
            return;
        root = view.rootObject();
        inspector = root->property("inspector").value<QBlendTreeView *>();
    }

    QBlendTreeNode *node(const char *name) const
    {
        return root->property(name).value<QBlendTreeNode *>();
    }
    // The inspector's row of that index in the picture, for a tree without second lines.
    static QImage row(const QImage &image, const QBlendTreeView *inspector, int index)
    {
        const QPoint origin = inspector->mapToScene(QPointF()).toPoint();
        return image.copy(QRect(origin.x(), origin.y() + 6 + index * 15,
                                int(inspector->width()), 15));
    }
    // A frame as the window's render loop makes it, in which the inspector reads the tree, then
    // its picture (the grab synchronizes and renders what the inspector read).
    QImage frame()
    {
        if (!step())
            return QImage();
        return view.grabWindow().convertToFormat(QImage::Format_RGB32);
    }
    // Waits for the inspector to read the tree as it stands now. A swap would not tell: in a
    // threaded render loop the swap that comes next may be of a frame already under way.
    bool step()
    {
        QSignalSpy animated(&view, &QQuickWindow::afterAnimating);
        view.update();
        return animated.wait(5000);
    }

    View view;
    QQuickItem *root = nullptr;
    QBlendTreeView *inspector = nullptr;
};

// The bar's area: its track is 64 by 6 pixels, and a cursor 2 pixels wide moves along it.
constexpr double BarArea = 64 * 6;
constexpr double CursorTravel = 64 - 2;
// The effective weight's bar, 64 by 2 pixels under the others.
constexpr double EffectiveArea = 64 * 2;

} // namespace

void tst_BlendTreeView::init()
{
    messages.clear();
    qInstallMessageHandler(collect);
}

void tst_BlendTreeView::cleanup()
{
    qInstallMessageHandler(nullptr);
    QLoggingCategory::setFilterRules(QString());
}

// From one frame to the next the weight's bar grows by the weight's change, the leaf's cursor
// moves across its track by the frame's change over the animation's range, and the leaves'
// effective weights trade places while the output's stays whole.
void tst_BlendTreeView::barsFollowTheTree()
{
    Scene scene;
    QVERIFY(scene.inspector);
    const QImage before = scene.frame();
    scene.node("blend")->setProperty("weight", 0.8);
    scene.node("walkLeaf")->setProperty("currentFrame", 90);
    const QImage after = scene.frame();

    QVERIFY(qAbs(pixelsOf(before, Fill).count - 0.2 * BarArea) <= 12);
    QVERIFY(qAbs(pixelsOf(after, Fill).count - 0.8 * BarArea) <= 12);
    const Pixels cursorBefore = pixelsOf(before, Cursor);
    const Pixels cursorAfter = pixelsOf(after, Cursor);
    QVERIFY(cursorBefore.count > 0);
    QCOMPARE(cursorAfter.count, cursorBefore.count);
    QVERIFY(qAbs(cursorAfter.meanX - cursorBefore.meanX - 0.8 * CursorTravel) <= 2);

    const auto effective = [&](const QImage &image, int index) {
        return pixelsOf(Scene::row(image, scene.inspector, index), Effective).count;
    };
    QVERIFY(qAbs(effective(before, 0) - EffectiveArea) <= 8);
    QVERIFY(qAbs(effective(before, 1) - 0.8 * EffectiveArea) <= 8);
    QVERIFY(qAbs(effective(before, 2) - 0.2 * EffectiveArea) <= 8);
    QVERIFY(qAbs(effective(after, 0) - EffectiveArea) <= 8);
    QVERIFY(qAbs(effective(after, 1) - 0.2 * EffectiveArea) <= 8);
    QVERIFY(qAbs(effective(after, 2) - 0.8 * EffectiveArea) <= 8);
}

// Only the rows whose gauges moved lately are handed to the renderer each frame: a gauge that
// starts to move outside them, or that left them when it rested, still shows its value.
void tst_BlendTreeView::gaugesStayCurrentInAndOutOfTheMovingBand()
{
    Scene scene;
    QVERIFY(scene.inspector);
    QObject *leaf = scene.node("walkLeaf");
    const auto cursorAt = [&](const QImage &image, qreal frame) {
        const qreal track = scene.inspector->width() - 6 - 64; // left of the gauges
        const qreal x = scene.inspector->mapToScene(QPointF(track, 0)).x();
        return qAbs(pixelsOf(image, Cursor).meanX - 0.5 - x - frame / 100 * CursorTravel) <= 1.5;
    };
    const auto barAt = [&](const QImage &image, qreal weight) {
        return qAbs(pixelsOf(image, Fill).count - weight * BarArea) <= 12;
    };
    qreal frame = 10;
    for (int step = 0; step < 5; ++step) {
        leaf->setProperty("currentFrame", frame += 2);
        QVERIFY(scene.step());
    }
    scene.node("blend")->setProperty("weight", 0.8);
    leaf->setProperty("currentFrame", frame += 2);
    QImage image = scene.frame();
    QVERIFY(barAt(image, 0.8));
    QVERIFY(cursorAt(image, frame));

    // Long enough for the resting bar to leave the moving rows.
    for (int step = 0; step < 150; ++step) {
        leaf->setProperty("currentFrame", frame = 20 + step % 60);
        QVERIFY(scene.step());
    }
    image = scene.frame();
    QVERIFY(barAt(image, 0.8));
    QVERIFY(cursorAt(image, frame));
    scene.node("blend")->setProperty("weight", 0.4);
    image = scene.frame();
    QVERIFY(barAt(image, 0.4));
    QVERIFY(cursorAt(image, frame));
}

// Frozen, the values stay, while a new input's rows come with the values it had then.
void tst_BlendTreeView::frozenFollowsTheShape()
{
    Scene scene;
    QVERIFY(scene.inspector);
    scene.frame();
    const qreal height = scene.inspector->implicitHeight();
    scene.inspector->setLive(false);
    scene.node("blend")->setProperty("weight", 0.8);
    QVERIFY(qAbs(pixelsOf(scene.frame(), Fill).count - 0.2 * BarArea) <= 12);

    scene.node("blend")->setProperty("source2", QVariant::fromValue(scene.node("inner")));
    const QImage reshaped = scene.frame();
    QCOMPARE(scene.inspector->implicitHeight(), height + 2 * 15); // two rows of 15 pixels
    QVERIFY(qAbs(pixelsOf(reshaped, Fill).count - (0.2 + 0.5) * BarArea) <= 24);

    scene.inspector->setLive(true);
    scene.frame();
    QVERIFY(qAbs(pixelsOf(scene.frame(), Fill).count - (0.8 + 0.5) * BarArea) <= 24);
}

void tst_BlendTreeView::destroyedNodeLeavesByTheNextFrame()
{
    Scene scene;
    QVERIFY(scene.inspector);
    QVERIFY(pixelsOf(scene.frame(), Cursor).count > 0);
    delete scene.node("walkLeaf");
    QCOMPARE(pixelsOf(scene.frame(), Cursor).count, 0);
    QCOMPARE(scene.inspector->node(), scene.node("blend"));
}

// The inspector reads the tree once per frame of its window, on afterAnimating, and only while
// it is visible and live.
void tst_BlendTreeView::readsThePerFrameValuesOnlyWhenSeenAndLive()
{
    Scene scene;
    QVERIFY(scene.inspector);
    const QMetaMethod afterAnimating = QMetaMethod::fromSignal(&QQuickWindow::afterAnimating);
    const auto ticking = [&] { return scene.view.isSignalConnected(afterAnimating); };
    QVERIFY(ticking());
    scene.inspector->setVisible(false);
    QVERIFY(!ticking());
    scene.inspector->setVisible(true);
    scene.inspector->setLive(false);
    QVERIFY(!ticking());
    scene.inspector->setLive(true);
    QVERIFY(ticking());
    scene.root->setVisible(false);
    QVERIFY(!ticking());
}

void tst_BlendTreeView::warningsByCategory_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<bool>("printed");
    QTest::newRow("on by default") << QString() << true;
    QTest::newRow("morvane.tree.warning=false")
        << QStringLiteral("morvane.tree.warning=false") << false;
    QTest::newRow("morvane.*.warning=false") << QStringLiteral("morvane.*.warning=false") << false;
    QTest::newRow("another category off") << QStringLiteral("morvane.output.warning=false") << true;
}

// A refused input: a qmlWarning with the document's place unless its category is off, and a
// warning mark on the node either way.
void tst_BlendTreeView::warningsByCategory()
{
    QFETCH(QString, rules);
    QFETCH(bool, printed);
    Scene scene;
    QVERIFY(scene.inspector);
    QLoggingCategory::setFilterRules(rules);
    QCOMPARE(pixelsOf(scene.frame(), Warning).count, 0);
    QBlendTreeNode *leaf = scene.node("spare");
    QBlendTreeNode *inner = scene.node("inner");
    scene.node("blend")->setProperty("source2", QVariant::fromValue(inner));
    messages.clear();
    inner->setProperty("source1", QVariant::fromValue(scene.node("blend")));

    QList<Message> warnings;
    for (const Message &message : std::as_const(messages)) {
        if (message.type == QtWarningMsg)
            warnings.append(message);
    }
    QCOMPARE(warnings.size(), printed ? 1 : 0);
    if (printed) {
        QVERIFY2(warnings.first().text.contains(QStringLiteral("tree.qml:")),
                 qPrintable(warnings.first().text));
        QVERIFY(warnings.first().text.contains(QStringLiteral("refusing source1")));
    }
    QVERIFY(inner->hasWarned());
    QVERIFY(!leaf->hasWarned());
    QCOMPARE(QBlendTreeView::snapshot(inner).value(QStringLiteral("warned")), QVariant(true));
    scene.frame();
    QVERIFY(pixelsOf(scene.frame(), Warning).count > 10);
}

void tst_BlendTreeView::debugOutputByCategory_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<int>("outputLines");
    QTest::addColumn<int>("treeLines");
    QTest::addColumn<bool>("timing");
    QTest::newRow("off by default") << QString() << 0 << 0 << false;
    QTest::newRow("morvane.output.debug=true")
        << QStringLiteral("morvane.output.debug=true") << 1 << 0 << false;
    QTest::newRow("morvane.tree.debug=true")
        << QStringLiteral("morvane.tree.debug=true") << 0 << 2 << false;
    QTest::newRow("morvane.timing.debug=true")
        << QStringLiteral("morvane.timing.debug=true") << 0 << 0 << true;
    QTest::newRow("morvane.*.debug=true")
        << QStringLiteral("morvane.*.debug=true") << 1 << 2 << true;
}

// One line per property per write (the leaf without an animation holds none), one per input
// taken or let go, and one per step of a crossfade and of a synchronized cycle.
void tst_BlendTreeView::debugOutputByCategory()
{
    QFETCH(QString, rules);
    QFETCH(int, outputLines);
    QFETCH(int, treeLines);
    QFETCH(bool, timing);
    Scene scene;
    QVERIFY(scene.inspector);
    QLoggingCategory::setFilterRules(rules);
    messages.clear();
    scene.node("blend")->setProperty("weight", 0.7);
    const QList<Message> writes = messagesOf(QStringLiteral("morvane.output"));
    QCOMPARE(writes.size(), outputLines);
    for (const Message &write : writes) {
        QCOMPARE(write.type, QtDebugMsg);
        QVERIFY2(write.text.startsWith(QStringLiteral("BlendAnimationNode blend writes ")),
                 qPrintable(write.text));
    }
    scene.node("blend")->setProperty("source2", QVariant::fromValue(scene.node("spare")));
    scene.node("blend")->setProperty("outputEnabled", false);
    messages.clear();
    scene.node("blend")->setProperty("source2", QVariant::fromValue(scene.node("inner")));
    QCOMPARE(messagesOf(QStringLiteral("morvane.tree")).size(), treeLines);

    QBlendTreeNode *const chooser = scene.node("chooser");
    scene.node("pace")->setProperty("running", true);
    chooser->setProperty("currentIndex", 1);
    QVERIFY(chooser->property("fading").toBool());
    QTRY_VERIFY(!chooser->property("fading").toBool());
    const QList<Message> steps = messagesOf(QStringLiteral("morvane.timing"));
    const auto logged = [&](const QString &step) {
        return std::any_of(steps.cbegin(), steps.cend(), [&](const Message &message) {
            return message.type == QtDebugMsg && message.text.contains(step);
        });
    };
    QCOMPARE(logged(QStringLiteral("SelectorNode chooser crossfade step of ")), timing);
    QCOMPARE(logged(QStringLiteral("BlendSpaceNode pace sync step of ")), timing);
}

// A C++ subclass is shown as the nearest class that a module registers, in the text too.
void tst_BlendTreeView::unregisteredSubclassShowsItsRegisteredBase()
{
    const auto kind = [](QBlendTreeNode &node) {
        return QBlendTreeView::snapshot(&node).value(QStringLiteral("kind")).toString();
    };
    Mix mix;
    SoftMix softMix;
    PlainNode plain;
    QCOMPARE(kind(mix), QStringLiteral("BlendAnimationNode"));
    QCOMPARE(kind(softMix), QStringLiteral("BlendAnimationNode"));
    QCOMPARE(kind(plain), QStringLiteral("BlendTreeNode"));
    mix.setSource1(&softMix);
    QCOMPARE(QBlendTreeView::text(&mix).section(QLatin1Char('\n'), 1, 1).trimmed(),
             QStringLiteral("BlendAnimationNode#2 outputEnabled=false sampled=false weight=0.5"));
}

QTEST_MAIN(tst_BlendTreeView)

#include "tst_blendtreeview.moc"
