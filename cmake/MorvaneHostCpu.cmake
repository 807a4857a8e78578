# Copyright (C) 2026 The Morvane Authors
# SPDX-License-Identifier: BSD-3-Clause

# Sets MORVANE_TEST_X86_64_V3 when this machine can run code built for x86-64-v3, the level
# that brings fused multiply-add, so the blending tests also run in that form.
function(morvane_check_x86_64_v3)
    set(MORVANE_TEST_X86_64_V3 OFF PARENT_SCOPE)
    if(CMAKE_CROSSCOMPILING OR NOT CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$"
            OR NOT CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang" OR NOT EXISTS /proc/cpuinfo)
        return()
    endif()
    file(STRINGS /proc/cpuinfo flags REGEX "^flags" LIMIT_COUNT 1)
    foreach(flag avx avx2 bmi1 bmi2 f16c fma abm movbe xsave)
        if(NOT flags MATCHES " ${flag}( |$)")
            message(STATUS "Blending tests for x86-64-v3 skipped: this CPU lacks '${flag}'")
            return()
        endif()
    endforeach()
    message(STATUS "Blending tests also run built for x86-64-v3 (fused multiply-add)")
    set(MORVANE_TEST_X86_64_V3 ON PARENT_SCOPE)
endfunction()
