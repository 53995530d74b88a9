# The configure cases: what configure must print and choose, and what the build must then do, for
# each way users configure this project. Each case is a CTest test, configure.<name>, labelled
# `configure`; run_case.cmake runs it and says what each keyword does.

# The links configure reports, as its STATUS lines say them.
set(whole "static PIE, packed relative relocations, full RELRO, section GC")
set(unpacked "static PIE, full RELRO, section GC")
set(dynamic "dynamically linked PIE, packed relative relocations, full RELRO, section GC")
set(dynamic_unpacked "dynamically linked PIE, full RELRO, section GC")
set(ordinary "the platform's ordinary executable, unchecked")
set(all_parts static_pie pie packed_relocs full_relro gc_sections)
set(without "factorial goes without part of its fast link:")
set(first_log link_static_pie_pie_packed_relocs_full_relro_gc_sections-Release.log)
set(known "What is known to cause such failures is in .*/docs/build\\.md, \"When a part fails\"")

# --- The link each lane gets ---------------------------------------------------------------------

# What a newcomer gets from a plain configure: the tests on, and built after all they start, the
# fast link, C++17 exactly; then with a relative GoogleTest source given as a PATH, which would be
# taken from two directories, and is refused.
configure_case(default
  CONFIGURE
    STATUS "factorial: ${whole}"
    STATUS "factorial: tests with GoogleTest from .*"
    WARNINGS 0
    PARTS Release ${all_parts}
    CACHE CMAKE_BUILD_TYPE "^Release$"
    FILE compile_commands.json "-std=c\\+\\+17 [^\n]*main\\.cpp\\\\?\""
    FILE compile_commands.json "-Wconversion -Wsign-conversion -Wshadow [^\n]*main\\.cpp\\\\?\""
    DEPENDS factorial_test factorial factorial_probe
  CONFIGURE -DFACTORIAL_GOOGLETEST_SOURCE:PATH=googletest
    ERROR "FACTORIAL_GOOGLETEST_SOURCE is \"googletest\", a relative path")

# The ordinary link, whose tests skip only what tests/expected-skips says they do (built
# unoptimised, which bears on no skip). Their build runs none of them, and a locale it cannot make
# fails it not; each has CTest's bound.
configure_case(ordinary_link JOBS 4
  CONFIGURE -DFACTORIAL_TESTS=OFF -DFACTORIAL_STATIC=OFF
    STATUS "factorial: ${ordinary}"
    WARNINGS 0
    PARTS Release
  CONFIGURE -DFACTORIAL_TESTS=ON -DCMAKE_CXX_FLAGS_RELEASE=-O0 -DFACTORIAL_LOCALEDEF=/bin/false
  BUILD --target factorial_test
    MISSING "tests/factorial_test[1]_tests.cmake"
  CTEST -R "^Program\\."
    SKIPS ordinary-link
  CTEST --show-only=json-v1 -R "^Program\\.HasTheLinkTheBuildChose$"
    OUTPUT "\"name\" : \"TIMEOUT\", \"value\" : 60")

# lld 14 accepts -z pack-relative-relocs only with a warning, which the checks make fatal.
configure_case(lld REQUIRES ld.lld
  CONFIGURE -DFACTORIAL_TESTS=OFF -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld
    STATUS "factorial: ${unpacked}"
    WARNING "${without} without its packed relative relocations, its start is slower: linked \
with LINKER:-z,pack-relative-relocs, the judge does not build \\(ld\\.lld: [^)]*\
pack-relative-relocs\\) \\(all it said is in \
.*/link_static_pie_pie_packed_relocs_full_relro_gc_sections-Release\\.log\\)\\. ${known}"
    WARNINGS 1
    PARTS Release static_pie pie full_relro gc_sections)

configure_case(gold REQUIRES ld.gold
  CONFIGURE -DFACTORIAL_TESTS=OFF -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=gold
    STATUS "factorial: ${dynamic_unpacked}"
    WARNING "${without} without its static PIE, it needs the loader, which makes its start \
several times slower: linked with -static-pie, the judge does not build \\(.*--no-dynamic-linker: \
unknown option\\) .*; without its packed relative relocations, its start is slower: linked with \
LINKER:-z,pack-relative-relocs, the judge does not build \\(.*pack-relative-relocs: unknown -z \
option\\)"
    WARNINGS 1
    PARTS Release pie full_relro gc_sections)

# ON stops where a part fails, naming each with the same evidence, and where the settings refuse
# one.
configure_case(required REQUIRES ld.gold
  CONFIGURE -DFACTORIAL_TESTS=OFF -DFACTORIAL_STATIC=ON -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=gold
    ERROR "FACTORIAL_STATIC is ON, but ${without} without its static PIE, .* linked with \
-static-pie, the judge does not build \\(.*--no-dynamic-linker: unknown option\\) .*; without its \
packed relative relocations, .* -DFACTORIAL_STATIC=AUTO builds without it\\."
    NO_STATUS "factorial: .*PIE.*"
  CONFIGURE -DCMAKE_EXE_LINKER_FLAGS=-Wl,-z,lazy
    ERROR "FACTORIAL_STATIC is ON, but ${without} LINKER:-z,lazy refuses its full RELRO\\. \
-DFACTORIAL_STATIC=AUTO builds without it\\."
    NO_STATUS "factorial: .*PIE.*")

# A failed check leaves the linker's own words in the log its warning names.
configure_case(address_sanitizer
  CONFIGURE -DFACTORIAL_TESTS=OFF -DCMAKE_CXX_FLAGS=-fsanitize=address
    STATUS "factorial: ${dynamic}"
    WARNING "${without} without its static PIE, .*: linked with -static-pie, the judge does not \
build \\(.*\\)"
    WARNINGS 1
    LOG "link_static_pie_pie_packed_relocs_full_relro_gc_sections-Release\\.log"
      "ld returned 1 exit status|linker command failed"
    PARTS Release pie packed_relocs full_relro gc_sections)

# GNU ld 2.40 warns that it does not apply -z pack-relative-relocs on arm64. The emulator runs the
# tests' dynamically linked programs too.
configure_case(arm64 REQUIRES aarch64-linux-gnu-g++ qemu-aarch64-static
    /usr/src/googletest/CMakeLists.txt
  CONFIGURE --toolchain cmake/aarch64-linux-gnu.cmake -DFACTORIAL_TESTS=OFF
    STATUS "factorial: ${unpacked}"
    WARNING "${without} without its packed relative relocations, its start is slower: linked \
with LINKER:-z,pack-relative-relocs, the judge does not build \\(.*-z pack-relative-relocs \
ignored\\)"
    WARNINGS 1
    PARTS Release static_pie pie full_relro gc_sections
  CONFIGURE -DFACTORIAL_TESTS=ON
    STATUS "factorial: tests with GoogleTest built from /usr/src/googletest")

configure_case(i686 REQUIRES i686-linux-gnu-g++ qemu-i386-static
  CONFIGURE --toolchain cmake/i686-linux-gnu.cmake -DFACTORIAL_TESTS=OFF
    STATUS "factorial: ${whole}"
    WARNINGS 0
    PARTS Release ${all_parts})

# An explicitly empty emulator is honoured: nothing can run the checks or the tests.
configure_case(cross_without_emulator REQUIRES aarch64-linux-gnu-g++
  CONFIGURE --toolchain cmake/aarch64-linux-gnu.cmake -DCMAKE_CROSSCOMPILING_EMULATOR=
    STATUS "factorial: ${ordinary}"
    WARNING "factorial has no fast link: when cross-compiling without \
CMAKE_CROSSCOMPILING_EMULATOR, no check can run the program"
    WARNING "The tests are off: when cross-compiling without CMAKE_CROSSCOMPILING_EMULATOR"
    WARNINGS 2
    PARTS Release
    TESTS 0)

# A platform with no static link (macOS) gets the ordinary executable, with no warning, and ON
# stops there; a copy whose Checks.cmake knows no static link here stands in for one.
configure_case(no_static_link COPY
  EDIT cmake/Checks.cmake "CMAKE_EXECUTABLE_FORMAT STREQUAL \"ELF\" AND NOT MSVC" "FALSE"
  CONFIGURE -DFACTORIAL_TESTS=OFF
    STATUS "factorial: ${ordinary}"
    WARNINGS 0
  CONFIGURE -DFACTORIAL_STATIC=ON
    ERROR "FACTORIAL_STATIC is ON, but Linux has no static link")

# MinGW-w64 with no emulator, given as none: the ordinary executable, which its build gives the
# toolchain's DLLs it starts with.
configure_case(windows_without_emulator REQUIRES x86_64-w64-mingw32-g++-posix
  CONFIGURE --toolchain cmake/mingw-w64-x86_64.cmake -DCMAKE_CROSSCOMPILING_EMULATOR=
    STATUS "factorial: ${ordinary}"
    WARNINGS 2
    TESTS 0
  BUILD
    EXISTS libstdc++-6.dll
    EXISTS libgcc_s_seh-1.dll
    EXISTS libwinpthread-1.dll)

# --- What the checks see ------------------------------------------------------------------------

# A linker or a driver can drop an option without a word: the judge, which finds no DT_RELR entry
# in itself, drops the part, and the build then confirms the program it made. A check that built
# but failed when run is not cached as passed: the next configure says so again.
configure_case(part_not_found
  CONFIGURE -DFACTORIAL_TESTS=OFF
    "-DCMAKE_CXX_COMPILER=${CMAKE_CURRENT_LIST_DIR}/drops-packed-relocs"
    STATUS "factorial: ${unpacked}"
    WARNING "${without} without its packed relative relocations, its start is slower: linked \
with LINKER:-z,pack-relative-relocs, the judge builds, but exits with 1: no DT_RELR entry \\("
    WARNINGS 1
    PARTS Release static_pie pie full_relro gc_sections
  CONFIGURE
    STATUS "factorial: ${unpacked}"
    WARNING "${without} without its packed relative relocations"
    WARNINGS 1
  BUILD)

# A part the linker refuses costs that part alone: the program keeps every other, and the warning
# quotes the linker.
configure_case(part_refused
  CONFIGURE -DFACTORIAL_TESTS=OFF
    "-DCMAKE_CXX_COMPILER=${CMAKE_CURRENT_LIST_DIR}/refuses-gc-sections"
    STATUS "factorial: static PIE, packed relative relocations, full RELRO"
    WARNING "${without} without its section GC, it is larger: linked with LINKER:--gc-sections, \
the judge does not build \\(refuses-gc-sections: unrecognized option '--gc-sections'\\)"
    WARNINGS 1
    PARTS Release static_pie pie packed_relocs full_relro)

# The presets of CI's Linux lanes ask for the whole fast link: a part refused stops their configure.
configure_case(presets_require_the_fast_link REQUIRES_CMAKE 3.25
  CONFIGURE --preset=cxx23 -DFACTORIAL_TESTS=OFF
    "-DCMAKE_CXX_COMPILER=${CMAKE_CURRENT_LIST_DIR}/refuses-gc-sections"
    ERROR "FACTORIAL_STATIC is ON, but factorial goes without part of its fast link")

# Where the compiler makes no position-independent code unasked (-fno-pie stands in for one), the
# program is compiled, and under IPO linked, as a PIE's code must be, and its static PIE links;
# and so is the judge compiled once for the candidates after the first, and so are the tests.
configure_case(no_default_pie REQUIRES /usr/src/googletest/CMakeLists.txt JOBS 4
  CONFIGURE -DFACTORIAL_TESTS=OFF -DCMAKE_CXX_FLAGS=-fno-pie
    STATUS "factorial: ${whole}"
    WARNINGS 0
  BUILD
  CONFIGURE "-DCMAKE_CXX_FLAGS=-fno-pie -fsanitize=address"
    STATUS "factorial: ${dynamic}"
    WARNINGS 1
  CONFIGURE -DCMAKE_CXX_FLAGS=-fno-pie -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON
    STATUS "factorial: ${whole}"
    WARNINGS 0
  BUILD
  CONFIGURE -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=OFF -DFACTORIAL_TESTS=ON
      -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O0
    STATUS "factorial: tests with GoogleTest built from .*"
    WARNINGS 0
  BUILD --target factorial_test)

# The source's path and the build directory's as they are, with a space, =, and a letter that is
# not ASCII, and in the build's a colon and #: the checks, the build and the tests' own machinery
# take them, and no test skips for them. (Make builds in no directory whose path holds a colon or
# #, so Ninja does; unoptimised, which bears on no path.)
configure_case(any_path REQUIRES ninja GENERATOR Ninja JOBS 4
  COPY "source dir=1 ü"
  TREE "build dir=1:#ü"
  CONFIGURE -DCMAKE_CXX_FLAGS_RELEASE=-O0
    STATUS "factorial: ${whole}"
    WARNINGS 0
  BUILD
  CTEST
    NO_OUTPUT "\\(Skipped\\)")

# A static program has no use for a run path, and CMake's padding of one, for install to rewrite,
# breaks a static PIE at start: a packager's run paths leave it out, whatever the build type, and
# the program installs. A dynamically linked one keeps them.
configure_case(rpath
  CONFIGURE -DFACTORIAL_TESTS=OFF "-DCMAKE_INSTALL_RPATH=$ORIGIN/../lib" -DCMAKE_BUILD_RPATH=/opt
    STATUS "factorial: ${whole}"
  BUILD
  INSTALL
    RUNS installed/bin/factorial "^The factorial of 12 == 479001600\n$"
  CONFIGURE -DCMAKE_BUILD_TYPE=
    PARTS - ${all_parts}
  BUILD
  INSTALL --strip
    RUNS installed/bin/factorial "^The factorial of 12 == 479001600\n$"
  CONFIGURE -DCMAKE_CXX_FLAGS=-fsanitize=address
    STATUS "factorial: ${dynamic}"
    FILE cmake_install.cmake "ORIGIN/\\.\\./lib")

# The warnings the user makes errors are theirs for the program; the checks, the tests, the helpers
# and GoogleTest built here build under them, shown by building GoogleTest and a source of the
# tests' that these flags warn of (the probe's and the stand-in's warn of nothing). (Unoptimised
# and without debug information, as either shows no warning more and takes half as long again.) A
# warning the user makes an error by name reaches neither the judge's code nor GoogleTest's, of
# which -Weffc++ finds much. Nor does the user's COMPILE_WARNING_AS_ERROR or clang-tidy reach
# GoogleTest's source.
configure_case(user_warnings_as_errors REQUIRES g++ ninja /usr/src/googletest/CMakeLists.txt
    GENERATOR Ninja JOBS 2
  CONFIGURE -DCMAKE_CXX_COMPILER=g++ -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_BUILD_TYPE=Debug
    -DCMAKE_CXX_FLAGS_DEBUG=-O0 "-DCMAKE_CXX_FLAGS=-Werror -Wuseless-cast -Weffc++ -Wold-style-cast"
    STATUS "factorial: ${whole}"
    STATUS "factorial: tests with GoogleTest built from /usr/src/googletest"
    WARNINGS 0
  BUILD --target factorial_gtest
    tests/CMakeFiles/factorial_readers.dir/__/cmake/executable.cpp.o
  CONFIGURE -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
    "-DCMAKE_CXX_CLANG_TIDY=${CMAKE_CURRENT_LIST_DIR}/refusing-tidy"
  BUILD --target factorial_gtest
  CONFIGURE -DCMAKE_CXX_FLAGS=-Werror=effc++
    STATUS "factorial: ${whole}"
    WARNINGS 0
  BUILD --target factorial_gtest)

# A warning the user makes an error by name, which -Wno-error does not undo: the tests' own code
# builds under any of -Wall, -Wextra and -Wpedantic, and -Wmissing-declarations and
# -Wnull-dereference (which g++ finds only when it optimises). (GoogleTest's is built with no
# warnings at all, as user_warnings_as_errors shows.)
configure_case(user_named_warnings JOBS 4
  CONFIGURE -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-O2
    "-DCMAKE_CXX_FLAGS=-Werror=all -Werror=extra -Werror=pedantic -Werror=missing-declarations \
-Werror=null-dereference"
    STATUS "factorial: tests with GoogleTest .*"
    WARNINGS 0
  BUILD --target factorial_test_objects factorial_readers factorial_probe factorial_judge)

# The build's own runs of the checks and the program leave no coverage or profile data.
configure_case(coverage
  CONFIGURE -DFACTORIAL_TESTS=OFF "-DCMAKE_CXX_FLAGS=--coverage -pg"
  BUILD
    MISSING CMakeFiles/factorial.dir/main.cpp.gcda
    MISSING CMakeFiles/factorial-checks/profile-Release
    MISSING gmon.out
    MISSING CMakeFiles/factorial-checks/gmon.out)

# MemorySanitizer finds what it cannot know in the judge's use of an uninstrumented C++ library:
# the judge keeps it from failing the check.
configure_case(memory_sanitizer REQUIRES clang++
  CONFIGURE -DFACTORIAL_TESTS=OFF -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_CXX_FLAGS=-fsanitize=memory
    STATUS "factorial: ${dynamic}"
    WARNING "${without} without its static PIE"
    WARNINGS 1)

# What it finds in an uninstrumented libc++ stops configure, rightly: the stop quotes its report's
# first line, and the log holds the whole report.
configure_case(memory_sanitizer_libcxx REQUIRES clang++ /usr/include/c++/v1/iostream
  CONFIGURE -DFACTORIAL_TESTS=OFF -DCMAKE_CXX_COMPILER=clang++
      "-DCMAKE_CXX_FLAGS=-fsanitize=memory -stdlib=libc++"
    ERROR "builds, but exits with 1: ==[0-9]+==WARNING: MemorySanitizer: use-of-uninitialized-value"
    NO_OUTPUT "#0 0x[0-9a-f]+ in "
    LOG "link_ordinary-Release\\.log" "#0 0x[0-9a-f]+ in ")

# A build type in the environment is the user's choice under every CMake (3.21 does not read it);
# its own compile and link flags reach the checks, and a change to either checks again.
configure_case(environment_build_type ENVIRONMENT CMAKE_BUILD_TYPE=Debug
  CONFIGURE -DFACTORIAL_TESTS=OFF
    CACHE CMAKE_BUILD_TYPE "^Debug$"
    PARTS Debug ${all_parts}
  CONFIGURE "-DCMAKE_CXX_FLAGS_DEBUG=-g -fsanitize=address"
    STATUS "factorial: ${dynamic}"
  CONFIGURE -DCMAKE_CXX_FLAGS_DEBUG=-g -DCMAKE_EXE_LINKER_FLAGS_DEBUG=-fsanitize=address
    STATUS "factorial: ${dynamic}")

# An emulator that runs nothing, or fails, or is given as one string, is named as what fails;
# under OFF nothing is checked or run, and the program builds. One that does not end is named as
# hanging once the checks' bound has passed (1 s here), and ended then, and the search for a link
# stops there, as any other candidate would hang too. (On arm64 the first candidate does not
# build: GNU ld warns that it ignores -z pack-relative-relocs.)
configure_case(emulator_fails REQUIRES aarch64-linux-gnu-g++
  CONFIGURE --toolchain cmake/aarch64-linux-gnu.cmake -DCMAKE_CROSSCOMPILING_EMULATOR=true
      -DFACTORIAL_TESTS=OFF
    ERROR "A C\\+\\+ program that writes to std::cout, compiled and linked as factorial is and run \
by the emulator CMAKE_CROSSCOMPILING_EMULATOR \\(true: a list, .*\\), builds and exits with 0, but \
does not say what its link is \\(does \"true .*\" run it\\?\\)\\. The settings, and all that was \
said, are in .*/link_ordinary-Release\\.log\\. Give an emulator that runs it, or none \
\\(-DCMAKE_CROSSCOMPILING_EMULATOR=\\)"
    NO_STATUS "factorial: .*"
  CONFIGURE "-DCMAKE_CROSSCOMPILING_EMULATOR=${CMAKE_CURRENT_LIST_DIR}/broken-emulator\;exit-3"
    ERROR "run by the emulator CMAKE_CROSSCOMPILING_EMULATOR \\(.*/broken-emulator;exit-3: .*\\), \
builds, but exits with 3: broken-emulator: cannot run"
  CONFIGURE "-DCMAKE_CROSSCOMPILING_EMULATOR=qemu-aarch64-static -L /usr/aarch64-linux-gnu"
    ERROR "run by the emulator CMAKE_CROSSCOMPILING_EMULATOR \\(qemu-aarch64-static -L \
/usr/aarch64-linux-gnu: a list, the program, then each argument\\), builds, but exits with 1: \
[Nn]o such file or directory"
  CONFIGURE -DCMAKE_CROSSCOMPILING_EMULATOR=qemu-aarch64-static -DFACTORIAL_STATIC=OFF
    STATUS "factorial: ${ordinary}"
  BUILD
  TREE hanging
  CONFIGURE --toolchain cmake/aarch64-linux-gnu.cmake -DFACTORIAL_TESTS=OFF
      -DFACTORIAL_CHECK_TIMEOUT=1
      "-DCMAKE_CROSSCOMPILING_EMULATOR=${CMAKE_CURRENT_LIST_DIR}/broken-emulator\;hang"
    ERROR "run by the emulator CMAKE_CROSSCOMPILING_EMULATOR \\(.*/broken-emulator;hang: .*\\), \
builds, but had not ended after 1 s\\. The settings, and all that was said, are in \
.*/link_static_pie_pie_full_relro_gc_sections-Release\\.log"
    MISSING CMakeFiles/factorial-checks/outlived-its-bound
    MISSING CMakeFiles/factorial-checks/link_pie_packed_relocs_full_relro_gc_sections-Release.log)

# An emulator without the target's libraries runs the static PIE, and so the judge, but no
# dynamically linked program: the build confirms the program, and the tests are off for that. A
# change of emulator checks again.
configure_case(emulator_without_libraries REQUIRES aarch64-linux-gnu-g++ qemu-aarch64-static
  CONFIGURE --toolchain cmake/aarch64-linux-gnu.cmake
      -DCMAKE_CROSSCOMPILING_EMULATOR=qemu-aarch64-static
    STATUS "factorial: ${unpacked}"
    WARNING "${without} without its packed relative relocations"
    WARNING "The tests are off: nothing here runs them: a program built as they are builds, but \
exits with 255: qemu-aarch64-static: Could not open"
    WARNINGS 2
    PARTS Release static_pie pie full_relro gc_sections
  BUILD
  CONFIGURE -DCMAKE_CROSSCOMPILING_EMULATOR=true
    ERROR "does not say what its link is")

# Every file the judge is built from is in its checks' key: a contributor who edits one, here in a
# copy of the build's files, has the link checked again at the next configure, as its log shows,
# or what the judge says.
configure_case(judge_edited COPY
  CONFIGURE -DFACTORIAL_TESTS=OFF
    STATUS "factorial: ${whole}"
  EDIT "../tree/CMakeFiles/factorial-checks/${first_log}" ": RUNS" ": (as it was)"
  EDIT cmake/system_dll.hpp "#pragma once" "#pragma once  // (which Windows alone includes)"
  CONFIGURE
    FILE "CMakeFiles/factorial-checks/${first_log}" "^The check [^\n]*: RUNS\n"
  EDIT cmake/link_parts.hpp "\"static \"" "\"edited, static \""
  CONFIGURE
    STATUS "factorial: edited, static PIE, .*"
  EDIT cmake/executable.hpp "bool interpreter = false" "bool interpreter = true"
  CONFIGURE
    STATUS "factorial: dynamically linked PIE, .*")

# A check that passed is cached with every setting it ran with: a reconfigure in place with compile
# or link flags that change the link checks again, and so does the way back; so does one that
# exports the program's symbols (-rdynamic), with which no static PIE starts.
configure_case(reconfigure
  CONFIGURE -DFACTORIAL_TESTS=OFF
    STATUS "factorial: ${whole}"
  CONFIGURE -DCMAKE_CXX_FLAGS=-fsanitize=address
    STATUS "factorial: ${dynamic}"
    WARNINGS 1
  CONFIGURE -DCMAKE_CXX_FLAGS=
    STATUS "factorial: ${whole}"
    WARNINGS 0
  CONFIGURE -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address
    STATUS "factorial: ${dynamic}"
    WARNINGS 1
  CONFIGURE -DCMAKE_EXE_LINKER_FLAGS=
    STATUS "factorial: ${whole}"
    WARNINGS 0
  CONFIGURE -DCMAKE_ENABLE_EXPORTS=ON
    STATUS "factorial: ${dynamic}"
    LOG "link_static_pie_pie_packed_relocs_full_relro_gc_sections-Release\\.log"
      "CMAKE_ENABLE_EXPORTS: ON"
  CONFIGURE -DCMAKE_ENABLE_EXPORTS=OFF
    STATUS "factorial: ${whole}")

configure_case(linker_type REQUIRES ld.gold REQUIRES_CMAKE 3.29
  CONFIGURE -DFACTORIAL_TESTS=OFF
    STATUS "factorial: ${whole}"
  CONFIGURE -DCMAKE_LINKER_TYPE=GOLD
    STATUS "factorial: ${dynamic_unpacked}"
    WARNING "${without} without its static PIE, .* the judge does not build \\(.*gold.*\\)"
  BUILD)

# The user's own -static and -no-pie stand, named as what refuses the parts, not a sanitizer or a
# linker they did not use; under OFF, nothing is added to the link at all.
configure_case(user_static REQUIRES g++
  CONFIGURE -DFACTORIAL_TESTS=OFF -DCMAKE_EXE_LINKER_FLAGS=-static -DCMAKE_CXX_COMPILER=g++
    STATUS "factorial: static executable, not position-independent, full RELRO, section GC"
    WARNING "${without} -static refuses its static PIE, PIE, packed relative relocations\\."
    WARNINGS 1
    NO_OUTPUT "AddressSanitizer|gold|lld"
    PARTS Release full_relro gc_sections)

configure_case(user_no_pie REQUIRES ninja GENERATOR Ninja
  CONFIGURE -DFACTORIAL_TESTS=OFF -DCMAKE_EXE_LINKER_FLAGS=-no-pie
    STATUS "factorial: dynamically linked executable, not position-independent, full RELRO, \
section GC"
    WARNING "${without} -no-pie refuses its static PIE, PIE, packed relative relocations\\."
    WARNINGS 1
    PARTS Release full_relro gc_sections
    FILE build.ninja "LINK_FLAGS = -no-pie( +(-fPIE|-Wl,[^ \n]*|-Xlinker [^ \n]*))+\n"
  CONFIGURE -DFACTORIAL_STATIC=OFF
    WARNINGS 0
    PARTS Release
    FILE build.ninja "LINK_FLAGS = -no-pie *\n")

# The user's own choices against a part stand, however they are spelled, and wherever they are
# given (as the compiler's own argument too); a flag that only begins as one does is none.
configure_case(user_choices
  CONFIGURE -DFACTORIAL_TESTS=OFF
    "-DCMAKE_EXE_LINKER_FLAGS=-Wl,-znopack-relative-relocs -Wl,--no-gc-sections -Wl,-z,lazy"
    STATUS "factorial: static PIE"
    WARNING "${without} LINKER:-z,nopack-relative-relocs refuses its packed relative relocations; \
LINKER:-z,lazy refuses its full RELRO; LINKER:--no-gc-sections refuses its section GC\\."
    WARNINGS 1
    PARTS Release static_pie pie
  BUILD
  CONFIGURE "-DCMAKE_EXE_LINKER_FLAGS=-Xlinker -z -Xlinker nopack-relative-relocs -Wl,-z -Wl,lazy"
    WARNING "${without} LINKER:-z,nopack-relative-relocs refuses .*; LINKER:-z,lazy refuses"
    PARTS Release static_pie pie gc_sections
  CONFIGURE "-DCMAKE_EXE_LINKER_FLAGS=-z norelro"
    WARNING "${without} LINKER:-z,norelro refuses its full RELRO\\."
    PARTS Release static_pie pie packed_relocs gc_sections
  CONFIGURE -DCMAKE_EXE_LINKER_FLAGS=-static-libgcc
    STATUS "factorial: ${whole}"
    WARNINGS 0
  TREE compiler_argument
  CONFIGURE -DFACTORIAL_TESTS=OFF "-DCMAKE_CXX_COMPILER=${COMPILER}\;-no-pie"
    WARNING "${without} -no-pie refuses its static PIE, PIE, packed relative relocations\\."
    PARTS Release full_relro gc_sections)

# A flag that breaks every link stops configure, quoting it.
configure_case(broken_configuration_flag
  CONFIGURE -DFACTORIAL_TESTS=OFF -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-Wl,--bogus-option
    ERROR "A C\\+\\+ program that writes to std::cout, compiled and linked as factorial is with \
this compiler \\(.*\\) and these settings, does not build \\(.*unrecognized option \
'--bogus-option'\\)\\. The settings, and all that was said, are in \
.*/link_ordinary-Release\\.log\\. Where factorial itself builds with them, -DFACTORIAL_STATIC=OFF \
builds it unchecked\\."
    LOG "link_ordinary-Release\\.log" "unrecognized option '--bogus-option'")

# The checks are compiled and linked with LTO, as the program is, when a reconfigure asks for it.
# (Make shows the commands.)
configure_case(ipo GENERATOR "Unix Makefiles"
  CONFIGURE -DFACTORIAL_TESTS=OFF
  CONFIGURE -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON
    STATUS "factorial: ${whole}"
    FILE "CMakeFiles/factorial-checks/${first_log}" "-flto[^\n]* -o cmTC_")

# Ninja Multi-Config, with a configuration of the user's own and flags of each configuration's own:
# each is checked, built and tested (in a parent, whose test runs the program, to spare building
# the tests twice), and each static one's run path left out.
configure_case(multi_config REQUIRES ninja GENERATOR "Ninja Multi-Config" PARENT
  CONFIGURE "-DCMAKE_CONFIGURATION_TYPES=Debug\;Profile" -DCMAKE_CXX_FLAGS_PROFILE=-O1
      "-DCMAKE_INSTALL_RPATH=$ORIGIN/../lib" -DCMAKE_EXE_LINKER_FLAGS_PROFILE=-Wl,-z,lazy
    STATUS "factorial \\(Debug\\): ${whole}"
    STATUS "factorial \\(Profile\\): static PIE, packed relative relocations, section GC"
    WARNING "factorial \\(Profile\\) goes without part of its fast link: LINKER:-z,lazy refuses \
its full RELRO\\."
    WARNINGS 1
    PARTS Debug ${all_parts}
    PARTS Profile static_pie pie packed_relocs gc_sections
  BUILD --config Debug
  CTEST -C Debug
  BUILD --config Profile
  CTEST -C Profile)

# --- The tests ----------------------------------------------------------------------------------

configure_case(tests_off
  CONFIGURE -DBUILD_TESTING=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=OFF
    NO_STATUS "factorial: tests .*"
    TESTS 0
    MISSING compile_commands.json)

# The options take any of CMake's true and false words, in any case, and refuse any other.
configure_case(option_values
  CONFIGURE -DFACTORIAL_TESTS=off -DFACTORIAL_STATIC=no
    STATUS "factorial: ${ordinary}"
    TESTS 0
  CONFIGURE -DFACTORIAL_STATIC=y
    STATUS "factorial: ${whole}"
  CONFIGURE -DFACTORIAL_STATIC=maybe
    ERROR "FACTORIAL_STATIC is \"maybe\"\\; use AUTO, ON or OFF\\.")

# The configure cases configure this compiler as it is: asked for with compile flags of the user's
# own, which they would never see, configure stops. Their label keeps them from a plain re-run.
configure_case(configure_cases_guard
  CONFIGURE -DFACTORIAL_CONFIGURE_TESTS=ON -DCMAKE_CXX_FLAGS=-O1
    ERROR "FACTORIAL_CONFIGURE_TESTS is on, but the configure cases expect this project at the top \
level, built natively on Linux x86-64, with no CMAKE_CXX_FLAGS\\."
  CONFIGURE -DCMAKE_CXX_FLAGS=
  CTEST -N -R "^configure"
    OUTPUT "Total Tests: 0")

# The tests need what the program does not; where they cannot build, the program still does, and
# where they are asked for, configure stops.
configure_case(no_exceptions
  CONFIGURE -DCMAKE_CXX_FLAGS=-fno-exceptions
    WARNING "The tests are off: they catch exceptions, and with these settings a program that \
catches one does not build \\(.*exception.* disabled.*\\) \\(the settings, .* are in \
.*/tests_build-Release\\.log\\)\\."
    WARNINGS 1
    TESTS 0
  BUILD
  CONFIGURE -DFACTORIAL_TESTS=ON
    ERROR "The tests cannot be built: they catch exceptions")

# A GoogleTest source tree given is the one the tests build with, though one is installed: its root
# or its googletest directory.
configure_case(googletest_source REQUIRES /usr/src/googletest/CMakeLists.txt
    /usr/include/gtest/gtest.h
  CONFIGURE -DFACTORIAL_GOOGLETEST_SOURCE=/usr/src/googletest
    STATUS "factorial: tests with GoogleTest built from /usr/src/googletest"
  CONFIGURE -DFACTORIAL_GOOGLETEST_SOURCE=/usr/src/googletest/googletest
    STATUS "factorial: tests with GoogleTest built from /usr/src/googletest/googletest")

# An installed GoogleTest built for another mode of the standard library does not serve: its
# source, built here, does.
configure_case(library_debug_mode REQUIRES /usr/src/googletest/CMakeLists.txt
  CONFIGURE -DCMAKE_CXX_FLAGS=-D_GLIBCXX_DEBUG -DFACTORIAL_STATIC=OFF
    STATUS "factorial: tests with GoogleTest built from /usr/src/googletest, as the GoogleTest at \
.* does not serve these settings \\(.*/gtest-Release\\.log says why\\)"
    LOG "gtest-Release\\.log" "total_test_count\\(\\)")

# --- Inside another project ---------------------------------------------------------------------

# The parent's build type, compile commands and tests stay its own, and its C++14 gives way to
# C++17 for this project's targets alone, where a later one of its own stands.
configure_case(parent PARENT
  CONFIGURE -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
    STATUS "factorial: ${whole}"
    NO_STATUS "factorial: tests .*"
    CACHE CMAKE_BUILD_TYPE "^$"
    PARTS - ${all_parts}
    MISSING compile_commands.json
    TESTS 1
  CONFIGURE -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
    FILE compile_commands.json "-std=c\\+\\+17 [^\n]*main\\.cpp\\\\?\""
  CONFIGURE -DPARENT_STANDARD=20
    FILE compile_commands.json "-std=c\\+\\+20 [^\n]*main\\.cpp\\\\?\"")

# A parent whose own project() enables no language leaves its build type its own too.
configure_case(parent_of_no_language PARENT
  CONFIGURE -DPARENT_LANGUAGES=NONE
    STATUS "factorial: ${whole}"
    CACHE CMAKE_BUILD_TYPE "^$")

configure_case(parent_fetchcontent PARENT
  CONFIGURE -DEMBED_WITH=FetchContent
    STATUS "factorial: ${whole}"
    NO_STATUS "factorial: tests .*"
    TESTS 1)

# Every input of a check is in its key: a parent's directory options and link libraries, each
# changed in turn, change the link, and each way back restores it; its -static stands, and builds.
configure_case(parent_inputs_in_the_key PARENT
  CONFIGURE
    STATUS "factorial: ${whole}"
  CONFIGURE -DPARENT_COMPILE_OPTIONS=-fsanitize=address -DPARENT_LINK_OPTIONS=-fsanitize=address
    STATUS "factorial: ${dynamic}"
  CONFIGURE -DPARENT_COMPILE_OPTIONS= -DPARENT_LINK_OPTIONS=
    STATUS "factorial: ${whole}"
    WARNINGS 0
  CONFIGURE -DPARENT_LINK_LIBRARIES=-static
    STATUS "factorial: static executable, not position-independent, full RELRO, section GC"
    WARNING "${without} -static refuses its static PIE, PIE, packed relative relocations\\."
    WARNINGS 1
  BUILD
  CTEST
  CONFIGURE -DPARENT_LINK_LIBRARIES=
    STATUS "factorial: ${whole}"
    WARNINGS 0)

# The checks see the parent's directory-wide options and link libraries, as the program does.
configure_case(parent_options PARENT
  CONFIGURE -DPARENT_COMPILE_OPTIONS=-fsanitize=address -DPARENT_LINK_OPTIONS=-fsanitize=address
    STATUS "factorial: ${dynamic}"
    WARNING "${without} without its static PIE, .*: linked with -static-pie, the judge does not \
build"
  BUILD
  CTEST
  CONFIGURE -DPARENT_LINK_OPTIONS= -DPARENT_LINK_LIBRARIES=-fsanitize=address
    STATUS "factorial: ${dynamic}"
    WARNING "${without} without its static PIE"
  BUILD
  CTEST
  CONFIGURE -DPARENT_COMPILE_OPTIONS= -DPARENT_LINK_LIBRARIES=
    "-DPARENT_LINK_OPTIONS=LINKER:-z,lazy\;SHELL:-Xlinker -z -Xlinker nopack-relative-relocs"
    WARNING "${without} LINKER:-z,nopack-relative-relocs refuses its packed relative relocations; \
LINKER:-z,lazy refuses its full RELRO\\."
    PARTS - static_pie pie gc_sections)

# A parent's settings as CMake applies them to factorial: a later standard it does not require
# decays in the checks as for the target; a library of its own in $<LINK_LIBRARY:...>, which the
# checks' project has not, is left to the build's confirmation; and a refusing flag in a generator
# expression the checks do not evaluate stands.
configure_case(parent_as_cmake_applies PARENT REQUIRES_CMAKE 3.25
  CONFIGURE -DPARENT_STANDARD=26
    STATUS "factorial: ${whole}"
    WARNINGS 0
  CONFIGURE -DPARENT_STANDARD=14 -DPARENT_WHOLE_ARCHIVE=ON
    STATUS "factorial: ${whole}"
    WARNINGS 0
  BUILD
  CONFIGURE -DPARENT_WHOLE_ARCHIVE=OFF
    "-DPARENT_LINK_OPTIONS=$<$<CXX_COMPILER_ID:GNU,Clang>:-no-pie>"
    WARNING "${without} -no-pie refuses its static PIE, PIE, packed relative relocations\\."
    PARTS - full_relro gc_sections
  BUILD)

# A build type's name as CMake takes it, with a hyphen and in lower case: its parts are its own, and
# the build's confirmation holds the program to them, as a parent's link option on factorial that
# drops one shows. A parent's link option for one configuration refuses a part in it alone.
configure_case(build_type_name PARENT
  CONFIGURE -DCMAKE_BUILD_TYPE=rel-asserts
      -DPARENT_FACTORIAL_LINK_OPTIONS=-Wl,-z,nopack-relative-relocs
    STATUS "factorial: ${whole}"
    PARTS rel-asserts ${all_parts}
  BUILD
    FAILS
    OUTPUT "factorial lacks a part of the link configure chose \\(static_pie, pie, packed_relocs, \
full_relro, gc_sections\\): no DT_RELR entry"
  CONFIGURE -DPARENT_FACTORIAL_LINK_OPTIONS= -DCMAKE_BUILD_TYPE=Release
      "-DPARENT_LINK_OPTIONS=$<$<CONFIG:Release>:LINKER:-z,lazy>"
    WARNING "${without} LINKER:-z,lazy refuses its full RELRO\\."
    PARTS Release static_pie pie packed_relocs gc_sections
  BUILD
  CONFIGURE -DCMAKE_BUILD_TYPE=Debug
    WARNINGS 0
    PARTS Debug ${all_parts})

configure_case(parent_shared_library PARENT
  CONFIGURE -DPARENT_SHARED_LIBRARY=ON
    STATUS "factorial: ${dynamic}"
    WARNING "${without} the shared library parent_shared refuses its static PIE\\."
    WARNINGS 1
  BUILD
  CTEST)

# A parent's PIE setting, where CMake adds its own -pie or -no-pie, and its run path, with no build
# type: the link CMake makes is the link configure chose, and runs.
configure_case(parent_pie_and_rpath PARENT
  CONFIGURE -DPARENT_PIE=ON "-DPARENT_INSTALL_RPATH=$ORIGIN/../lib"
    STATUS "factorial: ${whole}"
    WARNINGS 0
  BUILD
  CONFIGURE -DPARENT_PIE=OFF
    STATUS "factorial: dynamically linked executable, not position-independent, full RELRO, \
section GC"
    WARNING "${without} -no-pie refuses its static PIE, PIE, packed relative relocations\\."
  BUILD)

# What no check can see, the build does: a parent's link options on the target itself, where the
# parent builds it for a target of its own, excluded from all. The failed build leaves no program,
# and no stamp of the judge, so that the next configure checks the link again. The judge holds the
# program to every part, the first too.
configure_case(parent_target_options PARENT
  CONFIGURE "-DPARENT_FACTORIAL_LINK_OPTIONS=-Wl,-z,nopack-relative-relocs"
      -DPARENT_EXCLUDE_FROM_ALL=ON
    STATUS "factorial: ${whole}"
  BUILD
    FAILS
    OUTPUT "factorial lacks a part of the link configure chose \\(static_pie, pie, packed_relocs, \
full_relro, gc_sections\\): no DT_RELR entry .* linked with the options \
\"[^\"]*-Wl,-z,nopack-relative-relocs\": something that reached its link was not in configure's \
checks .* configure with -DFACTORIAL_STATIC=OFF"
    MISSING factorial/factorial
    MISSING "factorial/CMakeFiles/factorial-checks/\
link_static_pie_pie_packed_relocs_full_relro_gc_sections.ran"
  CONFIGURE
    EXISTS "factorial/CMakeFiles/factorial-checks/\
link_static_pie_pie_packed_relocs_full_relro_gc_sections.ran"
  CONFIGURE -DPARENT_FACTORIAL_LINK_OPTIONS=-Wl,--dynamic-linker=/lib64/ld-linux-x86-64.so.2
  BUILD
    FAILS
    OUTPUT "factorial lacks a part of the link configure chose \\([^)]*\\): not a static PIE \\("
  CONFIGURE -DFACTORIAL_STATIC=OFF
  BUILD
  CTEST)

configure_case(parent_target_gold PARENT REQUIRES ld.gold
  CONFIGURE -DPARENT_FACTORIAL_LINK_OPTIONS=-fuse-ld=gold
  BUILD
    FAILS
    OUTPUT "ld.gold: --no-dynamic-linker: unknown option"
    MISSING factorial/factorial)

# A parent's own GoogleTest is used as it is, and keeps its properties, and configure says how to
# run the tests. It is held to the tests' own language as any other: with the parent's
# -fno-exceptions the tests cannot be built. (CI also builds and runs the tests there, which would
# double the time the table takes.)
configure_case(parent_googletest PARENT REQUIRES /usr/src/googletest/CMakeLists.txt
  CONFIGURE -DPARENT_GOOGLETEST=BEFORE -DBUILD_GMOCK=OFF -DFACTORIAL_TESTS=ON
    STATUS "factorial: tests with the GoogleTest this build already has \\(GTest::gtest\\)"
    STATUS "factorial: ctest --test-dir .*/tree/factorial runs its tests"
    STATUS "parent: gtest, COMPILE_WARNING_AS_ERROR as_error-NOTFOUND"
  CONFIGURE -DPARENT_COMPILE_OPTIONS=-fno-exceptions
    ERROR "The tests cannot be built: they catch exceptions")

# A parent's GoogleTest of its own making, with only the plain names gtest and gtest_main.
configure_case(parent_googletest_plain PARENT REQUIRES /usr/src/googletest/CMakeLists.txt
  CONFIGURE -DPARENT_GOOGLETEST=PLAIN -DFACTORIAL_TESTS=ON
    STATUS "factorial: tests with the GoogleTest this build already has \\(gtest\\)")

# The GoogleTest this project builds takes no name of the parent's: one the parent declares later
# is its own, with gmock_main.
configure_case(parent_googletest_later PARENT REQUIRES /usr/src/googletest/CMakeLists.txt
  CONFIGURE -DPARENT_GOOGLETEST=AFTER -DFACTORIAL_TESTS=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
    STATUS "factorial: tests with GoogleTest built from /usr/src/googletest"
    STATUS "parent: gmock_main, COMPILE_WARNING_AS_ERROR as_error-NOTFOUND")
