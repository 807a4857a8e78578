// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "contactsheet.h"
#include "sheetimages.h"

#include <QtCore/qprocess.h>
#include <QtCore/qtemporarydir.h>
#include <QtGui/qimage.h>
#include <QtTest/qtest.h>

// Runs the character example headless, as scripts/demo does (Xvfb, the xcb platform, Mesa's
// software rasteriser), and checks its contact sheet: the character is drawn in every cell, its
// pose changes from speed to speed and from phase to phase, the wave moves only the arm, and the
// paused tree stands still.
class tst_Character3DSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void characterIsDrawnInEveryCell();
    void speedsDiffer();
    void phasesDiffer();
    void waveMovesOnlyTheArm();
    void pausedTreeStandsStill();

private:
    static int row(const char *label)
    {
        for (int index = 0; index < ContactSheet::Rows.size(); ++index) {
            if (qstrcmp(ContactSheet::Rows[index].label, label) == 0)
                return index;
        }
        return -1;
    }
    // The arms are the only blue in the scene.
    static bool isArm(QRgb pixel) { return qBlue(pixel) > qRed(pixel) + 60; }

    QImage cell(int row, int column) const
    {
        return SheetImages::cell(m_sheet, { ContactSheet::LabelWidth, ContactSheet::LabelHeight },
                                { ContactSheet::CellWidth, ContactSheet::CellHeight }, row, column);
    }

    QTemporaryDir m_dir;
    QImage m_sheet;
};

void tst_Character3DSheet::initTestCase()
{
    const QString file = m_dir.filePath(QStringLiteral("sheet.png"));
    QProcess example;
    example.start(QStringLiteral(XVFB_RUN),
                  { QStringLiteral("-a"), QStringLiteral("-s"),
                    QStringLiteral("-screen 0 1280x1024x24"), QStringLiteral("env"),
                    QStringLiteral("QT_QPA_PLATFORM=xcb"),
                    QStringLiteral("LIBGL_ALWAYS_SOFTWARE=1"), QStringLiteral(CHARACTER3D),
                    QStringLiteral("--contact-sheet"), file });
    QVERIFY(example.waitForFinished(120000));
    QCOMPARE(example.exitCode(), 0);
    QCOMPARE(QString::fromLocal8Bit(example.readAllStandardOutput()).trimmed(), file);
    QVERIFY(m_sheet.load(file));
    QCOMPARE(m_sheet.width(),
             ContactSheet::LabelWidth + ContactSheet::CellWidth * int(ContactSheet::Phases.size()));
    QCOMPARE(m_sheet.height(),
             ContactSheet::LabelHeight + ContactSheet::CellHeight * int(ContactSheet::Rows.size()));
}

// A View3D that draws nothing shows no arm.
void tst_Character3DSheet::characterIsDrawnInEveryCell()
{
    for (int row = 0; row < ContactSheet::Rows.size(); ++row) {
        for (int column = 0; column < ContactSheet::Phases.size(); ++column) {
            const QImage image = cell(row, column);
            int arm = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x)
                    arm += isArm(image.pixel(x, y));
            }
            QVERIFY2(arm > 30, qPrintable(QStringLiteral("cell %1, %2").arg(row).arg(column)));
        }
    }
}

void tst_Character3DSheet::speedsDiffer()
{
    for (const char *label : { "speed 0.5", "walk", "speed 1.5", "run" })
        QVERIFY2(SheetImages::differingPixels(cell(row(label) - 1, 1), cell(row(label), 1)) > 100,
                 label);
}

void tst_Character3DSheet::phasesDiffer()
{
    for (int column = 1; column < ContactSheet::Phases.size(); ++column) {
        QVERIFY(
            SheetImages::differingPixels(cell(row("walk"), column - 1), cell(row("walk"), column))
            > 100);
    }
}

// Against the plain walk, the wave changes only pixels at an arm (within two pixels, for the
// smoothed edges) in one of the two cells, though the wave clip leans the whole body.
void tst_Character3DSheet::waveMovesOnlyTheArm()
{
    for (int column = 0; column < ContactSheet::Phases.size(); ++column) {
        const QImage walk = cell(row("walk"), column);
        const QImage wave = cell(row("walk, wave"), column);
        const auto nearArm = [&](int x, int y) {
            for (int v = qMax(0, y - 2); v <= qMin(walk.height() - 1, y + 2); ++v) {
                for (int u = qMax(0, x - 2); u <= qMin(walk.width() - 1, x + 2); ++u) {
                    if (isArm(walk.pixel(u, v)) || isArm(wave.pixel(u, v)))
                        return true;
                }
            }
            return false;
        };
        int changed = 0;
        int elsewhere = 0;
        for (int y = 0; y < walk.height(); ++y) {
            for (int x = 0; x < walk.width(); ++x) {
                if (walk.pixel(x, y) == wave.pixel(x, y))
                    continue;
                ++changed;
                elsewhere += !nearArm(x, y);
            }
        }
        QVERIFY(changed > 100);
        QVERIFY2(
            elsewhere * 20 < changed,
            qPrintable(
                QStringLiteral("%1 of %2 pixels away from the arm").arg(elsewhere).arg(changed)));
    }
}

// Paused before the clips' start, the tree stands in one pose whatever the phase.
void tst_Character3DSheet::pausedTreeStandsStill()
{
    for (int column = 1; column < ContactSheet::Phases.size(); ++column)
        QCOMPARE(SheetImages::differingPixels(cell(row("paused"), 0), cell(row("paused"), column)),
                 0);
    QVERIFY(SheetImages::differingPixels(cell(row("paused"), 0), cell(row("walk"), 0)) > 100);
}

QTEST_MAIN(tst_Character3DSheet)

#include "tst_character3dsheet.moc"
