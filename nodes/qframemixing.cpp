// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "qframemixing_p.h"
#include "qblendvalues_p.h"

#include <QtCore/qset.h>

#include <algorithm>

namespace QFrameMixing {

namespace {

// The value of one property from its two inputs, into result (which may be first): a null
// value gives way to the other.
void mix(QVariant &result, const QVariant &first, const QVariant &second, qreal weight)
{
    if (first.isNull())
        result = second;
    else if (second.isNull())
        result = first;
    else
        blendValuesInto(result, first, second, weight);
}

// Inputs that animate the same properties usually lay their tables out alike, so each entry of
// the first input is looked for at the same place in the second before it is looked up. The
// result starts as a copy of the first input, which keeps its layout without hashing again.
FrameData blended(const FrameData &first, const FrameData &second, qreal weight)
{
    FrameData result = first;
    qsizetype paired = 0;
    auto other = second.cbegin();
    for (auto it = result.begin(), end = result.end(); it != end; ++it) {
        const auto match = other != second.cend() && other.key() == it.key()
                ? other
                : second.constFind(it.key());
        if (match != second.cend()) {
            mix(it.value(), it.value(), match.value(), weight);
            ++paired;
        }
        if (other != second.cend())
            ++other;
    }
    if (paired == second.size())
        return result;
    for (auto it = second.cbegin(), end = second.cend(); it != end; ++it) {
        if (!first.contains(it.key()))
            result.insert(it.key(), it.value());
    }
    return result;
}

bool sameLayout(const FrameData &table, const FrameData &first, const FrameData &second)
{
    if (table.size() != first.size() || table.size() != second.size())
        return false;
    for (auto it = table.cbegin(), a = first.cbegin(), b = second.cbegin(), end = table.cend();
         it != end; ++it, ++a, ++b) {
        if (!(a.key() == it.key()) || !(b.key() == it.key()))
            return false;
    }
    return true;
}

// The per-frame path: when the result table is not shared and both inputs hold the same
// properties laid out as the table is, the values are mixed into the table where they stand.
// A mismatch found halfway leaves the table to be replaced whole by the caller, so when the
// table is also the first input the layout is checked before any value changes.
bool blendInPlace(FrameData &table, const FrameData &first, const FrameData &second,
                  qreal weight)
{
    if (!table.isDetached() || (&table == &first && !sameLayout(table, first, second))
        || table.size() != first.size() || table.size() != second.size())
        return false;
    auto a = first.cbegin();
    auto b = second.cbegin();
    for (auto it = table.begin(), end = table.end(); it != end; ++it, ++a, ++b) {
        if (!(a.key() == it.key()) || !(b.key() == it.key()))
            return false;
        mix(it.value(), a.value(), b.value(), weight);
    }
    return true;
}

} // namespace

void blend(FrameData &result, const FrameData &first, const FrameData &second, qreal weight)
{
    if (!blendInPlace(result, first, second, weight))
        result = blended(first, second, weight);
}

QList<QQmlProperty> blendOrder(const QList<QQmlProperty> &firstOrder,
                               const QList<QQmlProperty> &secondOrder)
{
    QList<QQmlProperty> order = firstOrder;
    const QSet<QQmlProperty> first(firstOrder.cbegin(), firstOrder.cend());
    for (const QQmlProperty &key : secondOrder) {
        if (!first.contains(key))
            order.append(key);
    }
    return order;
}

QList<QQmlProperty> lastOccurrences(const QList<QQmlProperty> &keys)
{
    QList<QQmlProperty> order;
    order.reserve(keys.size());
    QSet<QQmlProperty> seen;
    for (auto it = keys.crbegin(), end = keys.crend(); it != end; ++it) {
        if (!seen.contains(*it)) {
            seen.insert(*it);
            order.append(*it);
        }
    }
    std::reverse(order.begin(), order.end());
    return order;
}

} // namespace QFrameMixing
