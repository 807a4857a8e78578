// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "engine/qframeslots_p.h"
#include "engine/qqtaccess_p.h"

#include <QtCore/qhash.h>
#include <QtCore/qmutex.h>

#include <vector>

/*!
    \class QFrameProperty
    \internal
    \brief One property of one object as every table names it: interned once, with the write
    into it resolved once.

    A table's slots name interned properties, so that two tables are aligned when their slots
    hold the same addresses in the same order, a pass finds a property of another table by
    its small id, and the output writes through what was resolved when the property was first
    named. An interned property lives while a slot names it; its object may die first, and a
    new object at the same address then interns a property of its own.
*/

// One for the process, behind a lock that interning and letting go take (never a frame).
class QFramePropertyRegistry
{
public:
    QMutex lock;
    // Tables that outlive the registry at exit let go of their keys without it.
    bool gone = false;

    ~QFramePropertyRegistry() { gone = true; }

    QFrameProperty *intern(const QQmlProperty &key)
    {
        const QQtAccess::Identity identity = QQtAccess::identity(key);
        QFrameProperty *&known = m_interned[identity];
        // The object that the known property names died, and another took its address.
        if (known && identity.object && !known->m_property.object()) {
            known->m_registered = false;
            known = nullptr;
        }
        if (!known) {
            known = make(key);
            known->m_registered = true;
            m_identities.insert(known, identity);
        }
        return known;
    }

    void remove(QFrameProperty *property)
    {
        if (property->m_registered)
            m_interned.remove(m_identities.take(property));
        else
            m_identities.remove(property);
        m_freeIds.push_back(property->m_id);
    }

    quint32 idLimit() const { return m_idLimit; }

private:
    QFrameProperty *make(const QQmlProperty &key)
    {
        quint32 id = m_idLimit;
        if (m_freeIds.empty()) {
            ++m_idLimit;
        } else {
            id = m_freeIds.back();
            m_freeIds.pop_back();
        }
        return new QFrameProperty(key, id);
    }

    QHash<QQtAccess::Identity, QFrameProperty *> m_interned;
    // How each registered property was found, for removing it once its object is gone.
    QHash<const QFrameProperty *, QQtAccess::Identity> m_identities;
    std::vector<quint32> m_freeIds;
    quint32 m_idLimit = 0;
};

namespace {

QFramePropertyRegistry &registry()
{
    static QFramePropertyRegistry instance;
    return instance;
}

} // namespace

QFrameProperty::QFrameProperty(const QQmlProperty &key, quint32 id)
    : m_id(id), m_property(key), m_target(m_property)
{
}

QFrameProperty::~QFrameProperty() = default;

QFrameKey QFrameProperty::intern(const QQmlProperty &key)
{
    QFramePropertyRegistry &shared = registry();
    const QMutexLocker locker(&shared.lock);
    return QFrameKey(shared.intern(key));
}

quint32 QFrameProperty::idLimit()
{
    QFramePropertyRegistry &shared = registry();
    const QMutexLocker locker(&shared.lock);
    return shared.idLimit();
}

void QFrameKey::destroy(QFrameProperty *property)
{
    QFramePropertyRegistry &shared = registry();
    if (!shared.gone) {
        const QMutexLocker locker(&shared.lock);
        shared.remove(property);
    }
    delete property;
}
