// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "qnodedescription_p.h"

#include <QtQml/qqmlcontext.h>
#include <QtQml/qqmlengine.h>

namespace QNodeDescription {

// A document's own type has a meta object made at run time that no module registers: the
// walk up the bases finds the registered class below it.
QString kind(const QObject *object)
{
    if (!object)
        return QString();
    // The name that the class registered itself under: a type declared in a document, and a
    // base registered anonymously, stand for the nearest class with a name.
    for (const QMetaObject *meta = object->metaObject(); meta; meta = meta->superClass()) {
        const int index = meta->indexOfClassInfo("QML.Element");
        if (index < meta->classInfoOffset())
            continue;
        const QLatin1String name(meta->classInfo(index).value());
        if (name != QLatin1String("anonymous") && name != QLatin1String("auto"))
            return name;
    }
    return QString::fromLatin1(object->metaObject()->className());
}

QString id(const QObject *object)
{
    const QQmlContext *context = object ? qmlContext(object) : nullptr;
    return context ? context->nameForObject(object) : QString();
}

QString name(const QObject *object)
{
    if (!object)
        return QStringLiteral("null");
    QString name = id(object);
    if (name.isEmpty())
        name = object->objectName();
    if (name.isEmpty())
        name = QStringLiteral("0x") + QString::number(quintptr(object), 16);
    return name;
}

QString label(const QObject *object)
{
    return object ? kind(object) + QLatin1Char(' ') + name(object) : name(object);
}

} // namespace QNodeDescription
