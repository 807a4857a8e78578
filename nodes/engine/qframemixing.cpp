// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "qframemixing_p.h"
#include "engine/qqtaccess_p.h"
#include "qblendvalues_p.h"
#include "qframeslots_p.h"
#include "qpropertymask.h"

#include <QtCore/qset.h>
#include <QtGui/qcolor.h>
#include <QtGui/qvector3d.h>

#include <algorithm>
#include <iterator>

namespace QFrameMixing {

namespace {

// The value of one property from its two inputs, into result (which may be first): a null
// value gives way to the other.
void mix(QVariant &result, const QVariant &first, const QVariant &second, qreal weight)
{
    if (QFrameSlots::isNull(first))
        result = second;
    else if (QFrameSlots::isNull(second))
        result = first;
    else
        blendValuesInto(result, first, second, weight);
}

// The layered value of one property, into result (which may be base): a null additive value
// changes nothing, and a null reference value counts as none.
void layer(QVariant &result, const QVariant &base, const QVariant &additive,
           const QVariant *reference, qreal weight)
{
    if (!QFrameSlots::isNull(additive))
        addValuesInto(result, base, additive, reference ? *reference : QVariant(), weight);
    else if (&result != &base)
        result = base;
}

// Finds properties in a table, trying the entry after the last one found before hashing:
// inputs that animate the same properties usually lay their tables out alike.
class Finder
{
public:
    explicit Finder(const FrameData &table) : m_table(table), m_next(table.cbegin()) { }

    const QVariant *find(const QQmlProperty &key)
    {
        const auto end = m_table.cend();
        const auto match = m_next != end && QQtAccess::sameKey(m_next.key(), key)
            ? m_next
            : m_table.constFind(key);
        if (match == end)
            return nullptr;
        m_next = std::next(match);
        return &match.value();
    }

private:
    const FrameData &m_table;
    FrameData::const_iterator m_next;
};

// What becomes of the properties that only one input holds, inside the mask. Outside it, the
// result holds the first input's properties only.
struct Rules
{
    bool keepFirstOnly;
    bool addSecondOnly;
};

// The one merge of two tables. table holds the first input's properties laid out as the first
// input is: a copy of it (holdsFirst), or a table being updated where it stands. A property
// that both inputs hold and the mask contains becomes op(value, first's, second's, key); every
// other property of the first input keeps the first's value. Sets added when it inserts a
// property that only the second input holds. Returns false, having changed values but not the
// layout, when table is laid out otherwise than the first input.
template<typename Op>
bool mergeInto(FrameData &table, const FrameData &first, const FrameData &second,
               const QPropertyMask *mask, Rules rules, bool holdsFirst, Op op, bool *added)
{
    Finder partners(second);
    // Every key of the second input has a partner when as many were paired, unless two keys of
    // destroyed objects, equal to each other, found the same one.
    qsizetype paired = 0;
    bool pairedGone = false;
    QList<QQmlProperty> dropped;
    auto from = first.cbegin();
    for (auto it = table.begin(), end = table.end(); it != end; ++it, ++from) {
        if (!QQtAccess::sameKey(from.key(), it.key()))
            return false;
        const QVariant *partner = partners.find(it.key());
        if (partner) {
            ++paired;
            pairedGone = pairedGone || QQtAccess::objectGone(it.key());
        }
        const bool inside = !mask || mask->contains(it.key());
        if (inside && partner)
            op(it.value(), from.value(), *partner, it.key());
        else if (inside && !rules.keepFirstOnly)
            dropped.append(it.key());
        else if (!holdsFirst)
            it.value() = from.value();
    }
    for (const QQmlProperty &key : std::as_const(dropped))
        table.remove(key);
    if (!rules.addSecondOnly || (paired == second.size() && !pairedGone))
        return true;
    for (auto it = second.cbegin(), end = second.cend(); it != end; ++it) {
        if (!first.contains(it.key()) && (!mask || mask->contains(it.key()))) {
            table.insert(it.key(), it.value());
            *added = true;
        }
    }
    return true;
}

// The per-frame path updates the result where it stands when it is not shared and is laid out
// as the first input is. Otherwise the result starts as a copy of the first input, which keeps
// its layout without hashing again. When the result is the second input, a mismatch found
// halfway would have changed it, so its layout is checked before any value changes.
template<typename Op>
bool merge(FrameData &result, const FrameData &first, const FrameData &second,
           const QPropertyMask *mask, Rules rules, Op op)
{
    bool added = false;
    const bool inPlace = result.isDetached() && result.size() == first.size()
        && (&result != &second || &result == &first || sameLayout(result, first));
    if (inPlace && mergeInto(result, first, second, mask, rules, &result == &first, op, &added))
        return added;
    FrameData table = first;
    mergeInto(table, first, second, mask, rules, true, op, &added);
    result = std::move(table);
    return added;
}

// The per-frame path of a copy: a table laid out as the source takes its values where they
// stand. A key that differs halfway leaves the table to be replaced whole.
bool copyInPlace(FrameData &table, const FrameData &source)
{
    if (!table.isDetached() || table.size() != source.size())
        return false;
    auto from = source.cbegin();
    for (auto it = table.begin(), end = table.end(); it != end; ++it, ++from) {
        if (!QQtAccess::sameKey(from.key(), it.key()))
            return false;
        it.value() = from.value();
    }
    return true;
}

} // namespace

bool copy(FrameData &result, const FrameData &source)
{
    if (copyInPlace(result, source))
        return true;
    result = source;
    result.detach();
    return false;
}

bool sameLayout(const FrameData &table, const FrameData &other)
{
    if (table.size() != other.size())
        return false;
    for (auto it = table.cbegin(), o = other.cbegin(), end = table.cend(); it != end; ++it, ++o) {
        if (!QQtAccess::sameKey(o.key(), it.key()))
            return false;
    }
    return true;
}

void copySlots(const QFrameSlots::Slots &result, const QFrameSlots::Slots &source)
{
    for (size_t i = 0, count = result.size(); i < count; ++i) {
        QVariant &to = *const_cast<QVariant *>(result[i]);
        const QVariant &from = *source[i];
        const QVariant::Private &d = from.data_ptr();
        if (holdsType(d, QMetaType::Double))
            storeValue(to, d.get<double>());
        else if (holdsType(d, QMetaType::QColor))
            storeValue(to, d.get<QColor>());
        else if (holdsType(d, QMetaType::QVector3D))
            storeValue(to, d.get<QVector3D>());
        else
            to = from;
    }
}

// The result's storage is its holder's alone, so its values are written where they stand.
void blendSlots(const QFrameSlots::Slots &result, const QFrameSlots::Slots &first,
                const QFrameSlots::Slots &second, qreal weight)
{
    for (size_t i = 0, count = result.size(); i < count; ++i)
        mix(*const_cast<QVariant *>(result[i]), *first[i], *second[i], weight);
}

void addSlots(const QFrameSlots::Slots &result, const QFrameSlots::Slots &base,
              const QFrameSlots::Slots &additive, qreal weight)
{
    for (size_t i = 0, count = result.size(); i < count; ++i)
        layer(*const_cast<QVariant *>(result[i]), *base[i], *additive[i], nullptr, weight);
}

bool blend(FrameData &result, const FrameData &first, const FrameData &second, qreal weight,
           const QPropertyMask *mask)
{
    return merge(result, first, second, mask, { true, true },
                 [weight](QVariant &value, const QVariant &a, const QVariant &b,
                          const QQmlProperty &) { mix(value, a, b, weight); });
}

bool take(FrameData &result, const FrameData &first, const FrameData &second,
          const QPropertyMask *mask)
{
    return merge(result, first, second, mask, { false, true },
                 [](QVariant &value, const QVariant &, const QVariant &b, const QQmlProperty &) {
                     value = b;
                 });
}

void add(FrameData &result, const FrameData &base, const FrameData &additive,
         const FrameData &reference, qreal weight, const QPropertyMask *mask)
{
    Finder references(reference);
    merge(result, base, additive, mask, { true, false },
          [&references, weight](QVariant &value, const QVariant &b, const QVariant &a,
                                const QQmlProperty &key) {
              layer(value, b, a, references.find(key), weight);
          });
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
