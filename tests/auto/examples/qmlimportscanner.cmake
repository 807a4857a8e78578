# Copyright (C) 2026 The Morvane Authors
# SPDX-License-Identifier: BSD-3-Clause

# qmlimportscanner must find Morvane in the build tree and Qt Quick Timeline in Qt's QML
# directory, each with its path, or an application's deployment would miss it.
execute_process(
    COMMAND "${SCANNER}" -rootPath "${ROOT}" -importPath "${IMPORT_DIR}" -importPath "${QT_QML_DIR}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "qmlimportscanner failed (${result})")
endif()

set(expected_Morvane "${IMPORT_DIR}/Morvane")
set(expected_QtQuick.Timeline "${QT_QML_DIR}/QtQuick/Timeline")
string(JSON count LENGTH "${output}")
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
    string(JSON name ERROR_VARIABLE no_name GET "${output}" ${index} name)
    string(JSON path ERROR_VARIABLE no_path GET "${output}" ${index} path)
    if(name STREQUAL "Morvane" OR name STREQUAL "QtQuick.Timeline")
        file(REAL_PATH "${expected_${name}}" expected)
        if(no_path OR NOT EXISTS "${path}")
            message(FATAL_ERROR "${name} resolved without a path")
        endif()
        file(REAL_PATH "${path}" path)
        if(NOT path STREQUAL expected)
            message(FATAL_ERROR "${name} resolved to ${path}, not ${expected}")
        endif()
        set(found_${name} TRUE)
    endif()
endforeach()
if(NOT found_Morvane OR NOT found_QtQuick.Timeline)
    message(FATAL_ERROR "qmlimportscanner did not report both modules:\n${output}")
endif()
