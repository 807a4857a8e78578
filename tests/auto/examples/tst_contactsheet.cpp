// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "contactsheet.h"
#include "sheetimages.h"

#include <QtCore/qtemporarydir.h>
#include <QtGui/qimage.h>
#include <QtTest/qtest.h>

// Runs the walker example headless and checks its contact sheet for content: no cell is
// blank, the pose changes from speed to speed and from frame to frame, and the layers raise
// the walking figure's front arm.
class tst_ContactSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cellsAreNotBlank();
    void speedsDiffer();
    void framesDiffer();
    void layersRaiseTheArm();

private:
    // Row and column count from 0, in the order of ContactSheet::Rows and ContactSheet::Frames.
    // The label sizes go along because the grid starts right of the row labels and below the
    // column labels.
    QImage cell(int row, int column) const
    {
        return SheetImages::cell(m_sheet, { ContactSheet::LabelWidth, ContactSheet::LabelHeight },
                                { ContactSheet::CellWidth, ContactSheet::CellHeight }, row, column);
    }

    // Returns the first row at speed 1 whose layers flag matches, or -1 if the table has none.
    static int walkingRow(bool layers)
    {
        for (int row = 0; row < ContactSheet::Rows.size(); ++row) {
            if (ContactSheet::Rows[row].speed == 1 && ContactSheet::Rows[row].layers == layers)
                return row;
        }
        return -1;
    }

    QTemporaryDir m_dir;
    QImage m_sheet;
};

// Renders the sheet once for the whole run; the tests below only read m_sheet. If a check fails
// here, Qt Test skips them. The size checks tie the image to the tables that cell() is indexed by.
void tst_ContactSheet::initTestCase()
{
    // The image lives in m_dir, which deletes its directory with the test object.
    const QString file = m_dir.filePath(QStringLiteral("sheet.png"));
    QVERIFY(SheetImages::render(QStringLiteral(WALKER), file, &m_sheet));
    QCOMPARE(m_sheet.width(),
             ContactSheet::LabelWidth + ContactSheet::CellWidth * int(ContactSheet::Frames.size()));
    QCOMPARE(m_sheet.height(),
             ContactSheet::LabelHeight + ContactSheet::CellHeight * int(ContactSheet::Rows.size()));
}

void tst_ContactSheet::cellsAreNotBlank()
{
    for (int row = 0; row < ContactSheet::Rows.size(); ++row) {
        for (int column = 0; column < ContactSheet::Frames.size(); ++column) {
            QVERIFY2(SheetImages::colourCount(cell(row, column)) > 20, qPrintable(QStringLiteral("cell %1,%2").arg(row).arg(column)));
        }
    }
}

void tst_ContactSheet::speedsDiffer()
{
    // Compares neighbours only, column 0 of row 1 with row 0, then row 2 with row 1, and stops at
    // the first row with layers.
    for (int row = 1; row < ContactSheet::Rows.size() && !ContactSheet::Rows[row].layers; ++row) {
        QVERIFY2(SheetImages::differingPixels(cell(row - 1, 0), cell(row, 0)) > 500,
                 qPrintable(QStringLiteral("speeds %1 and %2").arg(ContactSheet::Rows[row - 1].speed)
                                    .arg(ContactSheet::Rows[row].speed)));
    }
}

void tst_ContactSheet::framesDiffer()
{
    const int walking = walkingRow(false);
    QVERIFY(SheetImages::differingPixels(cell(walking, 0), cell(walking, 1)) > 500);
    QVERIFY(SheetImages::differingPixels(cell(walking, 0), cell(walking, 2)) > 500);
}

// The wave raises the front arm above the shoulders, where the walking figure has nothing.
void tst_ContactSheet::layersRaiseTheArm()
{
    const int walking = walkingRow(false);
    const int layered = walkingRow(true);
    QVERIFY(layered >= 0);
    // In cell coordinates: x 90 to 149 and y 10 to 49, 2400 pixels, of which more than 100 must
    // differ.
    const QRect raisedArm(90, 10, 60, 40);
    for (int column = 0; column < ContactSheet::Frames.size(); ++column) {
        // Both cells come from the same column, so they show the same frame and differ by the
        // layers alone.
        const QImage plain = cell(walking, column);
        const QImage layers = cell(layered, column);
        QVERIFY2(SheetImages::differingPixels(plain.copy(raisedArm), layers.copy(raisedArm)) > 100,
                 qPrintable(QStringLiteral("frame %1").arg(ContactSheet::Frames[column])));
    }
}

QTEST_MAIN(tst_ContactSheet)

#include "tst_contactsheet.moc"
