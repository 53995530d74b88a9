# What the Linux cross toolchain files share: Debian's cross g++ for the triple in `cross_triple`
# (package g++-<triple with - for _>), its libraries under /usr/<triple>, and qemu-user for the
# processor in `cross_qemu` (qemu-user-static), which runs what is built, configure's checks and
# the tests, when it is found; no binfmt_misc registration is needed. An emulator given on the
# command line, even an empty one (none at all), stands.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${cross_triple}-gcc)  # for projects built with it, as GoogleTest
set(CMAKE_CXX_COMPILER ${cross_triple}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${cross_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(FACTORIAL_QEMU_${cross_qemu} NAMES qemu-${cross_qemu}-static qemu-${cross_qemu}
    NO_CMAKE_FIND_ROOT_PATH)
  if(FACTORIAL_QEMU_${cross_qemu})
    # -L: where a dynamically linked program finds its loader and libraries.
    set(CMAKE_CROSSCOMPILING_EMULATOR ${FACTORIAL_QEMU_${cross_qemu}} -L /usr/${cross_triple})
  endif()
endif()
