// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QPROPERTYWRITER_P_H
#define QPROPERTYWRITER_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Morvane API. It may change from version to version without
// notice, or even be removed.
//

#include <QtCore/qvariant.h>
#include <QtQml/qqmlproperty.h>

namespace QPropertyWriter {

// What property.write(value) does, with what the property resolved when it was made: the same
// checks, the binding removed only where the object may hold one, and a plain meta-call write
// (which keeps interceptors such as Behaviors, and change signals) when the value already has
// the property's type and nothing in the engine's conversions applies.
void write(const QQmlProperty &property, const QVariant &value);

// What write() finds from the property alone, found once: the pass that writes the same
// properties frame after frame checks only what can change, the object's life, the value's
// type and the binding.
struct Target
{
    explicit Target(const QQmlProperty &property);

    const QQmlProperty *property;
    bool direct = false; // a value of the property's type goes straight to the meta-call
    QMetaType type; // the property's type
    bool bindingElsewhere = false; // an alias or a bindable property
};

// One write of an output pass: the property and the value, where the table holds them.
struct Write
{
    Target target;
    const QVariant *value;
};

// write(*target.property, value), for a property that lives as long as target.
void write(const Target &target, const QVariant &value);

} // namespace QPropertyWriter

#endif // QPROPERTYWRITER_P_H
