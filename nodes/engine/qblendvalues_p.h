// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QBLENDVALUES_P_H
#define QBLENDVALUES_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Morvane API. It may change from version to version without
// notice, or even be removed.
//

#include <QtCore/qvariant.h>

// Whether a variant holds the built-in type typeId. Comparing meta types compares ids once
// their interfaces differ, as they do between libraries, so one load is cheaper.
inline bool holdsType(const QVariant::Private &d, int typeId)
{
    const QtPrivate::QMetaTypeInterface *type = d.typeInterface();
    return type && type->typeId.loadRelaxed() == typeId;
}

// Sets value to result, in result's own storage where it already holds the type unshared: a
// variant made and dropped for every property of every frame would cost more than the blend.
template<typename T> Q_ALWAYS_INLINE void storeValue(QVariant &result, const T &value)
{
    QVariant::Private &stored = result.data_ptr();
    if (holdsType(stored, qMetaTypeId<T>()) && !stored.is_shared)
        stored.set(value);
    else
        result.setValue(value);
}

// Blends two values of one property by a weight strictly between 0 and 1; the first value's
// type chooses the rule. Returns an invalid QVariant for a type without a rule.
QVariant blendValues(const QVariant &first, const QVariant &second, qreal weight);
// The same blend, written into result; result may be first or second.
void blendValuesInto(QVariant &result, const QVariant &first, const QVariant &second, qreal weight);

// Adds to base the change from reference to additive, scaled by a weight above 0; the base
// value's type chooses the rule, and a type without one keeps the base value. A null
// reference stands for zero (the identity for a quaternion): the additive value is the change.
QVariant addValues(const QVariant &base, const QVariant &additive, const QVariant &reference,
                   qreal weight);
// The same addition, written into result; result may be any of the values.
void addValuesInto(QVariant &result, const QVariant &base, const QVariant &additive,
                   const QVariant &reference, qreal weight);

#endif // QBLENDVALUES_P_H
