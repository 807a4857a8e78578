// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "qframemixing_p.h"
#include "qblendvalues_p.h"
#include "qpropertymask.h"

#include <QtGui/qcolor.h>
#include <QtGui/qvector3d.h>

#include <vector>

namespace QFrameMixing {

namespace {

using QFrameSlotValues::isNull;

// The value of one property from its two inputs, into result (which may be first): a null
// value gives way to the other.
void mix(QVariant &result, const QVariant &first, const QVariant &second, qreal weight)
{
    if (isNull(first))
        result = second;
    else if (isNull(second))
        result = first;
    else
        blendValuesInto(result, first, second, weight);
}

// The layered value of one property, into result (which may be base): a null additive value
// changes nothing, and a null reference value counts as none.
void layer(QVariant &result, const QVariant &base, const QVariant &additive,
           const QVariant *reference, qreal weight)
{
    if (!isNull(additive))
        addValuesInto(result, base, additive, reference ? *reference : QVariant(), weight);
    else if (&result != &base)
        result = base;
}

// Finds properties in a table, trying the slot after the last one found first: inputs that
// animate the same properties usually hold them in the same order. Otherwise the table is
// indexed once by the properties' ids, in a scratch array that the passes reuse (a pass that
// lays out a table anew indexes at most three tables at once). The table loses no slot while it
// is indexed: the index is cleared through its slots.
class Finder
{
public:
    explicit Finder(const Slots &table) : m_table(table) { }
    ~Finder()
    {
        if (!m_positions)
            return;
        for (const QFrameSlot &slot : m_table)
            (*m_positions)[slot.key->id()] = -1;
        --inUse;
    }
    Q_DISABLE_COPY_MOVE(Finder)

    const QFrameSlot *find(const QFrameKey &key)
    {
        const qsizetype at = indexOf(key);
        return at < 0 ? nullptr : &m_table.at(at);
    }

    const QVariant *value(const QFrameKey &key)
    {
        const QFrameSlot *slot = find(key);
        return slot ? &slot->value : nullptr;
    }

    qsizetype indexOf(const QFrameKey &key)
    {
        if (m_next < m_table.size() && m_table.at(m_next).key == key)
            return m_next++;
        if (!m_positions)
            index();
        const qsizetype at = key->id() < m_positions->size() ? (*m_positions)[key->id()] : -1;
        if (at >= 0)
            m_next = at + 1;
        return at;
    }

private:
    void index()
    {
        static thread_local std::vector<qsizetype> scratch[3];
        Q_ASSERT(inUse < 3);
        m_positions = &scratch[inUse++];
        if (m_positions->size() < QFrameProperty::idLimit())
            m_positions->resize(QFrameProperty::idLimit(), -1);
        for (qsizetype i = 0; i < m_table.size(); ++i)
            (*m_positions)[m_table.at(i).key->id()] = i;
    }

    static inline thread_local int inUse = 0;
    const Slots &m_table;
    qsizetype m_next = 0;
    std::vector<qsizetype> *m_positions = nullptr;
};

// What becomes of the properties that only one input holds, inside the mask. Outside it, the
// result holds the first input's properties only.
struct Rules
{
    bool keepFirstOnly;
    bool addSecondOnly;
};

bool inside(const QPropertyMask *mask, const QFrameKey &key)
{
    return !mask || mask->contains(key->property());
}

// Appends the properties that only the second input holds, inside the mask.
bool addSecondOnly(Slots &table, const Slots &first, const Slots &second,
                   const QPropertyMask *mask)
{
    Finder firsts(first);
    bool added = false;
    for (const QFrameSlot &slot : second) {
        if (!firsts.find(slot.key) && inside(mask, slot.key)) {
            table.append(slot);
            added = true;
        }
    }
    return added;
}

// The one merge of two tables. table holds the first input's properties in the first input's
// order: a copy of it (holdsFirst), or a table being updated where it stands. A property that
// both inputs hold and the mask contains becomes op(value, first's, second's, key); every other
// property of the first input keeps the first's value. Sets appended to where the properties
// that only the second input holds begin, when it appends any. Returns false, having changed
// values but not the layout, when table is laid out otherwise than the first input.
template<typename Op>
bool mergeInto(Slots &table, const Slots &first, const Slots &second, const QPropertyMask *mask,
               Rules rules, bool holdsFirst, Op op, qsizetype *appended)
{
    Finder partners(second);
    qsizetype paired = 0;
    bool dropped = false;
    QFrameSlot *slot = table.data();
    const QFrameSlot *from = first.constData();
    for (qsizetype i = 0, count = table.size(); i < count; ++i) {
        if (slot[i].key != from[i].key)
            return false;
        const QVariant *partner = partners.value(slot[i].key);
        paired += partner != nullptr;
        const bool within = inside(mask, slot[i].key);
        if (within && partner) {
            op(slot[i].value, from[i].value, *partner, slot[i].key);
        } else if (within && !rules.keepFirstOnly) {
            slot[i].key = QFrameKey();
            dropped = true;
        } else if (!holdsFirst) {
            slot[i].value = from[i].value;
        }
    }
    if (dropped)
        table.removeIf([](const QFrameSlot &slot) { return !slot.key; });
    const qsizetype kept = table.size();
    if (rules.addSecondOnly && paired != second.size() && addSecondOnly(table, first, second, mask))
        *appended = kept;
    return true;
}

// With properties added from the second input (from appended on), the result's write order is
// the first input's ordered properties, then the second's that the first does not order, then
// the others.
void orderAdded(Slots &table, qsizetype appended, const Slots &second)
{
    Slots ordered;
    ordered.reserve(table.size());
    std::vector<bool> placed(size_t(table.size()), false);
    const auto place = [&](qsizetype at) {
        placed[size_t(at)] = true;
        ordered.append(table.at(at));
        ordered.last().ordered = true;
    };
    for (qsizetype i = 0; i < appended; ++i) {
        if (table.at(i).ordered)
            place(i);
    }
    {
        // Gone before table is: it indexes table.
        Finder places(table);
        for (const QFrameSlot &slot : second) {
            const qsizetype at = slot.ordered ? places.indexOf(slot.key) : -1;
            if (at >= 0 && !placed[size_t(at)])
                place(at);
        }
    }
    for (qsizetype i = 0; i < table.size(); ++i) {
        if (!placed[size_t(i)]) {
            ordered.append(table.at(i));
            ordered.last().ordered = false;
        }
    }
    table = std::move(ordered);
}

// The per-frame path updates the result where it stands when it is not shared and is laid out
// as the first input is. Otherwise the result starts as a copy of the first input. When the
// result is the second input, a mismatch found halfway would have changed it, so its layout is
// checked before any value changes.
template<typename Op>
bool merge(Slots &result, const Slots &first, const Slots &second, const QPropertyMask *mask,
           Rules rules, Op op)
{
    qsizetype appended = -1;
    const bool inPlace = result.isDetached() && result.size() == first.size()
        && (&result != &second || &result == &first || sameLayout(result, first));
    if (!inPlace
        || !mergeInto(result, first, second, mask, rules, &result == &first, op, &appended)) {
        Slots table = first;
        mergeInto(table, first, second, mask, rules, true, op, &appended);
        result = std::move(table);
    }
    if (appended >= 0)
        orderAdded(result, appended, second);
    return appended >= 0;
}

} // namespace

void copy(Slots &result, const Slots &source)
{
    if (result.isDetached() && sameLayout(result, source)) {
        copySlots(result, source);
        return;
    }
    result = source;
    result.detach();
}

bool sameLayout(const Slots &table, const Slots &other)
{
    if (table.size() != other.size())
        return false;
    for (qsizetype i = 0, count = table.size(); i < count; ++i) {
        if (table.at(i).key != other.at(i).key)
            return false;
    }
    return true;
}

void copySlots(Slots &result, const Slots &source)
{
    QFrameSlot *to = result.data();
    const QFrameSlot *from = source.constData();
    for (qsizetype i = 0, count = result.size(); i < count; ++i) {
        const QVariant &value = from[i].value;
        const QVariant::Private &d = value.data_ptr();
        if (holdsType(d, QMetaType::Double))
            storeValue(to[i].value, d.get<double>());
        else if (holdsType(d, QMetaType::QColor))
            storeValue(to[i].value, d.get<QColor>());
        else if (holdsType(d, QMetaType::QVector3D))
            storeValue(to[i].value, d.get<QVector3D>());
        else
            to[i].value = value;
    }
}

// The result's storage is its holder's alone, so its values are written where they stand.
void blendSlots(Slots &result, const Slots &first, const Slots &second, qreal weight)
{
    QFrameSlot *to = result.data();
    const QFrameSlot *a = first.constData();
    const QFrameSlot *b = second.constData();
    for (qsizetype i = 0, count = result.size(); i < count; ++i)
        mix(to[i].value, a[i].value, b[i].value, weight);
}

void addSlots(Slots &result, const Slots &base, const Slots &additive, qreal weight)
{
    QFrameSlot *to = result.data();
    const QFrameSlot *a = base.constData();
    const QFrameSlot *b = additive.constData();
    for (qsizetype i = 0, count = result.size(); i < count; ++i)
        layer(to[i].value, a[i].value, b[i].value, nullptr, weight);
}

bool blend(Slots &result, const Slots &first, const Slots &second, qreal weight,
           const QPropertyMask *mask)
{
    return merge(result, first, second, mask, { true, true },
                 [weight](QVariant &value, const QVariant &a, const QVariant &b,
                          const QFrameKey &) { mix(value, a, b, weight); });
}

bool take(Slots &result, const Slots &first, const Slots &second, const QPropertyMask *mask)
{
    return merge(result, first, second, mask, { false, true },
                 [](QVariant &value, const QVariant &, const QVariant &b, const QFrameKey &) {
                     value = b;
                 });
}

void add(Slots &result, const Slots &base, const Slots &additive, const Slots &reference,
         qreal weight, const QPropertyMask *mask)
{
    Finder references(reference);
    merge(result, base, additive, mask, { true, false },
          [&references, weight](QVariant &value, const QVariant &b, const QVariant &a,
                                const QFrameKey &key) {
              layer(value, b, a, references.value(key), weight);
          });
}

} // namespace QFrameMixing
