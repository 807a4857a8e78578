// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QPROPERTYMASK_H
#define QPROPERTYMASK_H

#include "morvaneglobal.h"

#include <QtCore/qlist.h>
#include <QtCore/qobject.h>
#include <QtCore/qstringlist.h>
#include <QtQml/qqml.h>
#include <QtQml/qqmllist.h>

// Holds target objects, property names and two flags, and answers through contains() whether a
// property falls inside the mask. QML edits the targets through a list property, C++ through
// setTargetList(). Nodes follow a mask by way of reconnectMask(), which listens to changed() and
// to the mask's destruction, not to the signals of the single properties.
class QQmlProperty;

class MORVANE_EXPORT QPropertyMask : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QQmlListProperty<QObject> targets READ targets NOTIFY targetsChanged FINAL)
    Q_PROPERTY(QStringList properties READ properties WRITE setProperties NOTIFY propertiesChanged FINAL)
    Q_PROPERTY(bool descendants READ descendants WRITE setDescendants NOTIFY descendantsChanged FINAL)
    Q_PROPERTY(bool inverted READ inverted WRITE setInverted NOTIFY invertedChanged FINAL)
    QML_NAMED_ELEMENT(PropertyMask)

public:
    explicit QPropertyMask(QObject *parent = nullptr);

    QQmlListProperty<QObject> targets();
    // Returned by value: later edits of the mask do not show in a list already handed out.
    QList<QObject *> targetList() const;
    void setTargetList(const QList<QObject *> &targets);

    QStringList properties() const;
    void setProperties(const QStringList &properties);

    bool descendants() const;
    void setDescendants(bool descendants);

    bool inverted() const;
    void setInverted(bool inverted);

    // Whether the property is inside the mask.
    bool contains(const QQmlProperty &property) const;

Q_SIGNALS:
    // A property that changed without its NOTIFY signal would leave QML bindings on it stale.
    void targetsChanged();
    void propertiesChanged();
    void descendantsChanged();
    void invertedChanged();
    // Emitted after any change to what the mask contains.
    void changed();

private:
    // Static because QQmlListProperty takes plain function pointers; the mask is reached through
    // list->object.
    static void appendTarget(QQmlListProperty<QObject> *list, QObject *target);
    static qsizetype targetCount(QQmlListProperty<QObject> *list);
    static QObject *targetAt(QQmlListProperty<QObject> *list, qsizetype index);
    static void clearTargets(QQmlListProperty<QObject> *list);
    static void replaceTarget(QQmlListProperty<QObject> *list, qsizetype index, QObject *target);
    static void removeLastTarget(QQmlListProperty<QObject> *list);

    bool coversObject(const QObject *object) const;
    void insertTarget(qsizetype index, QObject *target);
    void removeTarget(qsizetype index);
    // QObject emits destroyed() from its own destructor, when the derived parts are gone: at that
    // point target serves as an address to look up, not as an object to query.
    void handleTargetDestroyed(QObject *target);
    void emitPendingChange();

    // Plain pointers, which neither own the targets nor turn null when one is deleted.
    QList<QObject *> m_targets;
    QList<QMetaObject::Connection> m_targetConnections;
    QStringList m_properties;
    bool m_descendants = false;
    bool m_inverted = false;
    bool m_changePending = false;
};

#endif // QPROPERTYMASK_H
