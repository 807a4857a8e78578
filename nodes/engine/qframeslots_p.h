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

#include "morvaneglobal.h"
#include "engine/qpropertytarget_p.h"

#include <QtCore/qlist.h>
#include <QtCore/qvariant.h>
#include <QtQml/qqmlproperty.h>

#include <utility>

class QFrameKey;
class QFramePropertyRegistry;

// What a table's slot names: one property of one object, interned, so that the keys of two
// tables compare as addresses and the output finds its write resolved once. Interned
// properties live while a slot names them. A table lives in one thread, and so do the objects
// whose properties it names, so their count is a plain integer.
class MORVANE_EXPORT QFrameProperty
{
public:
    // The one interned property for the same object and property as key.
    static QFrameKey intern(const QQmlProperty &key);
    // Ids are small and reused: a pass may index a table by them in a scratch array of
    // idLimit() places.
    static quint32 idLimit();

    quint32 id() const { return m_id; }
    const QQmlProperty &property() const { return m_property; }
    const QQtAccess::Target &target() const { return m_target; }

private:
    friend class QFrameKey;
    friend class QFramePropertyRegistry;

    QFrameProperty(const QQmlProperty &key, quint32 id);
    ~QFrameProperty();
    Q_DISABLE_COPY_MOVE(QFrameProperty)

    int m_refs = 0;
    quint32 m_id;
    bool m_registered = false;
    QQmlProperty m_property;
    QQtAccess::Target m_target;
};

// A slot's key: a counted reference to an interned property, equal to another only when both
// name the same one.
class MORVANE_EXPORT QFrameKey
{
public:
    QFrameKey() = default;
    explicit QFrameKey(QFrameProperty *property) : m_property(property) { retain(); }
    QFrameKey(const QFrameKey &other) : m_property(other.m_property) { retain(); }
    QFrameKey(QFrameKey &&other) noexcept : m_property(std::exchange(other.m_property, nullptr)) { }
    ~QFrameKey() { release(); }
    QFrameKey &operator=(const QFrameKey &other)
    {
        QFrameKey copy(other);
        std::swap(m_property, copy.m_property);
        return *this;
    }
    QFrameKey &operator=(QFrameKey &&other) noexcept
    {
        std::swap(m_property, other.m_property);
        return *this;
    }

    const QFrameProperty *get() const { return m_property; }
    const QFrameProperty *operator->() const { return m_property; }
    explicit operator bool() const { return m_property; }
    friend bool operator==(const QFrameKey &a, const QFrameKey &b)
    {
        return a.m_property == b.m_property;
    }
    friend bool operator!=(const QFrameKey &a, const QFrameKey &b) { return !(a == b); }

private:
    void retain() const
    {
        if (m_property)
            ++m_property->m_refs;
    }
    void release()
    {
        if (m_property && --m_property->m_refs == 0)
            destroy(m_property);
    }
    static void destroy(QFrameProperty *property);

    QFrameProperty *m_property = nullptr;
};

// One entry of a table: a property and its value, the value stored in the slot's variant (in
// its own storage for reals, colours and vectors, where every frame writes it again).
struct QFrameSlot
{
    QFrameKey key;
    QVariant value;
    // Whether the slot's place is the producer's write order: a producer that keeps none has
    // its slots written after the ordered ones, in no order of its choosing.
    bool ordered = true;
};

// A node's table: its slots in the order in which the output writes them, the ordered ones
// first, shared between nodes until one of them changes its own.
using QFrameSlots = QList<QFrameSlot>;

namespace QFrameSlotValues {

// QVariant::isNull() inline: the mixing asks it of every value of every frame.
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

} // namespace QFrameSlotValues

#endif // QFRAMESLOTS_P_H
