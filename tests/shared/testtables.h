// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef TESTTABLES_H
#define TESTTABLES_H

#include "testnodes.h"

#include <QtCore/qvariantmap.h>

#include <utility>
#include <vector>

// An object with three properties of any type, for frame data written as tables.
class TableTarget : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant p MEMBER m_p)
    Q_PROPERTY(QVariant q MEMBER m_q)
    Q_PROPERTY(QVariant r MEMBER m_r)

    QVariant m_p, m_q, m_r;
};

// Logs the order in which its properties are written.
class WriteLog : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qreal a READ zero WRITE setA)
    Q_PROPERTY(qreal b READ zero WRITE setB)
    Q_PROPERTY(qreal c READ zero WRITE setC)
    Q_PROPERTY(qreal d READ zero WRITE setD)
    Q_PROPERTY(qreal e READ zero WRITE setE)
    Q_PROPERTY(qreal f READ zero WRITE setF)

public:
    qreal zero() const { return 0; }
    void setA(qreal) { log += u'a'; }
    void setB(qreal) { log += u'b'; }
    void setC(qreal) { log += u'c'; }
    void setD(qreal) { log += u'd'; }
    void setE(qreal) { log += u'e'; }
    void setF(qreal) { log += u'f'; }

    // A table of the named properties in the order of names, for OrderedLeaf.
    std::vector<std::pair<QQmlProperty, QVariant>> entries(const QString &names)
    {
        std::vector<std::pair<QQmlProperty, QVariant>> list;
        for (const QChar name : names)
            list.emplace_back(QQmlProperty(this, QString(name)), 1.0);
        return list;
    }

    QString log;
};

// A producer that keeps its table in an order, as a leaf keeps its groups' order.
class OrderedLeaf : public QBlendTreeNode
{
public:
    void publish(const std::vector<std::pair<QQmlProperty, QVariant>> &entries)
    {
        m_frameData.clear();
        m_frameOrder.clear();
        for (const auto &[key, value] : entries) {
            m_frameData.insert(key, value);
            m_frameOrder.append(key);
        }
        Q_EMIT frameDataChanged();
    }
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
