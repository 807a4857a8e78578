// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QFRAMEMARKER_H
#define QFRAMEMARKER_H

#include "morvaneglobal.h"

#include <QtCore/qobject.h>
#include <QtCore/qstring.h>
#include <QtQml/qqml.h>

// Holds a frame, a name and a switch as plain data; QFrameMarkers reads the frame and switch when
// a move is collected and emits reached() from outside.
class MORVANE_EXPORT QFrameMarker : public QObject
{
    Q_OBJECT
    Q_PROPERTY(qreal frame READ frame WRITE setFrame NOTIFY frameChanged FINAL)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged FINAL)
    Q_PROPERTY(bool enabled READ isEnabled WRITE setEnabled NOTIFY enabledChanged FINAL)
    QML_NAMED_ELEMENT(FrameMarker)

public:
    explicit QFrameMarker(QObject *parent = nullptr);

    qreal frame() const;
    // NaN equals nothing, so writing it emits frameChanged() even over NaN.
    void setFrame(qreal frame);

    QString name() const;
    void setName(const QString &name);

    bool isEnabled() const;
    void setEnabled(bool enabled);

Q_SIGNALS:
    void frameChanged();
    void nameChanged();
    void enabledChanged();
    // The weight is computed once per move, so markers passed together report the same value.
    void reached(qreal weight);

private:
    qreal m_frame = 0;
    QString m_name;
    // Read while collecting: clearing it in a handler doesn't stop a marker already collected.
    bool m_enabled = true;
};

#endif // QFRAMEMARKER_H
