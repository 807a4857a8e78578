# Copyright (C) 2026 The Morvane Authors
# SPDX-License-Identifier: BSD-3-Clause

# Runs qmllint on a file with the build tree's QML directory, and checks that it is clean
# (EXPECT empty) or that it reports EXPECT.
execute_process(
    COMMAND "${QMLLINT}" -I "${IMPORT_DIR}" "${FILE}"
    RESULT_VARIABLE result
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output
)
message("${output}")
if(EXPECT STREQUAL "")
    if(NOT result EQUAL 0 OR NOT output STREQUAL "")
        message(FATAL_ERROR "qmllint is not clean on ${FILE} (exit ${result})")
    endif()
elseif(result EQUAL 0 OR NOT output MATCHES "${EXPECT}")
    message(FATAL_ERROR "qmllint did not report '${EXPECT}' on ${FILE} (exit ${result})")
endif()
