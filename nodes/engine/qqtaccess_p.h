// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QQTACCESS_P_H
#define QQTACCESS_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Morvane API. It may change from version to version without
// notice, or even be removed.
//

// Every use of Qt Core's, Gui's, Qml's and Quick's private API in the library goes through this
// header and its source, so that a Qt release that changes them breaks one file. Built with
// MORVANE_PUBLIC_QT_API_ONLY, each function does what public API can: the same results where
// public API can give them, more slowly (see each function).

#include <QtCore/qvariant.h>
#include <QtCore/qvariantanimation.h>
#include <QtQml/qqmlproperty.h>

#include <functional>
#include <typeinfo>

#ifndef MORVANE_PUBLIC_QT_API_ONLY
#include <QtCore/private/qvariantanimation_p.h>
#include <QtQml/private/qqmlproperty_p.h>
#include <QtQml/qqmlprivate.h>
#endif

namespace QQtAccess {

// Whether the key's object is gone: such keys compare equal to each other, whatever the object
// they stood for.
inline bool objectGone(const QQmlProperty &key)
{
#ifdef MORVANE_PUBLIC_QT_API_ONLY
    return !key.object();
#else
    const QQmlPropertyPrivate *d = QQmlPropertyPrivate::get(key);
    return !d || !d->object.data();
#endif
}

// QQmlProperty::operator==(), inline on the per-frame path: the object and the two indexes,
// and never equal to a key without data. A key copied from another shares its data, so the
// data are compared first.
inline bool sameKey(const QQmlProperty &a, const QQmlProperty &b)
{
#ifdef MORVANE_PUBLIC_QT_API_ONLY
    return a == b;
#else
    const QQmlPropertyPrivate *d = QQmlPropertyPrivate::get(a);
    const QQmlPropertyPrivate *e = QQmlPropertyPrivate::get(b);
    if (!d || !e)
        return false;
    return d == e
        || (d->object.data() == e->object.data() && d->core.coreIndex() == e->core.coreIndex()
            && d->valueTypeData.coreIndex() == e->valueTypeData.coreIndex());
#endif
}

// Whether two keys are copies of one key (share their data); public API compares them instead.
inline bool sharedKey(const QQmlProperty &a, const QQmlProperty &b)
{
#ifdef MORVANE_PUBLIC_QT_API_ONLY
    return a == b;
#else
    return QQmlPropertyPrivate::get(a) == QQmlPropertyPrivate::get(b);
#endif
}

// What property.write(value) does, with what the property resolved when it was made: the same
// checks, the binding removed only where the object may hold one, and a plain meta-call write
// (which keeps interceptors such as Behaviors, and change signals) when the value already has
// the property's type and nothing in the engine's conversions applies. Public API: write().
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

// The property that name on target stands for: an alias resolved to the property it names.
// Public API cannot resolve an alias: it stays a property of its own.
QQmlProperty resolvedProperty(QObject *target, const QString &name);

// Whether Qt's animation framework has started a QML animation (running or paused), and the
// loop it is in. Public API: its running property, and loop 0.
bool hasStarted(QObject *animation);
int currentLoop(QObject *animation);

// Where the job of a QML animation stands: which job, whether it runs (and is not paused), its
// time in the current loop and the loop. Public API shows no job: the animation stands for
// it, and its time is unknown (-1), so a frame it writes while it runs counts as a step.
struct JobState
{
    const void *job = nullptr;
    bool running = false;
    int time = 0;
    int loop = 0;
};
JobState jobState(QObject *animation);

// Calls completed when the QML document that created object is complete, after its bindings
// ran and before its Component.onCompleted handlers; returns false for an object that no
// document creates, which is complete already.
bool whenDocumentCompleted(QObject *object, QObject *receiver, std::function<void()> completed);

// The interpolator registered for a type, and whether it is Qt's own (Qt Core's for reals,
// Qt Gui's for colours and vectors), whose arithmetic may be done in place. Public API cannot
// read it: readsInterpolators is false, and keyframes are evaluated by the group itself.
constexpr bool readsInterpolators =
#ifdef MORVANE_PUBLIC_QT_API_ONLY
    false;
#else
    true;
#endif
QVariantAnimation::Interpolator interpolator(int type);
bool isQtsInterpolator(QVariantAnimation::Interpolator interpolator, int type);

// Qt's own interpolation arithmetic, which its headers show only among the private ones.
template<typename T> T interpolated(const T &from, const T &to, qreal progress)
{
#ifdef MORVANE_PUBLIC_QT_API_ONLY
    return T(from + (to - from) * progress);
#else
    return _q_interpolate(from, to, progress);
#endif
}

// Whether an object of the given type is a T as its class declares it: a T itself, or the
// wrapper that QML creates a T as, which adds no behaviour. Public API knows T alone.
template<typename T> bool isPlainType(const std::type_info &type)
{
#ifdef MORVANE_PUBLIC_QT_API_ONLY
    return type == typeid(T);
#else
    return type == typeid(T) || type == typeid(QQmlPrivate::QQmlElement<T>);
#endif
}

} // namespace QQtAccess

#endif // QQTACCESS_P_H
