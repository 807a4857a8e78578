// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef SHEETIMAGES_H
#define SHEETIMAGES_H

#include <QtCore/qprocess.h>
#include <QtCore/qset.h>
#include <QtCore/qsize.h>
#include <QtGui/qimage.h>

// What the tests of the examples' contact sheets look at.
namespace SheetImages {

// Runs an example headless with --contact-sheet file: it must exit cleanly, print the path and
// leave a picture there.
inline bool render(const QString &program, const QString &file, QImage *sheet)
{
    QProcess process;
    process.start(program, { QStringLiteral("--contact-sheet"), file });
    return process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0
        && QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed() == file
        && sheet->load(file);
}

// A sheet is a grid of cells below a row of labels and beside a column of labels.
// rowHeight is the distance between rows where a caption below each cell adds to it.
inline QImage cell(const QImage &sheet, QSize labels, QSize cellSize, int row, int column,
                   int rowHeight = 0)
{
    return sheet.copy(labels.width() + column * cellSize.width(),
                      labels.height() + row * (rowHeight ? rowHeight : cellSize.height()),
                      cellSize.width(), cellSize.height());
}

inline int differingPixels(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y);
    }
    return count;
}

// The colours of every other pixel of every other line: a blank or flat cell has few.
inline qsizetype colourCount(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    }
    return colours.size();
}

} // namespace SheetImages

#endif // SHEETIMAGES_H
