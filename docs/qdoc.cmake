# Copyright (C) 2026 The Morvane Authors
# SPDX-License-Identifier: BSD-3-Clause

# Runs qdoc on CONFIG into a fresh OUTPUT_DIR (qdoc refuses to write into a full one) and fails
# on any warning or error that qdoc reports.
file(REMOVE_RECURSE "${OUTPUT_DIR}")
set(ENV{QT_INSTALL_DOCS} "${QT_INSTALL_DOCS}")
set(ENV{QT_VERSION} "${QT_VERSION}")
string(REGEX MATCH "^[0-9]+\\.[0-9]+" qt_ver "${QT_VERSION}")
set(ENV{QT_VER} "${qt_ver}")
string(REPLACE "." "" qt_version_tag "${QT_VERSION}")
set(ENV{QT_VERSION_TAG} "${qt_version_tag}")
set(ENV{MORVANE_VERSION} "${MORVANE_VERSION}")
execute_process(
    COMMAND "${QDOC}" "${CONFIG}" --outputdir "${OUTPUT_DIR}" -I "${INCLUDE_DIR}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output
)
if(NOT result EQUAL 0 OR output MATCHES "\\(qdoc\\) (warning|error)")
    message(FATAL_ERROR "${output}qdoc failed on ${CONFIG} (exit ${result})")
endif()
