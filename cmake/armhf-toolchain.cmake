# Copyright (C) 2026 The Morvane Authors
# SPDX-License-Identifier: BSD-3-Clause

# Cross build for 32-bit ARM (arm-linux-gnueabihf) against a sysroot unpacked from Debian's armhf
# packages, with the host's Qt tools (moc, rcc, qmltyperegistrar). ctest runs every test
# program under qemu. The sysroot comes from MORVANE_ARMHF_SYSROOT (cache or environment).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

if(NOT MORVANE_ARMHF_SYSROOT)
    set(MORVANE_ARMHF_SYSROOT "$ENV{MORVANE_ARMHF_SYSROOT}")
endif()
if(NOT IS_DIRECTORY "${MORVANE_ARMHF_SYSROOT}")
    message(FATAL_ERROR "MORVANE_ARMHF_SYSROOT does not name the armhf sysroot")
endif()
set(ENV{MORVANE_ARMHF_SYSROOT} "${MORVANE_ARMHF_SYSROOT}") # for try_compile projects

set(CMAKE_SYSROOT "${MORVANE_ARMHF_SYSROOT}")
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Debian's packages put libraries in multiarch folders both under /lib and /usr/lib; the linker
# finds the dependencies of Qt's libraries there only when told.
foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_INIT
        "-Wl,-rpath-link,${CMAKE_SYSROOT}/lib/arm-linux-gnueabihf:${CMAKE_SYSROOT}/usr/lib/arm-linux-gnueabihf")
endforeach()

set(QT_HOST_PATH /usr)
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm-static -L "${CMAKE_SYSROOT}")
