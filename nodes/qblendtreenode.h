// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QBLENDTREENODE_H
#define QBLENDTREENODE_H

#include "morvaneglobal.h"

#include <QtCore/qhash.h>
#include <QtCore/qobject.h>
#include <QtCore/qvariant.h>
#include <QtQml/qqml.h>
// Frame data keys hash with the qHash that qqmlproperty.h declares for QQmlProperty: on the
// object and the property name, so two keys for one property of one object hash alike.
#include <QtQml/qqmlproperty.h>

class MORVANE_EXPORT QBlendTreeNode : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool outputEnabled READ outputEnabled WRITE setOutputEnabled NOTIFY outputEnabledChanged FINAL)
    QML_NAMED_ELEMENT(BlendTreeNode)
    QML_UNCREATABLE("Interface Class")

public:
    explicit QBlendTreeNode(QObject *parent = nullptr);

    QHash<QQmlProperty, QVariant> &frameData();

    bool outputEnabled() const;
    void setOutputEnabled(bool enabled);

Q_SIGNALS:
    void frameDataChanged();
    void outputEnabledChanged();

private Q_SLOTS:
    void handleFrameDataChanged();

protected:
    // The table of another node, for consumers of its frame data, without handing it out.
    static const QHash<QQmlProperty, QVariant> &frameDataOf(const QBlendTreeNode *node)
    {
        return node->m_frameData;
    }

    // Subclasses replace the table as a whole, then emit frameDataChanged().
    QHash<QQmlProperty, QVariant> m_frameData;
    // Set when frameData() hands the table out: its holder may have changed it since, so a
    // producer that updates the table in place must build it afresh (and clear the flag).
    bool m_frameDataHandedOut = false;

private:
    bool m_outputEnabled = false;
};

#endif // QBLENDTREENODE_H
