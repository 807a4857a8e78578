// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include "qabstractblendspacenode.h"
#include "qadditiveanimationnode.h"
#include "qblendanimationnode.h"
#include "qblendspace2dnode.h"
#include "qblendspacenode.h"
#include "qblendtreenode.h"
#include "qblendtreeview.h"
#include "qframemarker.h"
#include "qoneshotnode.h"
#include "qpropertymask.h"
#include "qselectornode.h"
#include "qtimelineanimationnode.h"

#include <QtQml/qqml.h>
#include <QtQml/qqmlmoduleregistration.h>

// Written by hand: the function that qmltyperegistrar generates never asks for the QObject*
// meta type between the types.
MORVANE_EXPORT void qml_register_types_Morvane()
{
    qmlRegisterModule("Morvane", 6, 0);
    qmlRegisterTypesAndRevisions<QAbstractBlendSpaceNode>("Morvane", 6);
    qmlRegisterTypesAndRevisions<QAdditiveAnimationNode>("Morvane", 6);
    qmlRegisterTypesAndRevisions<QBlendAnimationNode>("Morvane", 6);
    qmlRegisterTypesAndRevisions<QBlendSpace2DNode>("Morvane", 6);
    qmlRegisterTypesAndRevisions<QBlendSpaceNode>("Morvane", 6);
    qmlRegisterTypesAndRevisions<QBlendTreeNode>("Morvane", 6);
    qmlRegisterTypesAndRevisions<QBlendTreeView>("Morvane", 6);
    qmlRegisterTypesAndRevisions<QFrameMarker>("Morvane", 6);
    QMetaType::fromType<QObject *>().id();
    qmlRegisterTypesAndRevisions<QOneShotNode>("Morvane", 6);
    qmlRegisterTypesAndRevisions<QPropertyMask>("Morvane", 6);
    qmlRegisterTypesAndRevisions<QSelectorNode>("Morvane", 6);
    qmlRegisterTypesAndRevisions<QTimelineAnimationNode>("Morvane", 6);
    qmlRegisterModule("Morvane", 6, 8);
}

// This source comes before the qmldir resource in the link, so at load the URI is bound
// before the resource is registered, and at unload the resource goes first.
static const QQmlModuleRegistration morvaneRegistration("Morvane", qml_register_types_Morvane);
