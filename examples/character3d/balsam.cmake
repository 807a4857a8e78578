# Copyright (C) 2026 The Morvane Authors
# SPDX-License-Identifier: BSD-3-Clause

# Runs balsam on GLTF into OUTPUT_DIR, quietly: balsam lists every file it writes, and needs a
# platform plugin although it opens no window.
file(REMOVE_RECURSE "${OUTPUT_DIR}")
set(ENV{QT_QPA_PLATFORM} minimal)
execute_process(
    COMMAND "${BALSAM}" --outputPath "${OUTPUT_DIR}" "${GLTF}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output
)
if(NOT result EQUAL 0 OR NOT EXISTS "${OUTPUT_DIR}/Character.qml")
    message(FATAL_ERROR "balsam failed (${result}):\n${output}")
endif()
