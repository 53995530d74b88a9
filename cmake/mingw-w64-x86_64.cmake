# Cross-compiles for 64-bit Windows with MinGW-w64 (on Debian, g++-mingw-w64-x86-64-posix) and
# runs what it builds, configure's checks and the tests, under Wine (wine64), when Wine is found.
# An emulator given on the command line, even an empty one (none at all), stands.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)  # for projects built with it, as GoogleTest
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT DEFINED CMAKE_CROSSCOMPILING_EMULATOR)
  find_program(FACTORIAL_WINE NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
  if(FACTORIAL_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${FACTORIAL_WINE})
  endif()
endif()
