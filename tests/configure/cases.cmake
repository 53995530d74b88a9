# The configure cases: what configure must print and choose, and what the build must then do, for
# each way users configure this project. Each case is a CTest test, configure.<name>, labelled
# `configure`; run_case.cmake runs it and says what each keyword does.

# --- The link each lane gets ---------------------------------------------------------------------

# What a newcomer gets from a plain configure: the tests on, the fast link, C++17 exactly.
configure_case(default
  CONFIGURE
    STATUS "factorial: static PIE, packed relative relocations, full RELRO, section GC"
    STATUS "factorial: tests with GoogleTest from .*"
    WARNINGS 0
    PARTS Release static_pie pie packed_relocs full_relro gc_sections
    CACHE CMAKE_BUILD_TYPE "^Release$"
    FILE compile_commands.json "-std=c\\+\\+17 [^\n]*main\\.cpp\""
    FILE compile_commands.json "-Wconversion -Wsign-conversion -Wshadow [^\n]*main\\.cpp\"")

configure_case(ordinary_link
  CONFIGURE -DFACTORIAL_TESTS=OFF -DFACTORIAL_STATIC=OFF
    STATUS "factorial: the platform's ordinary executable, unchecked"
    WARNINGS 0
    PARTS Release)

# lld 14 accepts -z pack-relative-relocs only with a warning, which the check makes fatal.
configure_case(lld REQUIRES ld.lld
  CONFIGURE -DFACTORIAL_TESTS=OFF -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld
    STATUS "factorial: static PIE, full RELRO, section GC"
    WARNING "factorial has no packed relative relocations[,:] .* -fuse-ld=lld: lld before 15 does \
not apply -z pack-relative-relocs.* is in .*/link_packed_relocs-Release\\.log"
    WARNINGS 1
    PARTS Release static_pie pie full_relro gc_sections)

configure_case(gold REQUIRES ld.gold
  CONFIGURE -DFACTORIAL_TESTS=OFF -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=gold
    STATUS "factorial: dynamically linked PIE, full RELRO, section GC"
    WARNING "factorial has no static PIE[,:] .* -fuse-ld=gold: gold cannot link a static PIE"
    WARNING "factorial has no packed relative relocations[,:] .* -fuse-ld=gold: gold does not apply"
    WARNINGS 2
    PARTS Release pie full_relro gc_sections)

configure_case(gold_required REQUIRES ld.gold
  CONFIGURE -DFACTORIAL_TESTS=OFF -DFACTORIAL_STATIC=ON -DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=gold
    ERROR "FACTORIAL_STATIC is ON, but factorial cannot have its static PIE: linked with \
-static-pie, the check program does not build \\(.*--no-dynamic-linker: unknown option\\)\\. \
.*-DFACTORIAL_STATIC=AUTO builds without it\\."
    ERROR "FACTORIAL_STATIC is ON, but factorial cannot have its packed relative relocations"
    NO_STATUS "factorial: .*PIE.*")

# A failed check leaves the linker's own words in the log its warning names.
configure_case(address_sanitizer
  CONFIGURE -DFACTORIAL_TESTS=OFF -DCMAKE_CXX_FLAGS=-fsanitize=address
    STATUS "factorial: dynamically linked PIE, packed relative relocations, full RELRO, section GC"
    WARNING "factorial has no static PIE[,:] .* -fsanitize=address: its runtime needs the loader"
    WARNINGS 1
    LOG "link_static_pie-Release\\.log" "ld returned 1 exit status|linker command failed"
    PARTS Release pie packed_relocs full_relro gc_sections)

# GNU ld 2.40 warns that it does not apply -z pack-relative-relocs on arm64.
configure_case(arm64 REQUIRES aarch64-linux-gnu-g++ qemu-aarch64-static
  CONFIGURE --toolchain cmake/aarch64-linux-gnu.cmake -DFACTORIAL_TESTS=OFF
    STATUS "factorial: static PIE, full RELRO, section GC"
    WARNING "factorial has no packed relative relocations[,:] .* the check program does not build \
\\(.*-z pack-relative-relocs ignored\\)\\. .* GNU ld 2\\.40 on arm64"
    WARNINGS 1
    PARTS Release static_pie pie full_relro gc_sections)

configure_case(i686 REQUIRES i686-linux-gnu-g++ qemu-i386-static
  CONFIGURE --toolchain cmake/i686-linux-gnu.cmake -DFACTORIAL_TESTS=OFF
    STATUS "factorial: static PIE, packed relative relocations, full RELRO, section GC"
    WARNINGS 0
    PARTS Release static_pie pie packed_relocs full_relro gc_sections)

# An explicitly empty emulator is honoured: nothing can run the checks or the tests.
configure_case(cross_without_emulator REQUIRES aarch64-linux-gnu-g++
  CONFIGURE --toolchain cmake/aarch64-linux-gnu.cmake -DCMAKE_CROSSCOMPILING_EMULATOR=
    STATUS "factorial: the platform's ordinary executable, unchecked"
    WARNING "factorial has no fast link: when cross-compiling without \
CMAKE_CROSSCOMPILING_EMULATOR, no check can run the program"
    WARNING "The tests are off: when cross-compiling without CMAKE_CROSSCOMPILING_EMULATOR"
    WARNINGS 2
    PARTS Release
    TESTS 0)

# --- What the checks see ------------------------------------------------------------------------

# A linker or a driver can drop an option without a word: the check program, which finds no
# DT_RELR entry in itself, drops the part, and the build then confirms the program it made. A
# check that built but failed when run is not cached as passed: the next configure says so again.
configure_case(part_not_found
  CONFIGURE -DFACTORIAL_TESTS=OFF
    "-DCMAKE_CXX_COMPILER=${CMAKE_CURRENT_LIST_DIR}/drops-packed-relocs"
    STATUS "factorial: static PIE, full RELRO, section GC"
    WARNING "factorial has no packed relative relocations, so its start is slower: linked with \
LINKER:-z,pack-relative-relocs, the check program builds, but exits with 1: no DT_RELR entry\\."
    WARNINGS 1
    PARTS Release static_pie pie full_relro gc_sections
  CONFIGURE
    STATUS "factorial: static PIE, full RELRO, section GC"
    WARNING "factorial has no packed relative relocations, so its start is slower"
    WARNINGS 1
    PARTS Release static_pie pie full_relro gc_sections
  BUILD)

# Where the compiler makes no position-independent code unasked (-fno-pie stands in for one), the
# program is compiled as a PIE's code must be, and its static PIE links; and so is the judge the
# search compiles once, where the whole fast link fails.
configure_case(no_default_pie
  CONFIGURE -DFACTORIAL_TESTS=OFF -DCMAKE_CXX_FLAGS=-fno-pie
    STATUS "factorial: static PIE, packed relative relocations, full RELRO, section GC"
    WARNINGS 0
  BUILD
  CONFIGURE "-DCMAKE_CXX_FLAGS=-fno-pie -fsanitize=address"
    STATUS "factorial: dynamically linked PIE, packed relative relocations, full RELRO, section GC"
    WARNINGS 1)

# A static program has no use for a run path, and CMake's padding of one, for install to rewrite,
# breaks a static PIE at start: a packager's run paths leave it out, and the program installs.
configure_case(rpath
  CONFIGURE -DFACTORIAL_TESTS=OFF "-DCMAKE_INSTALL_RPATH=$ORIGIN/../lib" -DCMAKE_BUILD_RPATH=/opt
    STATUS "factorial: static PIE, packed relative relocations, full RELRO, section GC"
  BUILD
  INSTALL
    RUNS installed/bin/factorial "^The factorial of 12 == 479001600\n$")

# The warnings the user makes errors are theirs for the program; the checks, the tests, the helpers
# and GoogleTest built here build under them. (Unoptimised and without debug information, as
# either shows no warning more and takes half as long again.)
configure_case(user_warnings_as_errors REQUIRES g++ /usr/src/googletest/CMakeLists.txt JOBS 6
  CONFIGURE -DCMAKE_CXX_COMPILER=g++ -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_BUILD_TYPE=Debug
    -DCMAKE_CXX_FLAGS_DEBUG=-O0 "-DCMAKE_CXX_FLAGS=-Werror -Wuseless-cast -Weffc++ -Wold-style-cast"
    STATUS "factorial: static PIE, packed relative relocations, full RELRO, section GC"
    STATUS "factorial: tests with GoogleTest built from /usr/src/googletest"
    WARNINGS 0
  BUILD)

# The build's own runs of the checks and the program leave no coverage data for a report to count.
configure_case(coverage
  CONFIGURE -DFACTORIAL_TESTS=OFF -DCMAKE_CXX_FLAGS=--coverage
    STATUS "factorial: static PIE, packed relative relocations, full RELRO, section GC"
  BUILD
    MISSING CMakeFiles/factorial.dir/main.cpp.gcda
    MISSING CMakeFiles/factorial-checks/profile-Release)

# A build type in the environment is the user's choice under every CMake (3.21 does not read it).
configure_case(environment_build_type ENVIRONMENT CMAKE_BUILD_TYPE=Debug
  CONFIGURE -DFACTORIAL_TESTS=OFF
    CACHE CMAKE_BUILD_TYPE "^Debug$"
    PARTS Debug static_pie pie packed_relocs full_relro gc_sections)

# A relative GoogleTest source given as a PATH would be taken from two directories: it is refused.
configure_case(relative_googletest_source
  CONFIGURE -DFACTORIAL_GOOGLETEST_SOURCE:PATH=googletest -DFACTORIAL_TESTS=ON
    ERROR "FACTORIAL_GOOGLETEST_SOURCE is \"googletest\", a relative path")

# An emulator that runs nothing passes no check: each must say what its link is.
configure_case(emulator_runs_nothing REQUIRES aarch64-linux-gnu-g++
  CONFIGURE --toolchain cmake/aarch64-linux-gnu.cmake -DCMAKE_CROSSCOMPILING_EMULATOR=true
      -DFACTORIAL_TESTS=OFF
    ERROR "factorial is with .* builds and exits with 0, but does not say what its link is \
\\(does \"true .*\" run it\\?\\)"
    NO_STATUS "factorial: .*")

# An emulator without the target's libraries runs the static PIE, and so the judge, but no
# dynamically linked program: the build confirms the program, and the tests are off for that.
configure_case(emulator_without_libraries REQUIRES aarch64-linux-gnu-g++ qemu-aarch64-static
  CONFIGURE --toolchain cmake/aarch64-linux-gnu.cmake
      -DCMAKE_CROSSCOMPILING_EMULATOR=qemu-aarch64-static
    STATUS "factorial: static PIE, full RELRO, section GC"
    WARNING "factorial has no packed relative relocations"
    WARNING "The tests are off: nothing here runs them: a program built as they are, .* builds, \
but exits with"
    WARNINGS 2
    PARTS Release static_pie pie full_relro gc_sections
  BUILD)

# A check that passed is cached with every setting it ran with: a reconfigure in place with flags
# that change the link checks again, and so does the way back.
configure_case(reconfigure
  CONFIGURE -DFACTORIAL_TESTS=OFF
    STATUS "factorial: static PIE, packed relative relocations, full RELRO, section GC"
  CONFIGURE -DCMAKE_CXX_FLAGS=-fsanitize=address
    STATUS "factorial: dynamically linked PIE, packed relative relocations, full RELRO, section GC"
    WARNINGS 1
  CONFIGURE -DCMAKE_CXX_FLAGS=
    STATUS "factorial: static PIE, packed relative relocations, full RELRO, section GC"
    WARNINGS 0)

configure_case(linker_type REQUIRES ld.gold REQUIRES_CMAKE 3.29
  CONFIGURE -DFACTORIAL_TESTS=OFF
    STATUS "factorial: static PIE, packed relative relocations, full RELRO, section GC"
  CONFIGURE -DCMAKE_LINKER_TYPE=GOLD
    STATUS "factorial: dynamically linked PIE, full RELRO, section GC"
    WARNING "factorial has no static PIE[,:] .* CMAKE_LINKER_TYPE \"GOLD\": gold cannot link"
  BUILD)

# The user's own -static and -no-pie stand, named as the reason, not a sanitizer or a linker they
# did not use; under OFF, nothing is added to the link at all.
configure_case(user_static REQUIRES g++
  CONFIGURE -DFACTORIAL_TESTS=OFF -DCMAKE_EXE_LINKER_FLAGS=-static -DCMAKE_CXX_COMPILER=g++
    STATUS "factorial: static executable, not position-independent, full RELRO, section GC"
    WARNING "factorial has no static PIE, PIE, packed relative relocations, as the settings hold \
-static: it asks for an executable that is not position-independent\\."
    WARNINGS 1
    NO_OUTPUT "AddressSanitizer|gold|lld"
    PARTS Release full_relro gc_sections)

configure_case(user_no_pie REQUIRES ninja GENERATOR Ninja
  CONFIGURE -DFACTORIAL_TESTS=OFF -DCMAKE_EXE_LINKER_FLAGS=-no-pie
    STATUS "factorial: dynamically linked executable, not position-independent, full RELRO, \
section GC"
    WARNING "factorial has no static PIE, PIE, packed relative relocations, as the settings hold \
-no-pie: it asks for an executable that is not position-independent\\."
    WARNINGS 1
    PARTS Release full_relro gc_sections
  BUILD
    FILE build.ninja "LINK_FLAGS = -no-pie( +(-Wl,[^ \n]*|-Xlinker [^ \n]*))+\n"
  CONFIGURE -DFACTORIAL_STATIC=OFF
    WARNINGS 0
    PARTS Release
  BUILD
    FILE build.ninja "LINK_FLAGS = -no-pie *\n")

# The user's own choices against a part stand, each named once.
configure_case(user_choices
  CONFIGURE -DFACTORIAL_TESTS=OFF
    "-DCMAKE_EXE_LINKER_FLAGS=-Wl,-znopack-relative-relocs -Wl,--no-gc-sections -Wl,-z,lazy"
    STATUS "factorial: static PIE"
    WARNING "factorial has no packed relative relocations, as the settings hold \
-znopack-relative-relocs: it turns them off\\."
    WARNING "factorial has no full RELRO, as the settings hold -z,lazy: it binds symbols late"
    WARNING "factorial has no section GC, as the settings hold --no-gc-sections"
    WARNINGS 3
    PARTS Release static_pie pie
  BUILD)

# A flag that breaks every link stops configure, quoting it.
configure_case(broken_configuration_flag
  CONFIGURE -DFACTORIAL_TESTS=OFF -DCMAKE_EXE_LINKER_FLAGS_RELEASE=-Wl,--bogus-option
    ERROR "A C\\+\\+ program that writes to std::cout, compiled and linked as factorial is with \
this compiler .* CMAKE_EXE_LINKER_FLAGS_RELEASE \"-Wl,--bogus-option\"\\), does not build \\(.*\
unrecognized option '--bogus-option'\\).*-DFACTORIAL_STATIC=OFF builds it unchecked\\."
    LOG "link_ordinary-Release\\.log" "unrecognized option '--bogus-option'")

# The checks are compiled and linked with LTO, as the program is. (Make shows the commands.)
configure_case(ipo GENERATOR "Unix Makefiles"
  CONFIGURE -DFACTORIAL_TESTS=OFF -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=ON
    STATUS "factorial: static PIE, packed relative relocations, full RELRO, section GC"
    FILE CMakeFiles/factorial-checks/link_whole-Release.log "-flto[^\n]* -o cmTC_")

# Ninja Multi-Config, with a configuration of the user's own: each is checked, built and tested
# (in a parent, whose test runs the program, to spare building the tests twice), and each static
# one's run path left out.
configure_case(multi_config REQUIRES ninja GENERATOR "Ninja Multi-Config" PARENT
  CONFIGURE "-DCMAKE_CONFIGURATION_TYPES=Debug\;Profile" -DCMAKE_CXX_FLAGS_PROFILE=-O1
      "-DCMAKE_INSTALL_RPATH=$ORIGIN/../lib"
    STATUS "factorial \\(Debug\\): static PIE, packed relative relocations, full RELRO, section GC"
    STATUS "factorial \\(Profile\\): static PIE, packed relative relocations, full RELRO, \
section GC"
    PARTS Debug static_pie pie packed_relocs full_relro gc_sections
    PARTS Profile static_pie pie packed_relocs full_relro gc_sections
  BUILD --config Debug
  CTEST -C Debug
  BUILD --config Profile
  CTEST -C Profile)

# --- The tests ----------------------------------------------------------------------------------

configure_case(tests_off
  CONFIGURE -DBUILD_TESTING=OFF
    NO_STATUS "factorial: tests .*"
    TESTS 0)

# The tests need what the program does not; where they cannot build, the program still does.
configure_case(no_exceptions
  CONFIGURE -DCMAKE_CXX_FLAGS=-fno-exceptions
    WARNING "The tests are off: they catch exceptions, and with these settings \\(CMAKE_CXX_FLAGS \
\"-fno-exceptions\".* does not build .* is in .*/tests_build-Release\\.log\\)\\."
    WARNINGS 1
    TESTS 0
  BUILD)

configure_case(no_exceptions_required
  CONFIGURE -DCMAKE_CXX_FLAGS=-fno-exceptions -DFACTORIAL_TESTS=ON
    ERROR "The tests cannot be built: they catch exceptions")

# Building the tests alone builds what they start. (CI also builds them so, and runs them: here
# the build graph says as much in the time a configure takes.)
configure_case(tests_alone
  CONFIGURE -DBUILD_TESTING=ON
    DEPENDS factorial_test factorial factorial_probe)

# --- Inside another project ---------------------------------------------------------------------

# The parent's build type, compile commands and tests stay its own, and its C++14 gives way to
# C++17 for this project's targets alone.
configure_case(parent PARENT
  CONFIGURE -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
    STATUS "factorial: static PIE, packed relative relocations, full RELRO, section GC"
    NO_STATUS "factorial: tests .*"
    CACHE CMAKE_BUILD_TYPE "^$"
    PARTS - static_pie pie packed_relocs full_relro gc_sections
    MISSING compile_commands.json
    TESTS 1
  CONFIGURE -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
    FILE compile_commands.json "-std=c\\+\\+17 [^\n]*main\\.cpp\"")

configure_case(parent_later_standard PARENT
  CONFIGURE -DPARENT_STANDARD=20 -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
    FILE compile_commands.json "-std=c\\+\\+20 [^\n]*main\\.cpp\"")

configure_case(parent_fetchcontent PARENT
  CONFIGURE -DEMBED_WITH=FetchContent
    STATUS "factorial: static PIE, packed relative relocations, full RELRO, section GC"
    NO_STATUS "factorial: tests .*"
    TESTS 1)

# Every input of a check is in its key: a parent's directory options and link libraries, each
# changed in turn, change the link, and each way back restores it.
configure_case(parent_inputs_in_the_key PARENT
  CONFIGURE
    STATUS "factorial: static PIE, packed relative relocations, full RELRO, section GC"
  CONFIGURE -DPARENT_COMPILE_OPTIONS=-fsanitize=address -DPARENT_LINK_OPTIONS=-fsanitize=address
    STATUS "factorial: dynamically linked PIE, packed relative relocations, full RELRO, section GC"
  CONFIGURE -DPARENT_COMPILE_OPTIONS= -DPARENT_LINK_OPTIONS=
    STATUS "factorial: static PIE, packed relative relocations, full RELRO, section GC"
    WARNINGS 0
  CONFIGURE -DPARENT_LINK_LIBRARIES=-static
    STATUS "factorial: static executable, not position-independent, full RELRO, section GC"
  CONFIGURE -DPARENT_LINK_LIBRARIES=
    STATUS "factorial: static PIE, packed relative relocations, full RELRO, section GC"
    WARNINGS 0)

# The checks see the parent's directory-wide options, as the program does.
configure_case(parent_directory_options PARENT
  CONFIGURE -DPARENT_COMPILE_OPTIONS=-fsanitize=address -DPARENT_LINK_OPTIONS=-fsanitize=address
    STATUS "factorial: dynamically linked PIE, packed relative relocations, full RELRO, section GC"
    WARNING "factorial has no static PIE[,:] .* The settings hold -fsanitize=address: its runtime \
needs the loader"
  BUILD
  CTEST)

# A parent's link_libraries reach the checks as they reach the program; a shared library of its
# own, which no check can link, keeps the program dynamic, and says so.
configure_case(parent_link_libraries PARENT
  CONFIGURE -DPARENT_COMPILE_OPTIONS=-fsanitize=address -DPARENT_LINK_LIBRARIES=-fsanitize=address
    STATUS "factorial: dynamically linked PIE, packed relative relocations, full RELRO, section GC"
    WARNING "factorial has no static PIE[,:] .* The settings hold -fsanitize=address: its runtime \
needs the loader"
  BUILD
  CTEST)

configure_case(parent_link_static PARENT
  CONFIGURE -DPARENT_LINK_LIBRARIES=-static
    STATUS "factorial: static executable, not position-independent, full RELRO, section GC"
    WARNING "factorial has no static PIE, PIE, packed relative relocations, as the settings hold \
-static"
    WARNINGS 1
  BUILD
  CTEST)

configure_case(parent_shared_library PARENT
  CONFIGURE -DPARENT_SHARED_LIBRARY=ON
    STATUS "factorial: dynamically linked PIE, packed relative relocations, full RELRO, section GC"
    WARNING "factorial has no static PIE, as the settings hold link_libraries \"parent_shared\": \
a static executable cannot load a shared library"
    WARNINGS 1
  BUILD
  CTEST)

# What no check can see, the build does: a parent's link options on the target itself, where the
# parent builds it for a target of its own, excluded from all. The failed build leaves no program,
# and no check program, so that the next configure checks the link again.
configure_case(parent_target_options PARENT
  CONFIGURE "-DPARENT_FACTORIAL_LINK_OPTIONS=-Wl,-z,nopack-relative-relocs"
      -DPARENT_EXCLUDE_FROM_ALL=ON
    STATUS "factorial: static PIE, packed relative relocations, full RELRO, section GC"
  BUILD
    FAILS
    OUTPUT "factorial lacks a part of the link configure chose \\(static_pie, pie, packed_relocs, \
full_relro, gc_sections\\): no DT_RELR entry .* linked with the options \
\"[^\"]*-Wl,-z,nopack-relative-relocs\"\\. .* re-configure to check the link again, or \
configure with -DFACTORIAL_STATIC=OFF"
    MISSING factorial/factorial
    MISSING factorial/CMakeFiles/factorial-checks/link_whole.ran
  CONFIGURE
    EXISTS factorial/CMakeFiles/factorial-checks/link_whole.ran
  CONFIGURE -DFACTORIAL_STATIC=OFF
  BUILD
  CTEST)

configure_case(parent_target_gold PARENT REQUIRES ld.gold
  CONFIGURE -DPARENT_FACTORIAL_LINK_OPTIONS=-fuse-ld=gold
  BUILD
    FAILS
    OUTPUT "ld.gold: --no-dynamic-linker: unknown option"
    MISSING factorial/factorial)

# A parent's own GoogleTest is used as it is, and keeps its properties. (CI also builds and runs
# the tests there, which would double the time the table takes.)
configure_case(parent_googletest PARENT REQUIRES /usr/src/googletest/CMakeLists.txt
  CONFIGURE -DPARENT_GOOGLETEST=BEFORE -DBUILD_GMOCK=OFF -DFACTORIAL_TESTS=ON
    STATUS "factorial: tests with the GoogleTest this build already has \\(GTest::gtest\\)"
    STATUS "parent: gtest, COMPILE_WARNING_AS_ERROR as_error-NOTFOUND")

# A parent's GoogleTest is held to the tests' own language as any other: with -fno-exceptions the
# tests cannot be built.
configure_case(parent_googletest_no_exceptions PARENT REQUIRES /usr/src/googletest/CMakeLists.txt
  CONFIGURE -DPARENT_GOOGLETEST=BEFORE -DBUILD_GMOCK=OFF -DFACTORIAL_TESTS=ON
      -DCMAKE_CXX_FLAGS=-fno-exceptions
    ERROR "The tests cannot be built: they catch exceptions")

# The GoogleTest this project builds takes no name of the parent's: one the parent declares later
# is its own, with gmock_main.
configure_case(parent_googletest_later PARENT REQUIRES /usr/src/googletest/CMakeLists.txt
  CONFIGURE -DPARENT_GOOGLETEST=AFTER -DFACTORIAL_TESTS=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON
    STATUS "factorial: tests with GoogleTest built from /usr/src/googletest"
    STATUS "parent: gmock_main, COMPILE_WARNING_AS_ERROR as_error-NOTFOUND")
