// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "qpropertywriter_p.h"

#include <QtCore/qurl.h>
#include <QtQml/private/qqmldata_p.h>
#include <QtQml/private/qqmlproperty_p.h>

namespace QPropertyWriter {

namespace {

// Aliases and bindable properties keep their bindings elsewhere than in the object's bits.
bool mayHaveBinding(QObject *object, const QQmlPropertyData &core)
{
    if (core.isAlias() || core.isBindable())
        return true;
    const QQmlData *data = QQmlData::get(object);
    return data && data->hasBindingBit(core.coreIndex());
}

// The cases that the engine's write hands straight to the meta-call.
bool writesDirectly(const QQmlPropertyData &core, const QVariant &value)
{
    const QMetaType type = core.propType();
    if (type != value.data_ptr().type() || core.isEnum() || core.isQList() || core.isQObject())
        return false;
    // A list of URLs is no built-in type: the look-up of its id is spared for those.
    const int id = type.id();
    return id != QMetaType::QUrl && (id < QMetaType::User || id != qMetaTypeId<QList<QUrl>>());
}

} // namespace

void write(const QQmlProperty &property, const QVariant &value)
{
    const QQmlPropertyPrivate *d = QQmlPropertyPrivate::get(property);
    if (!d)
        return;
    QObject *object = d->object;
    const QQmlPropertyData &core = d->core;
    if (!object || !core.isValid() || core.isFunction() || !(core.isQList() || core.isWritable()))
        return;
    if (d->valueTypeData.isValid() || !writesDirectly(core, value)) {
        QQmlPropertyPrivate::writeValueProperty(object, core, d->valueTypeData, value,
                                                d->effectiveContext());
        return;
    }
    if (mayHaveBinding(object, core))
        QQmlPropertyPrivate::removeBinding(object, QQmlPropertyIndex(core.coreIndex()));
    core.writeProperty(object, const_cast<void *>(value.constData()), {});
}

} // namespace QPropertyWriter
