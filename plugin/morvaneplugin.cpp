// Copyright (C) 2026 The Morvane Authors
// SPDX-License-Identifier: BSD-3-Clause

#include <QtQml/qqmlextensionplugin.h>

extern void Q_DECL_IMPORT qml_register_types_Morvane();

// The engine loads this plugin when Morvane is imported and the module library is not loaded
// yet. It registers nothing itself: loading it loads libMorvane, whose module registration
// provides the types.
class MorvanePlugin : public QQmlEngineExtensionPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QQmlEngineExtensionInterface_iid)

public:
    explicit MorvanePlugin(QObject *parent = nullptr)
        : QQmlEngineExtensionPlugin(parent)
    {
        // Taking the address makes libMorvane a load-time dependency that no linker drops.
        volatile auto registration = &qml_register_types_Morvane;
        Q_UNUSED(registration);
    }
};

#include "morvaneplugin.moc"
