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

#include "engine/qpropertytarget_p.h"

#include <QtCore/qhashfunctions.h>
#include <QtCore/qstring.h>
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
// What makes two keys name the same property of the same object, for interning them, as
// QQmlProperty compares them: keys whose object is gone, or that name no property, compare
// by the indices alone.
struct Identity
{
    const QObject *object = nullptr;
    int core = -1;
    int valueType = -1;
    QString name; // in place of the indices where they are not public

    friend bool operator==(const Identity &a, const Identity &b)
    {
        return a.object == b.object && a.core == b.core && a.valueType == b.valueType
            && a.name == b.name;
    }
    friend size_t qHash(const Identity &identity, size_t seed = 0)
    {
        return qHashMulti(seed, identity.object, identity.core, identity.valueType, identity.name);
    }
};

inline Identity identity(const QQmlProperty &key)
{
#ifdef MORVANE_PUBLIC_QT_API_ONLY
    return { key.object(), key.index(), -1, key.name() };
#else
    const QQmlPropertyPrivate *d = QQmlPropertyPrivate::get(key);
    if (!d)
        return {};
    return { d->object.data(), d->core.coreIndex(), d->valueTypeData.coreIndex(), QString() };
#endif
}

void write(const QQmlProperty &property, const QVariant &value);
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
