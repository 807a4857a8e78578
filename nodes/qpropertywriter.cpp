// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "qpropertywriter_p.h"

#include <QtCore/qurl.h>
#include <QtQml/private/qqmldata_p.h>
#include <QtQml/private/qqmlproperty_p.h>

namespace QPropertyWriter {

namespace {

// Aliases and bindable properties keep their bindings elsewhere than in the object's bits.
bool bindingElsewhere(const QQmlPropertyData &core)
{
    return core.isAlias() || core.isBindable();
}

bool hasBindingBit(QObject *object, const QQmlPropertyData &core)
{
    const QQmlData *data = QQmlData::get(object);
    return data && data->hasBindingBit(core.coreIndex());
}

bool writable(const QQmlPropertyData &core)
{
    return core.isValid() && !core.isFunction() && (core.isQList() || core.isWritable());
}

// The plain meta-call write, for a value that has the property's type.
void writeDirectly(QObject *object, const QQmlPropertyData &core, bool elsewhere,
                   const QVariant &value)
{
    if (elsewhere || hasBindingBit(object, core))
        QQmlPropertyPrivate::removeBinding(object, QQmlPropertyIndex(core.coreIndex()));
    core.writeProperty(object, const_cast<void *>(value.constData()), {});
}

// Whether the engine's write hands a value of the property's own type straight to the
// meta-call.
bool takesOwnType(const QQmlPropertyData &core)
{
    if (core.isEnum() || core.isQList() || core.isQObject())
        return false;
    // A list of URLs is no built-in type: the look-up of its id is spared for those.
    const int id = core.propType().id();
    return id != QMetaType::QUrl && (id < QMetaType::User || id != qMetaTypeId<QList<QUrl>>());
}

bool writesDirectly(const QQmlPropertyData &core, const QVariant &value)
{
    return core.propType() == value.data_ptr().type() && takesOwnType(core);
}

} // namespace

void write(const QQmlProperty &property, const QVariant &value)
{
    const QQmlPropertyPrivate *d = QQmlPropertyPrivate::get(property);
    if (!d)
        return;
    QObject *object = d->object;
    const QQmlPropertyData &core = d->core;
    if (!object || !writable(core))
        return;
    if (d->valueTypeData.isValid() || !writesDirectly(core, value)) {
        QQmlPropertyPrivate::writeValueProperty(object, core, d->valueTypeData, value,
                                                d->effectiveContext());
        return;
    }
    writeDirectly(object, core, bindingElsewhere(core), value);
}

Target::Target(const QQmlProperty &key) : property(&key)
{
    const QQmlPropertyPrivate *d = QQmlPropertyPrivate::get(key);
    direct = d && writable(d->core) && !d->valueTypeData.isValid() && takesOwnType(d->core);
    if (direct) {
        type = d->core.propType();
        bindingElsewhere = QPropertyWriter::bindingElsewhere(d->core);
    }
}

void write(const Target &target, const QVariant &value)
{
    if (!target.direct || target.type != value.data_ptr().type()) {
        write(*target.property, value);
        return;
    }
    const QQmlPropertyPrivate *d = QQmlPropertyPrivate::get(*target.property);
    if (QObject *object = d->object)
        writeDirectly(object, d->core, target.bindingElsewhere, value);
}

} // namespace QPropertyWriter
