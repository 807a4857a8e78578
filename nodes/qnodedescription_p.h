// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#ifndef QNODEDESCRIPTION_P_H
#define QNODEDESCRIPTION_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Morvane API. It may change from version to version without
// notice, or even be removed.
//

#include <QtCore/qstring.h>

class QObject;

// How the inspector and the log name an object, as its QML document shows it.
namespace QNodeDescription {

// The QML type name of the object's class or, for a class that no module registers, of its
// nearest registered base.
QString kind(const QObject *object);
// The object's id in its QML document, or an empty string.
QString id(const QObject *object);
// The id, else the objectName, else the address.
QString name(const QObject *object);
// The kind and the name.
QString label(const QObject *object);

} // namespace QNodeDescription

#endif // QNODEDESCRIPTION_P_H
