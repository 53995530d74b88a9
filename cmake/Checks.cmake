# Configure-time checks. Each builds a small program with this build's compiler, flags and linker
# and runs it, through CMAKE_CROSSCOMPILING_EMULATOR when cross-compiling, because a toolchain can
# accept an option and still make a program that cannot start or lacks what the option promised.
# What the compiler, the linker and the program said goes to a file of each check's own, under
# CMakeFiles/factorial-checks/, which every message about a failed check names.
#
#   factorial_fast_link(<target> MODE <AUTO|ON|OFF>)  links <target> for the fastest start it has
#   factorial_find_gtest(<result-var> ...)            finds a GoogleTest the tests can use

# Runs the check <name>: builds <source> as the program is built for <config> (its flags, standard,
# IPO and sysroot), with the compile options after COMPILE, the link options after LINK, the
# libraries after LIBRARIES and the -D settings after FLAGS, and runs it. Sets, in the caller:
#   <name>_STATUS  RUNS when it built and exited with 0; BUILDS when it built but nothing here can
#                  run it (cross-compiling without an emulator); FAILED otherwise
#   <name>_SAID    what it wrote on its "link: " line, when it ran
#   <name>_WHY     what failed, as a phrase: "does not build", "builds, but exits with 1: ..."
#   <name>_LOG     the file holding what the compiler, the linker and the program said
# A run is cached with everything it was checked with (KEY adds what else it depends on), so a later
# configure with the same inputs skips it; anything less is checked again, in case its cause has
# gone (a library installed since).
function(factorial_check name source config)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "COMPILE;LINK;LIBRARIES;FLAGS;KEY")
  string(TOUPPER "${config}" cfg)
  # What the program's own build takes from the configuration; try_compile takes the standard
  # (policy CMP0067), the compile flags of CMAKE_TRY_COMPILE_CONFIGURATION and the sysroot itself.
  set(flags ${arg_FLAGS})
  foreach(variable IN ITEMS CMAKE_INTERPROCEDURAL_OPTIMIZATION
      CMAKE_INTERPROCEDURAL_OPTIMIZATION_${cfg})
    if(DEFINED ${variable})
      list(APPEND flags "-D${variable}=${${variable}}")
    endif()
  endforeach()
  file(MD5 "${source}" key)
  foreach(variable IN ITEMS CMAKE_CXX_COMPILER CMAKE_CXX_COMPILER_VERSION CMAKE_CXX_COMPILER_TARGET
      CMAKE_SYSROOT CMAKE_SYSROOT_COMPILE CMAKE_SYSROOT_LINK CMAKE_OSX_SYSROOT
      CMAKE_OSX_ARCHITECTURES CMAKE_OSX_DEPLOYMENT_TARGET CMAKE_CROSSCOMPILING_EMULATOR
      CMAKE_CXX_FLAGS CMAKE_CXX_FLAGS_${cfg} CMAKE_EXE_LINKER_FLAGS CMAKE_EXE_LINKER_FLAGS_${cfg}
      CMAKE_CXX_STANDARD CMAKE_CXX_STANDARD_REQUIRED CMAKE_CXX_EXTENSIONS)
    string(APPEND key "|${variable}=${${variable}}")
  endforeach()
  string(MD5 key "${key}|${flags}|${arg_COMPILE}|${arg_LINK}|${arg_LIBRARIES}|${arg_KEY}")
  set(cached "FACTORIAL_CHECK_${name}_${cfg}")
  if("${${cached}}" STREQUAL key)
    set(${name}_STATUS RUNS PARENT_SCOPE)
    set(${name}_SAID "${${cached}_SAID}" PARENT_SCOPE)
    return()
  endif()

  set(log "${PROJECT_BINARY_DIR}/CMakeFiles/factorial-checks/${name}.log")
  if(config)
    set(log "${PROJECT_BINARY_DIR}/CMakeFiles/factorial-checks/${name}-${config}.log")
  endif()
  # try_compile takes this configuration's compile flags but not its link flags.
  separate_arguments(config_link NATIVE_COMMAND "${CMAKE_EXE_LINKER_FLAGS_${cfg}}")
  set(CMAKE_TRY_COMPILE_CONFIGURATION "${config}")
  set(how CMAKE_FLAGS ${flags} COMPILE_DEFINITIONS ${arg_COMPILE}
    LINK_OPTIONS ${config_link} ${arg_LINK} LINK_LIBRARIES ${arg_LIBRARIES})
  set(dir "${PROJECT_BINARY_DIR}/CMakeFiles/factorial-checks/${name}")
  set(said "")
  set(ran "")
  set(exit_code "")
  # try_compile and try_run keep their results in the cache, under names of this project's own,
  # which are read and dropped at once.
  if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    try_compile(FACTORIAL_CHECK_BUILT "${dir}" "${source}" ${how} OUTPUT_VARIABLE build_output)
  else()
    try_run(FACTORIAL_CHECK_EXIT FACTORIAL_CHECK_BUILT "${dir}" "${source}" ${how}
      COMPILE_OUTPUT_VARIABLE build_output RUN_OUTPUT_VARIABLE ran)
    set(exit_code "${FACTORIAL_CHECK_EXIT}")
    unset(FACTORIAL_CHECK_EXIT CACHE)
  endif()
  set(built "${FACTORIAL_CHECK_BUILT}")
  unset(FACTORIAL_CHECK_BUILT CACHE)
  set(status FAILED)
  if(built AND CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(status BUILDS)
  elseif(built AND exit_code STREQUAL "0")
    set(status RUNS)
  endif()
  if(ran MATCHES "(^|\n)link: ([^\n]*)")
    set(said "${CMAKE_MATCH_2}")
  endif()

  string(STRIP "${ran}" ran)
  if(NOT built)
    set(why "does not build")
  elseif(status STREQUAL "FAILED")
    string(REGEX REPLACE "(^|\n)(479001600|link: [^\n]*)" "" complaint "${ran}")
    string(STRIP "${complaint}" complaint)
    string(REPLACE "\n" "; " complaint "${complaint}")
    set(why "builds, but exits with ${exit_code}")
    if(complaint)
      string(APPEND why ": ${complaint}")
    endif()
  endif()
  string(JOIN " " compile_text ${arg_COMPILE})
  string(JOIN " " link_text ${config_link} ${arg_LINK} ${arg_LIBRARIES})
  string(JOIN " " flags_text ${flags})
  file(WRITE "${log}" "The check ${name} for the configuration \"${config}\": ${status}\n\
${source}, compiled with \"${compile_text}\", linked with \"${link_text}\", set up with \
\"${flags_text}\"\n\n--- The compiler and the linker said:\n${build_output}\n\n\
--- The program exited with \"${exit_code}\" and said:\n${ran}\n")
  if(status STREQUAL "RUNS")
    set(${cached} "${key}" CACHE INTERNAL "Inputs of a check that ran")
    set(${cached}_SAID "${said}" CACHE INTERNAL "What a check that ran said of itself")
  endif()
  set(${name}_STATUS ${status} PARENT_SCOPE)
  set(${name}_SAID "${said}" PARENT_SCOPE)
  set(${name}_WHY "${why}" PARENT_SCOPE)
  set(${name}_LOG "${log}" PARENT_SCOPE)
endfunction()

# Declares a part of the fast link, with its fields as variables part_<name>_<FIELD> in the
# caller:
#   TITLE   what configure calls it ("static PIE")
#   OPTIONS the link options that add it, to the check program and the target alike
#   FLAGS   -D settings that add it to the check program (the target gets it from the caller)
#   MARK    the definition that makes the check program look for it in itself; none where the
#           program bears no mark of it
#   REPLACES_ORDINARY  whether it stands in for the ordinary link's options
#   WITHOUT what the program is without it ("it is larger")
#   CAUSES  what is known to keep it from working, if anything
function(factorial_part name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "REPLACES_ORDINARY" "TITLE;MARK;WITHOUT;CAUSES"
    "OPTIONS;FLAGS")
  foreach(field IN ITEMS TITLE OPTIONS FLAGS MARK REPLACES_ORDINARY WITHOUT CAUSES)
    set(part_${name}_${field} "${arg_${field}}" PARENT_SCOPE)
  endforeach()
endfunction()

# Links <target> for the fastest and most self-contained start its platform has, as MODE asks:
# AUTO (where it works, with a warning for each part it goes without), ON (configure fails unless
# the whole fast link works) or OFF (the platform's ordinary executable, with no check):
# - ELF (Linux and the like): a static PIE, which has no loader to run and keeps address
#   randomisation, with packed relative relocations and section garbage collection; without it, an
#   ordinary PIE.
# - Windows: the static runtimes, so the program starts with no DLL but the system's: -static
#   with MinGW-w64, the static CRT with MSVC.
# - Elsewhere (macOS has no static executables): the platform's ordinary executable, and no
#   warning, for there is nothing faster to fall back from.
# A part counts only if the check program, built with it and with linker warnings fatal, starts and
# finds the part in itself. For each configuration the whole link is checked at once; only when
# that fails is the ordinary link checked (a failure there is no fast-link part's fault, and stops
# configure), then each part in turn, on top of those that passed. The chosen parts are left in
# <target>'s property FACTORIAL_LINK_PARTS_<CONFIG>, and one STATUS line per configuration says
# what the program will be.
function(factorial_fast_link target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "MODE" "")
  string(TOUPPER "${arg_MODE}" mode)
  # Whether to check, and whether a part that fails is an error (ON: every one is reported, then
  # configure stops before generating) or a warning (AUTO: the program goes without it).
  set(check ON)
  set(required OFF)
  if(mode MATCHES "^(ON|YES|Y|TRUE|1)$")
    set(required ON)
  elseif(mode MATCHES "^(OFF|NO|N|FALSE|0)$")
    set(check OFF)
  elseif(NOT mode STREQUAL "AUTO")
    message(FATAL_ERROR "FACTORIAL_STATIC is \"${arg_MODE}\"; use AUTO, ON or OFF.")
  endif()

  set(parts "")  # in the order they are added
  set(ordinary "")
  set(fatal_warnings LINKER:--fatal-warnings)
  if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF" AND NOT MSVC)
    # A PIE however it is linked, for address randomisation.
    target_compile_options(${target} PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
    set(ordinary -pie)
    factorial_part(static_pie TITLE "static PIE" OPTIONS -static-pie REPLACES_ORDINARY
      MARK FACTORIAL_CHECK_STATIC_PIE WITHOUT "it needs the loader, which makes its start \
several times slower" CAUSES "AddressSanitizer, ThreadSanitizer and gold are known causes.")
    factorial_part(packed_relocs TITLE "packed relative relocations"
      OPTIONS LINKER:-z,pack-relative-relocs MARK FACTORIAL_CHECK_PACKED_RELOCS
      WITHOUT "its start is slower" CAUSES "gold, GNU ld before 2.38, lld before 15 and GNU ld \
2.40 on arm64 do not apply -z pack-relative-relocs; glibc before 2.36 cannot apply them at start.")
    factorial_part(gc_sections TITLE "section GC" OPTIONS LINKER:--gc-sections
      WITHOUT "it is larger")
    set(parts static_pie packed_relocs gc_sections)
  elseif(MSVC)
    set(fatal_warnings LINKER:/WX)
    factorial_part(static_runtime TITLE "static runtimes" MARK FACTORIAL_CHECK_STATIC_RUNTIME
      FLAGS "-DCMAKE_MSVC_RUNTIME_LIBRARY=MultiThreaded$<$<CONFIG:Debug>:Debug>"
      WITHOUT "it needs the Visual C++ runtime DLLs installed to start")
    set(parts static_runtime)
  elseif(WIN32)
    factorial_part(static_runtime TITLE "static runtimes" OPTIONS -static
      MARK FACTORIAL_CHECK_STATIC_RUNTIME WITHOUT "it needs the toolchain's DLLs (libstdc++, \
libgcc, libwinpthread) on its path to start")
    set(parts static_runtime)
  else()
    if(required)
      message(FATAL_ERROR "FACTORIAL_STATIC is ${arg_MODE}, but ${CMAKE_SYSTEM_NAME} has no \
static link: -DFACTORIAL_STATIC=AUTO builds its ordinary executable.")
    endif()
    set(check OFF)
  endif()
  if(check AND CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(why "when cross-compiling without CMAKE_CROSSCOMPILING_EMULATOR, no check can run the \
program to show that a fast link works")
    if(required)
      message(FATAL_ERROR "FACTORIAL_STATIC is ${arg_MODE}, but ${why}. \
-DFACTORIAL_STATIC=AUTO builds the ordinary executable.")
    endif()
    message(WARNING "factorial has no fast link: ${why}.")
    set(check OFF)
  endif()

  get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  # One pass per configuration. A build with no build type has one, named "", which foreach would
  # skip as an empty list: "-" stands for it.
  set(configs "${CMAKE_BUILD_TYPE}")
  if(multi_config)
    set(configs ${CMAKE_CONFIGURATION_TYPES})
  elseif(configs STREQUAL "")
    set(configs -)
  endif()
  set(check_source "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/link_check.cpp")
  foreach(config IN LISTS configs)
    if(config STREQUAL "-")
      set(config "")
    endif()
    set(label factorial)
    if(multi_config)
      set(label "factorial (${config})")
    endif()
    set(chosen "")
    set(chosen_options ${ordinary})
    set(failed OFF)
    set(said "the platform's ordinary executable, unchecked")
    if(check)
      # Each attempt is the ordinary link with the parts in `try`.
      foreach(attempt IN ITEMS whole ordinary ${parts})
        if(attempt STREQUAL "whole")
          set(try ${parts})
        elseif(attempt STREQUAL "ordinary")
          set(try "")
        else()
          set(try ${chosen} ${attempt})
        endif()
        set(options "")
        set(flags "")
        set(compile ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
        set(replaced OFF)
        foreach(part IN LISTS try)
          list(APPEND options ${part_${part}_OPTIONS})
          list(APPEND flags ${part_${part}_FLAGS})
          if(part_${part}_MARK)
            list(APPEND compile -D${part_${part}_MARK})
          endif()
          if(part_${part}_REPLACES_ORDINARY)
            set(replaced ON)
          endif()
        endforeach()
        if(NOT replaced)
          list(PREPEND options ${ordinary})
        endif()
        factorial_check(link_${attempt} "${check_source}" "${config}" COMPILE ${compile}
          LINK ${fatal_warnings} ${options} FLAGS ${flags})
        if(link_${attempt}_STATUS STREQUAL "RUNS")
          set(chosen ${try})
          set(chosen_options ${options})
          set(said "${link_${attempt}_SAID}")
          if(attempt STREQUAL "whole")
            break()
          endif()
        elseif(attempt STREQUAL "ordinary")
          message(FATAL_ERROR "A C++ program that writes to std::cout, compiled and linked as \
factorial is with this compiler (${CMAKE_CXX_COMPILER}) and these flags (\"${CMAKE_CXX_FLAGS}\", \
linked with \"${CMAKE_EXE_LINKER_FLAGS}\"), ${link_${attempt}_WHY}. What the compiler, the \
linker and the program said is in ${link_${attempt}_LOG}")
        elseif(NOT attempt STREQUAL "whole")
          string(JOIN " " added ${part_${attempt}_OPTIONS} ${part_${attempt}_FLAGS})
          set(why "linked with ${added}, the check program ${link_${attempt}_WHY}. \
${part_${attempt}_CAUSES} What the compiler, the linker and the program said is in \
${link_${attempt}_LOG}")
          if(required)
            message(SEND_ERROR "FACTORIAL_STATIC is ${arg_MODE}, but ${label} cannot have its \
${part_${attempt}_TITLE}: ${why}. -DFACTORIAL_STATIC=AUTO builds without it.")
            set(failed ON)
          else()
            message(WARNING "${label} has no ${part_${attempt}_TITLE}, so \
${part_${attempt}_WITHOUT}: ${why}.")
          endif()
        endif()
      endforeach()
    endif()

    # What the program is, as the check program found itself, and the parts it bears no mark of.
    foreach(part IN LISTS chosen)
      if(NOT part_${part}_MARK)
        string(APPEND said ", ${part_${part}_TITLE}")
      endif()
    endforeach()
    string(TOUPPER "${config}" cfg)
    set_property(TARGET ${target} PROPERTY FACTORIAL_LINK_PARTS_${cfg} ${chosen})
    if(multi_config)
      target_link_options(${target} PRIVATE "$<$<CONFIG:${config}>:${chosen_options}>")
    else()
      target_link_options(${target} PRIVATE ${chosen_options})
    endif()
    if(NOT failed)
      message(STATUS "${label}: ${said}")
    endif()
  endforeach()
  if(MSVC)
    set_property(TARGET ${target} PROPERTY MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:\
Debug>$<$<NOT:$<IN_LIST:static_runtime,$<TARGET_PROPERTY:${target},FACTORIAL_LINK_PARTS_\
$<UPPER_CASE:$<CONFIG>>>>>:DLL>")
  endif()
endfunction()

# Finds a GoogleTest for the tests, from the first of these that serves, and sets <target-var> to
# the target to link them with:
# 1. SOURCE, when given: GoogleTest built from that source tree as part of this build.
# 2. An installed GoogleTest (find_package; GTest_DIR points at one), if a small GoogleTest
#    program builds and runs against it with this compiler, its flags and its standard library,
#    linked with the options after LINK (one built for libstdc++ does not link with libc++, say).
# 3. Debian's GoogleTest source, /usr/src/googletest (package googletest), built as in 1.
# A GoogleTest built here gets none of this project's warnings, and no warnings as errors or
# clang-tidy: it is not this project's code. Sets <result-var> to RUNS where the tests can be built
# and run, BUILDS where they can only be built (cross-compiling without an emulator) and NONE where
# there is no GoogleTest for them, and <about-var> to where it came from or why there is none.
function(factorial_find_gtest result_var target_var about_var)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "SOURCE" "LINK")
  set(runs RUNS)
  if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(runs BUILDS)
  endif()
  set(source "${arg_SOURCE}")
  set(installed "no GoogleTest for this toolchain was found")
  set(instead "")
  if(NOT source)
    find_package(GTest QUIET)
    if(GTest_FOUND)
      set(config "${CMAKE_BUILD_TYPE}")
      if(NOT config)
        list(GET CMAKE_CONFIGURATION_TYPES 0 config)
      endif()
      set(where "${GTest_DIR}${GTEST_LIBRARY}")
      factorial_check(gtest "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/gtest_check.cpp" "${config}"
        LINK ${arg_LINK} LIBRARIES GTest::gtest_main KEY "${where}")
      if(NOT gtest_STATUS STREQUAL "FAILED")
        set(${result_var} ${gtest_STATUS} PARENT_SCOPE)
        set(${target_var} GTest::gtest PARENT_SCOPE)
        set(${about_var} "GoogleTest from ${where}" PARENT_SCOPE)
        return()
      endif()
      set(installed "the GoogleTest at ${where} does not serve: a program using it \
${gtest_WHY} with this compiler, its flags and its standard library (what the compiler, the \
linker and the program said is in ${gtest_LOG})")
      set(instead ", as ${installed}")
    endif()
    if(EXISTS /usr/src/googletest/CMakeLists.txt)
      set(source /usr/src/googletest)
    endif()
  endif()
  if(NOT source)
    # Debian's libgtest-dev serves only the native compilers with libstdc++.
    set(packages "Debian's googletest (GoogleTest's source, then built here with the tests)")
    if(NOT CMAKE_CROSSCOMPILING AND NOT instead)
      set(packages "Debian's libgtest-dev, or its googletest (GoogleTest's source, then built \
here with the tests)")
    endif()
    set(${result_var} NONE PARENT_SCOPE)
    set(${about_var} "${installed}. Install ${packages}, or set FACTORIAL_GOOGLETEST_SOURCE to \
a GoogleTest source tree, or GTest_DIR to a GoogleTest built for this toolchain." PARENT_SCOPE)
    return()
  endif()
  if(NOT EXISTS "${source}/CMakeLists.txt")
    message(FATAL_ERROR "FACTORIAL_GOOGLETEST_SOURCE is \"${source}\", which holds no \
CMakeLists.txt: point it at a GoogleTest source tree.")
  endif()

  include(FetchContent)
  FetchContent_Declare(googletest SOURCE_DIR "${source}")
  set(CMAKE_POLICY_DEFAULT_CMP0077 NEW)  # the settings below stand against GoogleTest's option()
  set(BUILD_GMOCK OFF)
  set(INSTALL_GTEST OFF)
  set(gtest_force_shared_crt ON)  # MSVC: the runtime DLL, as the tests have
  FetchContent_MakeAvailable(googletest)
  foreach(library IN ITEMS gtest gtest_main)
    if(TARGET ${library})
      set_target_properties(${library} PROPERTIES COMPILE_WARNING_AS_ERROR OFF CXX_CLANG_TIDY "")
    endif()
  endforeach()
  # By the name of GoogleTest's own target: an installed GoogleTest that does not serve has taken
  # GTest::gtest in this directory.
  set(${result_var} ${runs} PARENT_SCOPE)
  set(${target_var} gtest PARENT_SCOPE)
  set(${about_var} "GoogleTest built from ${source}${instead}" PARENT_SCOPE)
endfunction()
