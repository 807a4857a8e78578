// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef TESTTABLES_H
#define TESTTABLES_H

#include "testnodes.h"

#include <QtCore/qvariantmap.h>

// An object with three properties of any type, for frame data written as tables.
class TableTarget : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant p MEMBER m_p)
    Q_PROPERTY(QVariant q MEMBER m_q)
    Q_PROPERTY(QVariant r MEMBER m_r)

    QVariant m_p, m_q, m_r;
};

// Frame data for a target's properties, written by property name.
using Table = QVariantMap;

inline FrameData toFrameData(QObject *target, const Table &table)
{
    FrameData frameData;
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        frameData.insert(QQmlProperty(target, it.key()), it.value());
    return frameData;
}

inline Table toTable(const FrameData &frameData)
{
    Table table;
    for (auto it = frameData.cbegin(); it != frameData.cend(); ++it)
        table.insert(it.key().name(), it.value());
    return table;
}

// Equal property by property, each value also in its type (QVariant's == converts numbers).
inline bool sameTables(const Table &a, const Table &b)
{
    if (a.keys() != b.keys())
        return false;
    for (auto it = a.cbegin(), other = b.cbegin(); it != a.cend(); ++it, ++other) {
        if (it.value().metaType() != other.value().metaType() || it.value() != other.value())
            return false;
    }
    return true;
}

#endif // TESTTABLES_H
