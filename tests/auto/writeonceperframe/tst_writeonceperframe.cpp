// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include <qblendtreenode.h>

#include <QtGui/qcolor.h>
#include <QtQml/qqmlcomponent.h>
#include <QtQml/qqmlengine.h>
#include <QtQuick/qquickitem.h>
#include <QtQuick/qquickview.h>
#include <QtTest/qsignalspy.h>
#include <QtTest/qtest.h>

#include <memory>

// Checks that a blend tree which writes its output once per frame ends up with the same result as
// one in the default mode. Both figures come from data/figures.qml and get the same pairs of
// frames, with the plain one serving as the reference for the other. A write that waits can be
// carried out in four ways, each with its own test: by a rendered frame, by a posted event when
// there is no window, by flushOutput(), and by switching the mode off.
class tst_WriteOncePerFrame : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void drawsWhatTheDefaultModeDraws();
    void withoutWindowWritesOnAPostedEvent();
    void flushWritesAtOnce();
    void switchingOffWritesWhatWaits();
};

namespace {

// Both numbers change at every step. That matters for the write counts, since a step that left one
// of them alone would give the plain figure one write instead of two.
const QList<std::pair<qreal, qreal>> frames
    = { { 10, 90 }, { 35, 60 }, { 35.5, 2 }, { 80, 40 }, { 100, 0 } };

// Reads the item the figure exposes through its "box" property. The result is null if the property
// is missing or holds another type.
QQuickItem *box(QObject *figure)
{
    return figure->property("box").value<QQuickItem *>();
}

QBlendTreeNode *blend(QObject *figure)
{
    return figure->property("blend").value<QBlendTreeNode *>();
}

// The two figures in no window.
struct Figures
{
    // The order of the members matters. The component needs the engine and the root needs the
    // component, and destruction runs in reverse, so the root goes before the engine that made it.
    QQmlEngine engine;
    QQmlComponent component { &engine, QUrl::fromLocalFile(QFINDTESTDATA("data/figures.qml")) };
    std::unique_ptr<QObject> root { component.create() };

    QObject *plain() const { return root->findChild<QObject *>(QStringLiteral("plain")); }
    QObject *once() const { return root->findChild<QObject *>(QStringLiteral("once")); }
};

// Makes two separate property writes. In the default mode each one reaches the box, while the
// other figure has to merge them into one.
void setFrames(QObject *figure, const std::pair<qreal, qreal> &frame)
{
    figure->setProperty("frame1", frame.first);
    figure->setProperty("frame2", frame.second);
}

} // namespace

// Frame by frame the two figures draw alike, the one-write figure mixes and writes once per
// frame, and the row that lays out its bar shows the bar's new width in the same frame.
void tst_WriteOncePerFrame::drawsWhatTheDefaultModeDraws()
{
    QQuickView view;
    view.setSource(QUrl::fromLocalFile(QFINDTESTDATA("data/figures.qml")));
    QVERIFY2(view.status() == QQuickView::Ready, qPrintable(view.errors().value(0).toString()));
    view.show();
    // Nothing is drawn until the window is exposed, and the waiting write depends on a frame being
    // drawn.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QObject *plain = view.rootObject()->findChild<QObject *>(QStringLiteral("plain"));
    QObject *once = view.rootObject()->findChild<QObject *>(QStringLiteral("once"));
    QVERIFY(plain && once);
    QSignalSpy plainWrites(box(plain), &QQuickItem::xChanged);
    QSignalSpy onceWrites(box(once), &QQuickItem::xChanged);
    QSignalSpy onceMixes(blend(once), &QBlendTreeNode::frameDataChanged);

    for (const auto &frame : frames) {
        const qreal before = box(once)->x();
        plainWrites.clear();
        onceWrites.clear();
        onceMixes.clear();
        setFrames(plain, frame);
        setFrames(once, frame);
        QCOMPARE(box(once)->x(), before); // waiting for the frame
        // Grabbing the window renders a frame at once, and this is what carries out the waiting
        // write. No event loop has to run in between.
        const QImage image = view.grabWindow();
        QCOMPARE(box(once)->x(), box(plain)->x());
        QCOMPARE(plainWrites.count(), 2);
        QCOMPARE(onceWrites.count(), 1);
        QCOMPARE(onceMixes.count(), 1); // the output node mixes when it writes
        const QQuickItem *drawn = box(plain);
        // Samples a point 10 pixels inside the left edge of the box, to show that the new position
        // was really drawn and not merely stored.
        QCOMPARE(image.pixelColor(int(drawn->x()) + 10, 10),
                 drawn->property("color").value<QColor>());
        // The strip that starts at 50 has to match the one at the top pixel for pixel, which also
        // covers parts of the figure that no property check looks at.
        QCOMPARE(image.copy(0, 50, 200, 40), image.copy(0, 0, 200, 40));
    }
}

void tst_WriteOncePerFrame::withoutWindowWritesOnAPostedEvent()
{
    Figures figures;
    QVERIFY2(figures.root, qPrintable(figures.component.errorString()));
    QObject *plain = figures.plain();
    QObject *once = figures.once();
    for (const auto &frame : frames) {
        const qreal before = box(once)->x();
        setFrames(plain, frame);
        setFrames(once, frame);
        // Control has not returned to the event loop yet, so the box must still be where it was.
        // QTRY_COMPARE then runs the loop until the posted write has moved it.
        QCOMPARE(box(once)->x(), before);
        QTRY_COMPARE(box(once)->x(), box(plain)->x());
    }
}

// Compares right after the flush, before any event is processed, so the posted write cannot be
// what moved the box.
void tst_WriteOncePerFrame::flushWritesAtOnce()
{
    Figures figures;
    QVERIFY2(figures.root, qPrintable(figures.component.errorString()));
    QObject *plain = figures.plain();
    QObject *once = figures.once();
    QSignalSpy onceWrites(box(once), &QQuickItem::xChanged);
    setFrames(plain, frames.at(1));
    setFrames(once, frames.at(1));
    blend(once)->flushOutput();
    QCOMPARE(box(once)->x(), box(plain)->x());
    QCOMPARE(onceWrites.count(), 1);
    QCoreApplication::processEvents(); // the posted write finds nothing left to write
    QCOMPARE(onceWrites.count(), 1);
}

// Leaving the mode with a write pending must not lose it. The box is compared with no event
// processed in between, so setWriteOncePerFrame() itself has to do the writing.
void tst_WriteOncePerFrame::switchingOffWritesWhatWaits()
{
    Figures figures;
    QVERIFY2(figures.root, qPrintable(figures.component.errorString()));
    QObject *plain = figures.plain();
    QObject *once = figures.once();
    setFrames(plain, frames.at(2));
    setFrames(once, frames.at(2));
    QSignalSpy changed(blend(once), &QBlendTreeNode::writeOncePerFrameChanged);
    blend(once)->setWriteOncePerFrame(false);
    QCOMPARE(box(once)->x(), box(plain)->x());
    QCOMPARE(changed.count(), 1);
}

QTEST_MAIN(tst_WriteOncePerFrame)

#include "tst_writeonceperframe.moc"
