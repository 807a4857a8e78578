// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "contactsheet.h"
#include "sheetimages.h"

#include <QtCore/qtemporarydir.h>
#include <QtGui/qimage.h>
#include <QtTest/qtest.h>

// Runs the gauge example headless and checks its contact sheet: no cell is blank, each
// crossfade moves the gauge from cell to cell, and rows that share a history show the same
// cells: an interrupted crossfade starts as the plain one did and comes to the same rest.
class tst_GaugeSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cellsAreNotBlank();
    void crossfadesMove();
    void sharedHistoriesLookAlike();

private:
    QImage cell(int row, int column) const
    {
        return SheetImages::cell(m_sheet, { ContactSheet::LabelWidth, ContactSheet::LabelHeight },
                                 { ContactSheet::CellWidth, ContactSheet::CellHeight }, row, column,
                                 ContactSheet::RowHeight);
    }
    int row(int from, int to, int clicks) const
    {
        for (int index = 0; index < ContactSheet::Sequences.size(); ++index) {
            const ContactSheet::Sequence &sequence = ContactSheet::Sequences[index];
            if (sequence.from == from && sequence.clicks.size() == clicks
                && sequence.clicks.constLast().state == to)
                return index;
        }
        return -1;
    }

    QTemporaryDir m_dir;
    QImage m_sheet;
};

void tst_GaugeSheet::initTestCase()
{
    const QString file = m_dir.filePath(QStringLiteral("sheet.png"));
    QVERIFY(SheetImages::render(QStringLiteral(GAUGE), file, &m_sheet));
    QCOMPARE(m_sheet.width(),
             ContactSheet::LabelWidth
                 + ContactSheet::CellWidth * int(ContactSheet::Moments.size()));
    QCOMPARE(m_sheet.height(),
             ContactSheet::LabelHeight
                 + ContactSheet::RowHeight * int(ContactSheet::Sequences.size()));
}

void tst_GaugeSheet::cellsAreNotBlank()
{
    for (int row = 0; row < ContactSheet::Sequences.size(); ++row) {
        for (int column = 0; column < ContactSheet::Moments.size(); ++column) {
            QVERIFY2(SheetImages::colourCount(cell(row, column)) > 20,
                     qPrintable(QStringLiteral("cell %1,%2").arg(row).arg(column)));
        }
    }
}

// Up to 300 ms, the end of a plain crossfade, every cell shows another mix than the one before.
void tst_GaugeSheet::crossfadesMove()
{
    const int end = int(ContactSheet::Moments.indexOf(300));
    QVERIFY(end > 0);
    for (int row = 0; row < ContactSheet::Sequences.size(); ++row) {
        for (int column = 1; column <= end; ++column) {
            QVERIFY2(
                SheetImages::differingPixels(cell(row, column - 1), cell(row, column)) > 300,
                qPrintable(
                    QStringLiteral("cells %1,%2 and %1,%3").arg(row).arg(column - 1).arg(column)));
        }
    }
}

void tst_GaugeSheet::sharedHistoriesLookAlike()
{
    const int plain = row(0, 1, 1);
    const int onward = row(1, 2, 1);
    const int interrupted = row(0, 2, 2);
    QVERIFY(plain >= 0 && onward >= 0 && interrupted >= 0);
    const int interruption = int(ContactSheet::Moments.indexOf(150));
    for (int column = 0; column <= interruption; ++column)
        QCOMPARE(SheetImages::differingPixels(cell(plain, column), cell(interrupted, column)), 0);
    const int last = int(ContactSheet::Moments.size()) - 1;
    QCOMPARE(SheetImages::differingPixels(cell(onward, last), cell(interrupted, last)), 0);
    QVERIFY(SheetImages::differingPixels(cell(plain, last), cell(interrupted, last)) > 1000);
}

QTEST_MAIN(tst_GaugeSheet)

#include "tst_gaugesheet.moc"
