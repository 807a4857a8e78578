// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "contactsheet.h"
#include "sheetimages.h"

#include <QtCore/qprocess.h>
#include <QtCore/qtemporarydir.h>
#include <QtGui/qimage.h>
#include <QtTest/qtest.h>

// Runs the strafer example headless and checks its contact sheet and its picture of the plane:
// no cell is blank, every point of the plane shows another mix, a moving mix changes from frame
// to frame, and the plane shows its triangles.
class tst_StraferSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cellsAreNotBlank();
    void pointsDiffer();
    void framesDiffer();
    void planeShowsTriangles();

private:
    QImage cell(int row, int column) const
    {
        return SheetImages::cell(m_sheet, { ContactSheet::LabelWidth, ContactSheet::LabelHeight },
                                 { ContactSheet::CellWidth, ContactSheet::CellHeight }, row,
                                 column);
    }

    QTemporaryDir m_dir;
    QImage m_sheet;
};

void tst_StraferSheet::initTestCase()
{
    const QString file = m_dir.filePath(QStringLiteral("sheet.png"));
    QVERIFY(SheetImages::render(QStringLiteral(STRAFER), file, &m_sheet));
    QCOMPARE(m_sheet.width(),
             ContactSheet::LabelWidth + ContactSheet::CellWidth * int(ContactSheet::Frames.size()));
    QCOMPARE(m_sheet.height(),
             ContactSheet::LabelHeight + ContactSheet::CellHeight * int(ContactSheet::Rows.size()));
}

void tst_StraferSheet::cellsAreNotBlank()
{
    for (int row = 0; row < ContactSheet::Rows.size(); ++row) {
        for (int column = 0; column < ContactSheet::Frames.size(); ++column) {
            QVERIFY2(SheetImages::colourCount(cell(row, column)) > 20,
                     qPrintable(QStringLiteral("cell %1,%2").arg(row).arg(column)));
        }
    }
}

void tst_StraferSheet::pointsDiffer()
{
    for (int row = 1; row < ContactSheet::Rows.size(); ++row) {
        for (int other = 0; other < row; ++other) {
            QVERIFY2(SheetImages::differingPixels(cell(row, 1), cell(other, 1)) > 300,
                     qPrintable(QStringLiteral("rows %1 and %2").arg(other).arg(row)));
        }
    }
}

// Walking forward, the feet swap between frame 0 and frame 50.
void tst_StraferSheet::framesDiffer()
{
    const int forward = 1;
    QCOMPARE(ContactSheet::Rows[forward].value, QPointF(0, 1));
    QVERIFY(SheetImages::differingPixels(cell(forward, 0), cell(forward, 2)) > 300);
}

void tst_StraferSheet::planeShowsTriangles()
{
    const QString file = m_dir.filePath(QStringLiteral("plane.png"));
    QProcess process;
    process.start(QStringLiteral(STRAFER), { QStringLiteral("--plane"), file });
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    QImage plane;
    QVERIFY(plane.load(file));
    QCOMPARE(plane.size(), QSize(ContactSheet::PlaneSide, ContactSheet::PlaneSide));
    // A quarter down, a row crosses the hull twice and the edge from the top to the bottom.
    const int y = ContactSheet::PlaneSide / 4;
    int edges = 0;
    QRgb previous = plane.pixel(0, y);
    for (int x = 1; x < plane.width(); ++x) {
        const QRgb pixel = plane.pixel(x, y);
        edges += qGray(pixel) < 200 && qGray(previous) >= 200;
        previous = pixel;
    }
    QCOMPARE(edges, 3);
}

QTEST_MAIN(tst_StraferSheet)

#include "tst_strafersheet.moc"
