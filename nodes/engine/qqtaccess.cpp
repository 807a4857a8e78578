// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "qqtaccess_p.h"

#include <QtGui/qguiapplication.h>
#include <QtQml/qqmlcomponent.h>

#ifndef MORVANE_PUBLIC_QT_API_ONLY
#include <QtCore/qurl.h>
#include <QtQml/private/qqmlcomponentattached_p.h>
#include <QtQml/private/qqmldata_p.h>
#include <QtQml/private/qqmlmetatype_p.h>
#include <QtQuick/private/qquickanimation_p_p.h>

#include <dlfcn.h>
#endif

namespace QQtAccess {

#ifdef MORVANE_PUBLIC_QT_API_ONLY

void write(const QQmlProperty &property, const QVariant &value)
{
    property.write(value);
}

// Keeps only the address of key, so the property must outlive the target. The other members stay
// at their defaults, since the write below goes through the property alone.
Target::Target(const QQmlProperty &key) : property(&key) { }

void write(const Target &target, const QVariant &value)
{
    target.property->write(value);
}

QQmlProperty resolvedProperty(QObject *target, const QString &name)
{
    return QQmlProperty(target, name);
}

// A paused animation still has running set, so it counts as started here, while jobState() also
// reads paused and reports the same animation as not running.
bool hasStarted(QObject *animation)
{
    return animation->property("running").toBool();
}

int currentLoop(QObject *)
{
    return 0;
}

JobState jobState(QObject *animation)
{
    if (!animation)
        return {};
    const bool running
        = animation->property("running").toBool() && !animation->property("paused").toBool();
    return { animation, running, -1, 0 };
}

namespace {

// The attached Component object's class is private: its signal is connected by name, to a slot.
class CompletionRelay : public QObject
{
    Q_OBJECT

public:
    // The receiver is the parent, so the relay and its connection end with it, and m_completed is
    // not called for a receiver that is gone.
    CompletionRelay(QObject *receiver, std::function<void()> completed)
        : QObject(receiver), m_completed(std::move(completed))
    {
    }

public Q_SLOTS:
    void relay() { m_completed(); }

private:
    std::function<void()> m_completed;
};

} // namespace

bool whenDocumentCompleted(QObject *object, QObject *receiver, std::function<void()> completed)
{
    QObject *attached = qmlAttachedPropertiesObject<QQmlComponent>(object);
    if (!attached)
        return false;
    QObject::connect(attached, SIGNAL(completed()),
                     new CompletionRelay(receiver, std::move(completed)), SLOT(relay()));
    return true;
}

QVariantAnimation::Interpolator interpolator(int)
{
    return nullptr;
}

bool isQtsInterpolator(QVariantAnimation::Interpolator, int)
{
    return false;
}

#else

namespace {

// Aliases and bindable properties keep their bindings elsewhere than in the object's bits.
bool bindingElsewhere(const QQmlPropertyData &core)
{
    return core.isAlias() || core.isBindable();
}

bool hasBindingBit(QObject *object, const QQmlPropertyData &core)
{
    // An object that QML has attached no data to yields null here; it has no binding bits, so the
    // answer is false.
    const QQmlData *data = QQmlData::get(object);
    return data && data->hasBindingBit(core.coreIndex());
}

bool writable(const QQmlPropertyData &core)
{
    // A list property usually has no setter and is filled through its list functions, so
    // isWritable() alone would turn it away.
    return core.isValid() && !core.isFunction() && (core.isQList() || core.isWritable());
}

// The plain meta-call write, for a value that has the property's type.
void writeDirectly(QObject *object, const QQmlPropertyData &core, bool elsewhere,
                   const QVariant &value)
{
    // The binding has to go before the value is written, or its next evaluation would overwrite
    // that value. Where the bit cannot tell, removal is asked for on each write.
    if (elsewhere || hasBindingBit(object, core))
        QQmlPropertyPrivate::removeBinding(object, QQmlPropertyIndex(core.coreIndex()));
    // The meta-call takes a bare pointer and converts nothing: the value must already hold exactly
    // the property's type, or the setter would read the memory as something else.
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
    // A double property has id 6, below QMetaType::User (65536), so the right-hand comparison is
    // settled without asking for the list's id.
    return id != QMetaType::QUrl && (id < QMetaType::User || id != qMetaTypeId<QList<QUrl>>());
}

bool writesDirectly(const QQmlPropertyData &core, const QVariant &value)
{
    // An int written to a double property fails this comparison and takes the engine's write,
    // which converts it.
    return core.propType() == value.data_ptr().type() && takesOwnType(core);
}

} // namespace

void write(const QQmlProperty &property, const QVariant &value)
{
    const QQmlPropertyPrivate *d = QQmlPropertyPrivate::get(property);
    // A default-constructed QQmlProperty has no private data; writing to it does nothing.
    if (!d)
        return;
    QObject *object = d->object;
    const QQmlPropertyData &core = d->core;
    if (!object || !writable(core))
        return;
    // For a property such as font.pixelSize, core is the whole font and valueTypeData the part.
    // The engine's write has to read the font, change the part and write the font back, so the
    // direct path is closed even when the types seem to fit.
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
    // The same conditions as in write() above, except the value's type, which is not known yet.
    // The null test comes first because the others read through d.
    direct = d && writable(d->core) && !d->valueTypeData.isValid() && takesOwnType(d->core);
    if (direct) {
        type = d->core.propType();
        bindingElsewhere = QQtAccess::bindingElsewhere(d->core);
    }
}

void write(const Target &target, const QVariant &value)
{
    // The value's type may differ from one call to the next, so it is compared each time; a
    // mismatch only costs the full write.
    if (!target.direct || target.type != value.data_ptr().type()) {
        write(*target.property, value);
        return;
    }
    // No null test is needed, since direct is set only when the private data exists. The object is
    // read afresh, as it may have been destroyed since the target was made.
    const QQmlPropertyPrivate *d = QQmlPropertyPrivate::get(*target.property);
    if (QObject *object = d->object)
        writeDirectly(object, d->core, target.bindingElsewhere, value);
}

QQmlProperty resolvedProperty(QObject *target, const QString &name)
{
    QQmlProperty property(target, name);
    if (!property.isProperty())
        return property;
    QObject *object = nullptr;
    QQmlPropertyIndex index;
    const QQmlPropertyIndex named = QQmlPropertyPrivate::propertyIndex(property);
    QQmlPropertyPrivate::findAliasTarget(target, named, &object, &index);
    // A property that is no alias comes back as itself, and is returned as first built.
    if (!object || (object == target && index == named))
        return property;
    const QMetaProperty core = object->metaObject()->property(index.coreIndex());
    QString resolved = QString::fromUtf8(core.name());
    // An alias may name a part of a value: with core font and part pixelSize, the resolved name
    // becomes "font.pixelSize", which QQmlProperty parses again.
    if (index.hasValueTypeIndex()) {
        const QMetaObject *valueType = QQmlMetaType::metaObjectForValueType(core.metaType());
        if (!valueType)
            return property;
        resolved += u'.' + QString::fromUtf8(valueType->property(index.valueTypeIndex()).name());
    }
    return QQmlProperty(object, resolved);
}

namespace {

QAbstractAnimationJob *jobOf(QObject *object)
{
    // The cast gives null for a null or unrelated object, so the static cast to the animation's
    // private class below is reached only by a real QML animation.
    auto *animation = qobject_cast<QQuickAbstractAnimation *>(object);
    if (!animation)
        return nullptr;
    return static_cast<const QQuickAbstractAnimationPrivate *>(QObjectPrivate::get(animation))
        ->animationInstance;
}

} // namespace

bool hasStarted(QObject *animation)
{
    QAbstractAnimationJob *job = jobOf(animation);
    // A job can outlast its run, so its existence alone does not mean started; paused is not
    // stopped and counts.
    return job && !job->isStopped();
}

int currentLoop(QObject *animation)
{
    QAbstractAnimationJob *job = jobOf(animation);
    return job ? job->currentLoop() : 0;
}

JobState jobState(QObject *animation)
{
    QAbstractAnimationJob *job = animation ? jobOf(animation) : nullptr;
    if (!job)
        return {};
    return { job, job->state() == QAbstractAnimationJob::Running, job->currentTime(),
             job->currentLoop() };
}

bool whenDocumentCompleted(QObject *object, QObject *receiver, std::function<void()> completed)
{
    auto *attached
        = qobject_cast<QQmlComponentAttached *>(qmlAttachedPropertiesObject<QQmlComponent>(object));
    if (!attached)
        return false;
    // The receiver is the connection's context: destroying it disconnects the callback.
    QObject::connect(attached, &QQmlComponentAttached::completed, receiver, std::move(completed));
    return true;
}

QVariantAnimation::Interpolator interpolator(int type)
{
    return QVariantAnimationPrivate::getInterpolator(type);
}

// Qt Core returns its own interpolator for reals while none is registered, and Qt Gui registers
// its own for colours and vectors when loaded. Nothing else in those libraries registers one,
// so the library that holds the function tells.
bool isQtsInterpolator(QVariantAnimation::Interpolator interpolator, int type)
{
    const void *library = nullptr;
    switch (type) {
    case QMetaType::Double:
        // Any function defined in Qt Core would serve: only the library its address lies in
        // matters. Qt Gui is found the same way below.
        library = reinterpret_cast<const void *>(&QVariantAnimationPrivate::getInterpolator);
        break;
    case QMetaType::QColor:
    case QMetaType::QVector2D:
    case QMetaType::QVector3D:
    case QMetaType::QVector4D:
        library = reinterpret_cast<const void *>(&QGuiApplication::platformName);
        break;
    default:
        return false;
    }
    Dl_info own;
    Dl_info found;
    // Each dladdr() fills its structure only on success, so the base addresses are compared last.
    // An address found in no loaded library gives false.
    return dladdr(library, &own) && dladdr(reinterpret_cast<const void *>(interpolator), &found)
        && own.dli_fbase == found.dli_fbase;
}

#endif

} // namespace QQtAccess

#ifdef MORVANE_PUBLIC_QT_API_ONLY
#include "qqtaccess.moc"
#endif
