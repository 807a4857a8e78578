// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef SHEETIMAGE_H
#define SHEETIMAGE_H

#include <QtCore/qsize.h>
#include <QtGui/qimage.h>

// Reading the examples' contact sheets: a grid of cells below a row of labels and beside a
// column of labels.
namespace SheetImage {
inline QImage cell(const QImage &sheet, QSize labels, QSize cellSize, int row, int column)
{
    return sheet.copy(labels.width() + column * cellSize.width(),
                      labels.height() + row * cellSize.height(), cellSize.width(),
                      cellSize.height());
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
} // namespace SheetImage

#endif // SHEETIMAGE_H
