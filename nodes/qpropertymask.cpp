// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "qpropertymask.h"

#include <QtQml/qqmlproperty.h>
#include <QtQuick/qquickitem.h>

/*!
    \qmltype PropertyMask
    \inqmlmodule Morvane
    \brief Confines a node's mixing to some animated properties.

    A property is inside the mask when its object is one of the \l targets (or, with
    \l descendants, below one) and its name is one of the \l properties (or \l properties is
    empty). \l inverted swaps inside and outside. A node with a mask mixes the properties
    inside it and keeps those outside as its first input holds them.

    Several nodes may share one mask. Every change to the mask makes the nodes that use it
    recompute. A target that is destroyed drops out of \l targets; the nodes recompute once
    it is gone, from the event loop.
*/

/*!
    \qmlproperty list<QtObject> PropertyMask::targets

    The objects whose properties are inside the mask. The default is an empty list, which
    leaves every property outside (inside, when \l inverted).
*/

/*!
    \qmlproperty list<string> PropertyMask::properties

    The names of the properties inside the mask. The default, an empty list, stands for
    every property of the targets.
*/

/*!
    \qmlproperty bool PropertyMask::descendants

    Whether an object below a target stands for the target, so that an Item or a joint covers
    its whole branch. An object is below a target when its chain of QObject parents reaches
    the target, or, for a Qt Quick item, when its chain of visual parents (\c parentItem)
    does. The default is \c false.
*/

/*!
    \qmlproperty bool PropertyMask::inverted

    Whether inside and outside are swapped. The default is \c false.
*/

QPropertyMask::QPropertyMask(QObject *parent)
    : QObject(parent)
{
}

QQmlListProperty<QObject> QPropertyMask::targets()
{
    return QQmlListProperty<QObject>(this, nullptr, &appendTarget, &targetCount, &targetAt,
                                     &clearTargets, &replaceTarget, &removeLastTarget);
}

QList<QObject *> QPropertyMask::targetList() const
{
    return m_targets;
}

void QPropertyMask::setTargetList(const QList<QObject *> &targets)
{
    // Two empty lists may compare their storage with a null pointer.
    if (m_targets.size() == targets.size() && (targets.isEmpty() || m_targets == targets))
        return;
    while (!m_targets.isEmpty())
        removeTarget(m_targets.size() - 1);
    for (QObject *target : targets)
        insertTarget(m_targets.size(), target);
    Q_EMIT targetsChanged();
    Q_EMIT changed();
}

QStringList QPropertyMask::properties() const
{
    return m_properties;
}

void QPropertyMask::setProperties(const QStringList &properties)
{
    if (m_properties == properties)
        return;
    m_properties = properties;
    Q_EMIT propertiesChanged();
    Q_EMIT changed();
}

bool QPropertyMask::descendants() const
{
    return m_descendants;
}

void QPropertyMask::setDescendants(bool descendants)
{
    if (m_descendants == descendants)
        return;
    m_descendants = descendants;
    Q_EMIT descendantsChanged();
    Q_EMIT changed();
}

bool QPropertyMask::inverted() const
{
    return m_inverted;
}

void QPropertyMask::setInverted(bool inverted)
{
    if (m_inverted == inverted)
        return;
    m_inverted = inverted;
    Q_EMIT invertedChanged();
    Q_EMIT changed();
}

bool QPropertyMask::contains(const QQmlProperty &property) const
{
    const bool inside = coversObject(property.object())
            && (m_properties.isEmpty() || m_properties.contains(property.name()));
    return inside != m_inverted;
}

bool QPropertyMask::coversObject(const QObject *object) const
{
    if (!object)
        return false;
    if (m_targets.contains(object))
        return true;
    if (!m_descendants)
        return false;
    for (const QObject *parent = object->parent(); parent; parent = parent->parent()) {
        if (m_targets.contains(parent))
            return true;
    }
    // The visual parents are a chain of their own: an item may be shown inside another item
    // than the object that owns it.
    const auto *item = qobject_cast<const QQuickItem *>(object);
    for (item = item ? item->parentItem() : nullptr; item; item = item->parentItem()) {
        if (m_targets.contains(item))
            return true;
    }
    return false;
}

// Each entry holds its own connection to its target, at the same index.
void QPropertyMask::insertTarget(qsizetype index, QObject *target)
{
    m_targets.insert(index, target);
    m_targetConnections.insert(index, target
            ? connect(target, &QObject::destroyed, this, &QPropertyMask::handleTargetDestroyed)
            : QMetaObject::Connection());
}

void QPropertyMask::removeTarget(qsizetype index)
{
    m_targets.removeAt(index);
    disconnect(m_targetConnections.takeAt(index));
}

void QPropertyMask::handleTargetDestroyed(QObject *target)
{
    for (qsizetype index = m_targets.size() - 1; index >= 0; --index) {
        if (m_targets.at(index) == target)
            removeTarget(index);
    }
    // The target is only half destroyed: the nodes must not write into it while they
    // recompute, so they hear of the change once it is gone.
    Q_EMIT targetsChanged();
    if (!m_changePending) {
        m_changePending = true;
        QMetaObject::invokeMethod(this, &QPropertyMask::emitPendingChange, Qt::QueuedConnection);
    }
}

void QPropertyMask::emitPendingChange()
{
    m_changePending = false;
    Q_EMIT changed();
}

void QPropertyMask::appendTarget(QQmlListProperty<QObject> *list, QObject *target)
{
    auto *mask = static_cast<QPropertyMask *>(list->object);
    mask->insertTarget(mask->m_targets.size(), target);
    Q_EMIT mask->targetsChanged();
    Q_EMIT mask->changed();
}

qsizetype QPropertyMask::targetCount(QQmlListProperty<QObject> *list)
{
    return static_cast<QPropertyMask *>(list->object)->m_targets.size();
}

QObject *QPropertyMask::targetAt(QQmlListProperty<QObject> *list, qsizetype index)
{
    return static_cast<QPropertyMask *>(list->object)->m_targets.value(index);
}

void QPropertyMask::clearTargets(QQmlListProperty<QObject> *list)
{
    auto *mask = static_cast<QPropertyMask *>(list->object);
    mask->setTargetList({});
}

void QPropertyMask::replaceTarget(QQmlListProperty<QObject> *list, qsizetype index,
                                  QObject *target)
{
    auto *mask = static_cast<QPropertyMask *>(list->object);
    if (index < 0 || index >= mask->m_targets.size() || mask->m_targets.at(index) == target)
        return;
    mask->removeTarget(index);
    mask->insertTarget(index, target);
    Q_EMIT mask->targetsChanged();
    Q_EMIT mask->changed();
}

void QPropertyMask::removeLastTarget(QQmlListProperty<QObject> *list)
{
    auto *mask = static_cast<QPropertyMask *>(list->object);
    if (mask->m_targets.isEmpty())
        return;
    mask->removeTarget(mask->m_targets.size() - 1);
    Q_EMIT mask->targetsChanged();
    Q_EMIT mask->changed();
}
