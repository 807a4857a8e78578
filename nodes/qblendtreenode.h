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
    // Subclasses replace the table as a whole, then emit frameDataChanged().
    QHash<QQmlProperty, QVariant> m_frameData;

private:
    bool m_outputEnabled = false;
};

#endif // QBLENDTREENODE_H
