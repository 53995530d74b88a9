# Cross-compiles for 64-bit Arm Linux (on Debian, g++-aarch64-linux-gnu) and runs what it builds,
# configure's checks and the tests, under qemu-user (qemu-user-static), when it is found; no
# binfmt_misc registration is needed.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)  # for projects built with it, as GoogleTest
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(FACTORIAL_QEMU NAMES qemu-aarch64-static qemu-aarch64 NO_CMAKE_FIND_ROOT_PATH)
  if(FACTORIAL_QEMU)
    # -L: where a dynamically linked program finds its loader and libraries.
    set(CMAKE_CROSSCOMPILING_EMULATOR ${FACTORIAL_QEMU} -L /usr/aarch64-linux-gnu)
  endif()
endif()
