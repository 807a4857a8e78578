// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "contactsheet.h"
#include "sheetimage.h"

#include <QtCore/qprocess.h>
#include <QtCore/qtemporarydir.h>
#include <QtGui/qimage.h>
#include <QtTest/qtest.h>

// Runs the character example headless, as scripts/demo does (Xvfb, the xcb platform, Mesa's
// software rasteriser), and checks its contact sheet: the character is drawn in every cell,
// and its pose changes from speed to speed and from phase to phase.
class tst_Character3DSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void characterIsDrawnInEveryCell();
    void speedsDiffer();
    void phasesDiffer();

private:
    QImage cell(int row, int column) const
    {
        return SheetImage::cell(m_sheet, { ContactSheet::LabelWidth, ContactSheet::LabelHeight },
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
             ContactSheet::LabelHeight
                 + ContactSheet::CellHeight * int(ContactSheet::Speeds.size()));
}

// The arms are the only blue in the scene: a View3D that draws nothing shows none.
void tst_Character3DSheet::characterIsDrawnInEveryCell()
{
    for (int row = 0; row < ContactSheet::Speeds.size(); ++row) {
        for (int column = 0; column < ContactSheet::Phases.size(); ++column) {
            const QImage image = cell(row, column);
            int blue = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor colour = image.pixelColor(x, y);
                    blue += colour.blue() > colour.red() + 60;
                }
            }
            QVERIFY2(blue > 30, qPrintable(QStringLiteral("cell %1, %2").arg(row).arg(column)));
        }
    }
}

void tst_Character3DSheet::speedsDiffer()
{
    for (int row = 1; row < ContactSheet::Speeds.size(); ++row)
        QVERIFY(SheetImage::differingPixels(cell(row - 1, 1), cell(row, 1)) > 100);
}

void tst_Character3DSheet::phasesDiffer()
{
    const int walking = int(ContactSheet::Speeds.indexOf(1));
    for (int column = 1; column < ContactSheet::Phases.size(); ++column)
        QVERIFY(SheetImage::differingPixels(cell(walking, column - 1), cell(walking, column))
                > 100);
}

QTEST_MAIN(tst_Character3DSheet)

#include "tst_character3dsheet.moc"
