# Copyright (C) 2026 The Morvane Authors
# SPDX-License-Identifier: BSD-3-Clause

# Fails when a source of the library other than nodes/engine/qqtaccess* uses Qt Core's, Gui's,
# Qml's or Quick's private API: a newer Qt is to break one file. Qt Quick Timeline has no
# public headers on 6.4, and its classes are used where the leaves need them.
file(GLOB_RECURSE sources "${NODES}/*.h" "${NODES}/*.cpp")
set(found "")
foreach(source IN LISTS sources)
    if(source MATCHES "/engine/qqtaccess")
        continue()
    endif()
    file(STRINGS "${source}" lines REGEX
        "Qt(Core|Gui|Qml|Quick)/private/|qqmlprivate\\.h|QQmlPrivate::|(QObject|QQmlProperty|QQuickAbstractAnimation|QVariantAnimation)Private|QQmlComponentAttached|QQmlMetaType|QQmlData|_q_interpolate")
    foreach(line IN LISTS lines)
        string(APPEND found "${source}: ${line}\n")
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "Qt's private API outside nodes/engine/qqtaccess:\n${found}")
endif()

# Qt Quick Timeline's classes: the leaf (with its playback and its markers) and the engine's
# sampling only; every other node reads a leaf's animation through the leaf.
foreach(source IN LISTS sources)
    if(source MATCHES "/(qtimelineanimationnode|qleafplayback|qframemarker|engine/qkeyframeevaluator)[^/]*$")
        continue()
    endif()
    file(STRINGS "${source}" lines REGEX "QtQuickTimeline/|QQuickTimeline[A-Za-z]*Private")
    foreach(line IN LISTS lines)
        string(APPEND found "${source}: ${line}\n")
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "Qt Quick Timeline's classes outside the leaf and the sampling:\n${found}")
endif()
