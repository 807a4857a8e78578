// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QPROPERTYTARGET_P_H
#define QPROPERTYTARGET_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Morvane API. It may change from version to version without
// notice, or even be removed.
//

#include <QtCore/qmetatype.h>
#include <QtQml/qqmlproperty.h>

namespace QQtAccess {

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

} // namespace QQtAccess

#endif // QPROPERTYTARGET_P_H
