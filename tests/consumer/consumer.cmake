# Copyright (C) 2026 The Morvane Authors
# SPDX-License-Identifier: BSD-3-Clause

# Installs the build into a fresh prefix, builds the consumer application against it and runs
# it, then shows a scene with the qml tool from the build tree and from the installed prefix.
function(run)
    execute_process(COMMAND ${ARGN} RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        list(JOIN ARGN " " command)
        message(FATAL_ERROR "failed (${result}): ${command}")
    endif()
endfunction()

set(prefix "${WORK_DIR}/prefix")
file(REMOVE_RECURSE "${WORK_DIR}")
run("${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${prefix}")

foreach(file lib/libMorvane.so lib/libMorvane.so.6 include/Morvane/qblendtreenode.h
        include/Morvane/qtimelineanimationnode.h include/Morvane/qblendanimationnode.h
        lib/cmake/Morvane/MorvaneConfig.cmake lib/cmake/Morvane/MorvaneConfigVersion.cmake
        lib/qml/Morvane/qmldir lib/qml/Morvane/plugins.qmltypes
        lib/qml/Morvane/libqml_Morvane_morvaneplugin.so)
    if(NOT EXISTS "${prefix}/${file}")
        message(FATAL_ERROR "not installed: ${file}")
    endif()
endforeach()

list(JOIN SANITIZER_FLAGS " " flags)
set(cross)
if(TOOLCHAIN)
    set(cross "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}" "-DMORVANE_ARMHF_SYSROOT=${SYSROOT}")
endif()
run("${CMAKE_COMMAND}" -S "${SOURCE_DIR}/app" -B "${WORK_DIR}/app" ${cross}
    "-DCMAKE_PREFIX_PATH=${prefix}" "-DMorvane_DIR=${prefix}/lib/cmake/Morvane"
    -DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS=${flags}")
run("${CMAKE_COMMAND}" --build "${WORK_DIR}/app")
run(${EMULATOR} "${WORK_DIR}/app/consumer")

# The host's qml tool cannot load a plugin built with the sanitizers or for another machine.
if(SANITIZER_FLAGS OR TOOLCHAIN)
    return()
endif()
run("${QML}" -I "${BUILD_DIR}/qml" "${SOURCE_DIR}/app/scene.qml")
run("${CMAKE_COMMAND}" -E env "QML_IMPORT_PATH=${prefix}/lib/qml"
    "${QML}" "${SOURCE_DIR}/app/scene.qml")
