// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QFRAMESLOTS_P_H
#define QFRAMESLOTS_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Morvane API. It may change from version to version without
// notice, or even be removed.
//

#include <QtCore/qhash.h>
#include <QtCore/qvariant.h>
#include <QtQml/qqmlproperty.h>

#include <vector>

// An inline form of a test that the mixing makes on every entry of every table, on every
// frame; it gives what the Qt function it stands for gives.
namespace QFrameSlots {

// QVariant::isNull().
inline bool isNull(const QVariant &value)
{
    const QVariant::Private &d = value.data_ptr();
    const QMetaType type = d.type();
    // QMetaType::isValid() is a call: whether the type has an interface.
    if (d.is_null || !d.typeInterface())
        return true;
    if (type.flags() & QMetaType::IsPointer)
        return d.get<void *>() == nullptr;
    return false;
}

// The values of a table in its own order, where the table's storage holds them. They stay
// there while the storage is neither replaced, detached nor given keys or rid of them.
using Slots = std::vector<const QVariant *>;

inline Slots slotsOf(const QHash<QQmlProperty, QVariant> &table)
{
    Slots values;
    values.reserve(size_t(table.size()));
    for (auto it = table.cbegin(), end = table.cend(); it != end; ++it)
        values.push_back(&it.value());
    return values;
}

} // namespace QFrameSlots

#endif // QFRAMESLOTS_P_H
