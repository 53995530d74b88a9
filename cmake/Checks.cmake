# Decides how a program is linked and whether its tests can be built, by building small programs
# with this build's compiler, flags and settings and running them (through
# CMAKE_CROSSCOMPILING_EMULATOR when cross-compiling): a toolchain can accept an option and still
# make a program that cannot start, or that lacks what the option promised. What the compiler, the
# linker and each program said goes to a file of each check's own,
# CMakeFiles/factorial-checks/<check>-<config>.log, which every message about a failed check names.
#
# Sets factorial_msvc_abi to whether the compiler targets the MSVC ABI, and
# factorial_warnings_not_errors to the compile option that keeps the warnings the user's flags
# make errors (-Werror in CMAKE_CXX_FLAGS) from failing code that is not the program: the checks,
# the tests and GoogleTest. COMPILE_WARNING_AS_ERROR still applies, as CMake puts its option last.
#
# factorial_mode(<var> <option>)
#   Sets <var> to AUTO, ON or OFF, as the cache option <option> says (any of CMake's true or false
#   constants stands for ON or OFF); any other value stops configure.
#
# factorial_configurations(<var>)
#   Sets <var> to the build's configurations: CMAKE_CONFIGURATION_TYPES with a multi-config
#   generator, CMAKE_BUILD_TYPE otherwise. A build with no build type has one configuration, whose
#   name is empty; as a list cannot hold one empty name, it is listed as "-".
#
# factorial_configuration(<var> <entry>)
#   Sets <var> to the name of the configuration that <entry> of factorial_configurations lists:
#   the entry itself, or the empty name for "-".
#
# factorial_compile_flags(<var>)
#   Sets <var> to the compile flags of every configuration of the build: CMAKE_CXX_FLAGS and each
#   CMAKE_CXX_FLAGS_<CONFIG>, joined with spaces.
#
# factorial_fast_link(<target> OPTION <option> PRINTS <line>)
#   Links <target> for the fastest, most self-contained start its platform has, as the cache
#   option <option> asks: AUTO (where it works, with a warning for each part it goes without), ON
#   (configure stops unless the whole fast link works) or OFF (the platform's ordinary executable,
#   unchecked). The fast link is, on ELF platforms, a static PIE, which has no loader to run and
#   keeps address randomisation, with packed relative relocations and section garbage collection
#   (without it, an ordinary PIE); on Windows, the static runtimes, so that the program starts with
#   no DLL but the system's; elsewhere (macOS has no static executables) there is none, and no
#   warning. A part counts only if the check program, linked with it and with linker warnings
#   fatal, starts and finds the part in itself. For each configuration the search checks the whole
#   fast link; where that fails, each part in turn, on top of those that passed; and, where none
#   passed, the ordinary link, whose failure is no part's fault and stops configure. The chosen
#   parts are left in <target>'s property FACTORIAL_LINK_PARTS_<CONFIG>, and
#   one STATUS line per configuration says what the program will be, as the check program found
#   itself. Each build of <target> then checks that its file has those parts that a file shows
#   (section GC leaves no mark), as <target>_inspect reads them with the tests' reader of
#   executables, and, where the build can run it, that it prints <line> and exits with 0. Where it
#   does not, the build fails, the program is removed, and so are the checks' programs, so that
#   a re-configure checks the link again: settings that configure did not see (a parent's
#   target_link_options, say) can still reach the link.
#
# factorial_find_gtest(<result-var> <target-var> <about-var> SOURCE_OPTION <option>
#                      [LINK <option>...] [RUNTIME <runtime-var>])
#   Finds a GoogleTest for the tests, once it has shown that the tests' own code builds with these
#   flags (they catch exceptions, which -fno-exceptions forbids), and sets <target-var> to the
#   target to link them with. The first of these that serves:
#   1. GoogleTest targets this build already has (a parent project's): GTest::gtest and
#      GTest::gtest_main, or gtest and gtest_main, as they are.
#   2. The GoogleTest source tree that the cache option <option> names, when it names one, built
#      here as the target factorial_gtest.
#   3. An installed GoogleTest (find_package; GTest_DIR points at one), if a small GoogleTest
#      program builds and runs against it in every configuration, with this compiler, its flags and
#      its standard library, linked with the options after LINK, and, with the MSVC ABI, the DLL
#      or the static runtime library, whichever GoogleTest was built with; its DLLs, if it is a DLL
#      build, beside it. <runtime-var> is then set to that runtime, for MSVC_RUNTIME_LIBRARY, and
#      is empty otherwise.
#   4. Debian's GoogleTest source, /usr/src/googletest (package googletest), built as in 2.
#   Sets <result-var> to RUNS where the tests can be built and run, BUILDS where they can only be
#   built (cross-compiling without an emulator) and NONE where they cannot be built, and
#   <about-var> to where GoogleTest came from or why there is none.

# Whether the compiler targets the MSVC ABI: MSVC, clang-cl, and clang with GNU-style options
# targeting MSVC, for which MSVC is false.
set(factorial_msvc_abi OFF)
if(MSVC OR CMAKE_CXX_SIMULATE_ID STREQUAL "MSVC")
  set(factorial_msvc_abi ON)
endif()
set(factorial_warnings_not_errors -Wno-error)
if(MSVC)
  set(factorial_warnings_not_errors /WX-)
endif()

function(factorial_mode var option)
  string(TOUPPER "${${option}}" value)
  if(value MATCHES "^(ON|YES|Y|TRUE|1)$")
    set(value ON)
  elseif(value MATCHES "^(OFF|NO|N|FALSE|0)$")
    set(value OFF)
  elseif(NOT value STREQUAL "AUTO")
    message(FATAL_ERROR "${option} is \"${${option}}\"; use AUTO, ON or OFF.")
  endif()
  set(${var} ${value} PARENT_SCOPE)
endfunction()

function(factorial_configuration var entry)
  string(REGEX REPLACE "^-$" "" name "${entry}")
  set(${var} "${name}" PARENT_SCOPE)
endfunction()

function(factorial_compile_flags var)
  set(flags "${CMAKE_CXX_FLAGS}")
  factorial_configurations(configs)
  foreach(entry IN LISTS configs)
    factorial_configuration(config "${entry}")
    string(TOUPPER "${config}" cfg)
    string(APPEND flags " ${CMAKE_CXX_FLAGS_${cfg}}")
  endforeach()
  set(${var} "${flags}" PARENT_SCOPE)
endfunction()

# _factorial_in_configs(<var> <config>...)
# Sets <var> to a condition, for a generator expression, that holds in the given configurations:
# $<CONFIG:...> with a multi-config generator, and 1 otherwise, as the build then has only one.
function(_factorial_in_configs var)
  get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  set(when 1)
  if(multi_config)
    string(JOIN "," names ${ARGN})
    set(when "$<CONFIG:${names}>")
  endif()
  set(${var} "${when}" PARENT_SCOPE)
endfunction()

function(factorial_configurations var)
  get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  if(multi_config)
    set(${var} ${CMAKE_CONFIGURATION_TYPES} PARENT_SCOPE)
  elseif(CMAKE_BUILD_TYPE STREQUAL "")
    set(${var} - PARENT_SCOPE)
  else()
    set(${var} "${CMAKE_BUILD_TYPE}" PARENT_SCOPE)
  endif()
endfunction()

# --- The checks ---------------------------------------------------------------------------------

# _factorial_check(<name> <config> SOURCES <file>... [COMPILE <option>...] [LINK <option>...]
#                  [LIBRARIES <library>...] [FLAGS <-D setting>...] [DLLS <file>...]
#                  [JUDGE] [ARGS <arg>...] [KEY <text>...] [LIBRARY])
# Builds the SOURCES as the program is built for <config> (its flags, standard, IPO, sysroot,
# linker, and the current directory's compile options, definitions and link options), with the
# options after COMPILE and LINK, the libraries after LIBRARIES and the -D settings after FLAGS,
# and runs it with ARGS, the DLLS it needs copied beside it first. A JUDGE (link_check.cpp) is
# given its own file first, and has run only if it said what its link is. A LIBRARY is built as
# a static library, for other checks to link, and not run. The user's warnings are not errors
# here (factorial_warnings_not_errors). A run writes no coverage or profile data into the build.
# Sets, in the caller:
#   <name>_STATUS  RUNS when it built and exited with 0; BUILDS when it built but nothing here can
#                  run it (cross-compiling without an emulator); BUILT when it is a LIBRARY that
#                  built; FAILED otherwise
#   <name>_SAID    what it wrote on its "link: " line, when it ran
#   <name>_WHY     what failed, as a phrase: "does not build", "builds, but exits with 1: ..."
#   <name>_LOG     the file holding what the compiler, the linker and the program said
#   <name>_FILE    the program (or library) it built
#   <name>_KEY     its inputs, for the KEY of a check that links its library
# A run (or a library built) is cached with everything it was checked with (KEY adds what else it
# depends on), while its file and its stamp <name>[-<config>].ran are kept (a build that finds a
# program unlike what configure chose removes the stamps), so that a later configure with the
# same inputs skips it; anything less is checked again, in case its cause has gone (a library
# installed since).
function(_factorial_check name config)
  cmake_parse_arguments(PARSE_ARGV 2 arg "JUDGE;LIBRARY" ""
    "SOURCES;COMPILE;LINK;LIBRARIES;FLAGS;DLLS;ARGS;KEY")
  string(TOUPPER "${config}" cfg)
  set(dir "${PROJECT_BINARY_DIR}/CMakeFiles/factorial-checks")
  set(stem "${dir}/${name}")
  if(NOT config STREQUAL "")
    string(APPEND stem "-${config}")
  endif()
  set(log "${stem}.log")
  set(ran_stamp "${stem}.ran")
  set(file "${stem}${CMAKE_EXECUTABLE_SUFFIX}")
  set(type EXECUTABLE)
  set(done RUNS)  # the status of a check that is cached
  if(arg_LIBRARY)
    set(file "${stem}${CMAKE_STATIC_LIBRARY_SUFFIX}")
    set(type STATIC_LIBRARY)
    set(done BUILT)
  endif()
  set(${name}_FILE "${file}" PARENT_SCOPE)
  if(arg_JUDGE)
    set(arg_ARGS "${file}" ${arg_ARGS})
  endif()
  list(APPEND arg_COMPILE ${factorial_warnings_not_errors})

  # What the program's own build takes from the configuration that try_compile does not: IPO, the
  # configuration's link flags, and (multi-config) the configuration itself, which may be one of
  # the user's own. try_compile takes the standard (policy CMP0067), this configuration's compile
  # flags (CMP0066), the sysroot and the linker type itself.
  # A runtime library asked for is set where try_compile takes it from, this scope, as it passes
  # the caller's CMAKE_MSVC_RUNTIME_LIBRARY to the check over any -D of it.
  set(flags ${arg_FLAGS})
  list(FILTER flags EXCLUDE REGEX "^-DCMAKE_MSVC_RUNTIME_LIBRARY=")
  foreach(flag IN LISTS arg_FLAGS)
    if(flag MATCHES "^-DCMAKE_MSVC_RUNTIME_LIBRARY=(.*)$")
      set(CMAKE_MSVC_RUNTIME_LIBRARY "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  foreach(variable IN ITEMS CMAKE_INTERPROCEDURAL_OPTIMIZATION
      CMAKE_INTERPROCEDURAL_OPTIMIZATION_${cfg})
    if(DEFINED ${variable})
      list(APPEND flags "-D${variable}=${${variable}}")
    endif()
  endforeach()
  get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  if(multi_config)
    list(APPEND flags "-DCMAKE_CONFIGURATION_TYPES=${config}")
  endif()
  if(NOT CMAKE_CXX_STANDARD_LIBRARIES STREQUAL "")
    list(APPEND flags "-DCMAKE_CXX_STANDARD_LIBRARIES=${CMAKE_CXX_STANDARD_LIBRARIES}")
  endif()
  # (A static library has no link; try_compile would take these as its archiver's options.)
  set(config_link "")
  if(NOT arg_LIBRARY)
    separate_arguments(config_link NATIVE_COMMAND "${CMAKE_EXE_LINKER_FLAGS_${cfg}}")
  endif()
  # The directory's own settings, which a parent's add_compile_options and add_link_options make,
  # reach the check through a target of their own, and the check's own options through another
  # after it, so that they come in the order the program has them (the directory's first), and
  # their generator expressions are evaluated in the check's build as in the program's.
  set(settings "")
  foreach(holder IN ITEMS _factorial_directory_settings _factorial_check_options)
    if(NOT TARGET ${holder})
      add_library(${holder} INTERFACE IMPORTED)
    endif()
  endforeach()
  foreach(property IN ITEMS COMPILE_OPTIONS COMPILE_DEFINITIONS LINK_OPTIONS LINK_LIBRARIES)
    _factorial_directory_property(value ${property})
    set_property(TARGET _factorial_directory_settings PROPERTY INTERFACE_${property} "${value}")
    string(APPEND settings "|${property}=${value}")
  endforeach()
  set_target_properties(_factorial_check_options PROPERTIES
    INTERFACE_COMPILE_OPTIONS "${arg_COMPILE}" INTERFACE_LINK_OPTIONS "${arg_LINK}")

  set(key "")
  foreach(source IN LISTS arg_SOURCES ITEMS "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/executable.hpp"
      "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/link_parts.hpp"
      "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/system_dll.hpp")
    file(MD5 "${source}" hash)
    string(APPEND key "${hash}|")
  endforeach()
  foreach(variable IN ITEMS CMAKE_GENERATOR CMAKE_GENERATOR_PLATFORM CMAKE_GENERATOR_TOOLSET
      CMAKE_TOOLCHAIN_FILE CMAKE_CXX_COMPILER CMAKE_CXX_COMPILER_VERSION CMAKE_CXX_COMPILER_TARGET
      CMAKE_SYSROOT CMAKE_SYSROOT_COMPILE CMAKE_SYSROOT_LINK CMAKE_OSX_SYSROOT
      CMAKE_OSX_ARCHITECTURES CMAKE_OSX_DEPLOYMENT_TARGET CMAKE_CROSSCOMPILING_EMULATOR
      CMAKE_CXX_FLAGS CMAKE_CXX_FLAGS_${cfg} CMAKE_EXE_LINKER_FLAGS CMAKE_EXE_LINKER_FLAGS_${cfg}
      CMAKE_CXX_STANDARD_LIBRARIES CMAKE_LINKER_TYPE CMAKE_CXX_STANDARD CMAKE_CXX_STANDARD_REQUIRED
      CMAKE_CXX_EXTENSIONS CMAKE_MSVC_RUNTIME_LIBRARY ${CMAKE_TRY_COMPILE_PLATFORM_VARIABLES})
    string(APPEND key "|${variable}=${${variable}}")
  endforeach()
  string(MD5 key "${key}${settings}|${flags}|${arg_COMPILE}|${arg_LINK}|${arg_LIBRARIES}|\
${arg_DLLS}|${arg_ARGS}|${arg_KEY}|${type}")
  set(${name}_KEY "${key}" PARENT_SCOPE)
  set(cached "FACTORIAL_CHECK_${name}_${cfg}")
  if("${${cached}}" STREQUAL key AND EXISTS "${file}" AND EXISTS "${ran_stamp}")
    set(${name}_STATUS ${done} PARENT_SCOPE)
    set(${name}_SAID "${${cached}_SAID}" PARENT_SCOPE)
    return()
  endif()

  file(REMOVE "${file}" "${ran_stamp}")
  set(CMAKE_TRY_COMPILE_CONFIGURATION "${config}")
  set(CMAKE_TRY_COMPILE_TARGET_TYPE ${type})
  # try_compile keeps its result in the cache, under a name of this project's own, which is read
  # and dropped at once.
  # Make builds a check's sources one at a time unless told otherwise (Ninja needs no telling).
  set(makeflags "$ENV{MAKEFLAGS}")
  if(NOT DEFINED ENV{MAKEFLAGS} AND CMAKE_GENERATOR MATCHES "Makefiles")
    set(ENV{MAKEFLAGS} -j)
  endif()
  try_compile(FACTORIAL_CHECK_BUILT "${dir}/build" SOURCES ${arg_SOURCES}
    CMAKE_FLAGS ${flags} LINK_OPTIONS ${config_link}
    LINK_LIBRARIES _factorial_directory_settings _factorial_check_options ${arg_LIBRARIES}
    OUTPUT_VARIABLE build_output COPY_FILE "${file}")
  set(ENV{MAKEFLAGS} "${makeflags}")
  set(built "${FACTORIAL_CHECK_BUILT}")
  unset(FACTORIAL_CHECK_BUILT CACHE)

  set(status FAILED)
  set(ran "")
  set(exit_code "")
  set(command "")
  if(built AND arg_LIBRARY)
    set(status BUILT)
  elseif(built AND CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(status BUILDS)
  elseif(built)
    if(CMAKE_CROSSCOMPILING)
      set(command ${CMAKE_CROSSCOMPILING_EMULATOR})
    endif()
    list(APPEND command "${file}" ${arg_ARGS})
    if(arg_DLLS)
      file(COPY ${arg_DLLS} DESTINATION "${dir}")
    endif()
    # Long enough for an emulator's first start (Wine's takes seconds); a check that never ends
    # must not hold configure.
    _factorial_run_quietly(profile "${dir}/profile")
    execute_process(COMMAND ${profile} ${command} WORKING_DIRECTORY "${dir}" TIMEOUT 120
      RESULT_VARIABLE exit_code OUTPUT_VARIABLE ran ERROR_VARIABLE ran)
    file(REMOVE_RECURSE "${dir}/profile")
  endif()
  set(said "")
  if(ran MATCHES "(^|\n)link: ([^\n]*)")
    set(said "${CMAKE_MATCH_2}")
  endif()
  if(exit_code STREQUAL "0" AND (said OR NOT arg_JUDGE))
    set(status RUNS)
  endif()
  string(STRIP "${ran}" ran)
  string(JOIN " " command_text ${command})
  set(why "")
  if(NOT built)
    set(why "does not build")
    # The first line that says why, as the compiler or the linker says it (not the driver's
    # summary of it), or else the first warning, as the check makes the linker's fatal.
    foreach(words IN ITEMS "error:|cannot find|can not be used|undefined reference|unknown option|\
unrecognized option" "warning:")
      string(REGEX MATCHALL "[^\n]*(${words})[^\n]*" lines "${build_output}")
      list(FILTER lines EXCLUDE REGEX "collect2: error|linker command failed")
      if(lines)
        list(GET lines 0 first)
        string(STRIP "${first}" first)
        string(APPEND why " (${first})")
        break()
      endif()
    endforeach()
  elseif(status STREQUAL "FAILED")
    string(REGEX REPLACE "(^|\n)(479001600|link: [^\n]*)" "" complaint "${ran}")
    string(STRIP "${complaint}" complaint)
    string(REPLACE "\n" "; " complaint "${complaint}")
    if(exit_code STREQUAL "0")
      set(why "builds and exits with 0, but does not say what its link is (does \
\"${command_text}\" run it?)")
    elseif(exit_code MATCHES "^[0-9]+$")
      set(why "builds, but exits with ${exit_code}")
    else()
      set(why "builds, but does not end well (${exit_code})")
    endif()
    if(complaint)
      string(APPEND why ": ${complaint}")
    endif()
  endif()

  string(JOIN " " compile_text ${arg_COMPILE})
  string(JOIN " " link_text ${config_link} ${arg_LINK} ${arg_LIBRARIES})
  string(JOIN " " flags_text ${flags})
  if(CMAKE_MSVC_RUNTIME_LIBRARY)
    string(APPEND flags_text " CMAKE_MSVC_RUNTIME_LIBRARY=${CMAKE_MSVC_RUNTIME_LIBRARY}")
  endif()
  file(WRITE "${log}" "The check ${name} for the configuration \"${config}\": ${status}\n\
${arg_SOURCES}, compiled with \"${compile_text}\", linked with \"${link_text}\", set up with \
\"${flags_text}\"${settings}\n\n--- The compiler and the linker said:\n${build_output}\n\n\
--- ${command_text} exited with \"${exit_code}\" and said:\n${ran}\n")
  if(status STREQUAL done)
    file(WRITE "${ran_stamp}" "")
    set(${cached} "${key}" CACHE INTERNAL "Inputs of a check that ran")
    set(${cached}_SAID "${said}" CACHE INTERNAL "What a check that ran said of itself")
  endif()
  set(${name}_STATUS ${status} PARENT_SCOPE)
  set(${name}_SAID "${said}" PARENT_SCOPE)
  set(${name}_WHY "${why}" PARENT_SCOPE)
  set(${name}_LOG "${log}" PARENT_SCOPE)
endfunction()

# _factorial_run_quietly(<var> <dir>)
# Sets <var> to a command prefix under which a program built with --coverage or
# -fprofile-generate (GCC's or Clang's) writes its data into <dir>, for the caller to remove, and
# not beside the build's objects: only the tests' runs are the user's to measure.
function(_factorial_run_quietly var dir)
  set(${var} "${CMAKE_COMMAND}" -E env "GCOV_PREFIX=${dir}" "LLVM_PROFILE_FILE=${dir}/%p.profraw"
    PARENT_SCOPE)
endfunction()

# _factorial_imported_dlls(<var> <target>...)
# Sets <var> to the DLLs of the given imported targets and of the imported targets they link, in
# every configuration they were installed for: a program linked with them finds them beside it.
function(_factorial_imported_dlls var)
  set(dlls "")
  set(targets ${ARGN})
  while(targets)
    list(POP_FRONT targets target)
    if(NOT TARGET ${target} OR NOT WIN32)
      continue()
    endif()
    get_target_property(imported ${target} IMPORTED)
    if(NOT imported)
      continue()
    endif()
    get_target_property(configurations ${target} IMPORTED_CONFIGURATIONS)
    foreach(suffix IN ITEMS "" ${configurations})
      if(suffix)
        set(suffix _${suffix})
      endif()
      get_target_property(location ${target} IMPORTED_LOCATION${suffix})
      if(location MATCHES "[.][Dd][Ll][Ll]$")
        list(APPEND dlls "${location}")
      endif()
    endforeach()
    get_target_property(linked ${target} INTERFACE_LINK_LIBRARIES)
    if(linked)
      list(APPEND targets ${linked})
    endif()
  endwhile()
  list(REMOVE_DUPLICATES dlls)
  set(${var} "${dlls}" PARENT_SCOPE)
endfunction()

# _factorial_directory_property(<var> <property>)
# Sets <var> to the current directory's <property> as a check can take it: of its LINK_LIBRARIES
# (a parent's link_libraries), the flags, paths and imported targets, as a check can link only
# those; the build's own targets are left to the build's confirmation (and a shared one, to
# _factorial_shared_libraries).
function(_factorial_directory_property var property)
  get_directory_property(value ${property})
  if(property STREQUAL "LINK_LIBRARIES")
    set(libraries "")
    foreach(library IN LISTS value)
      if(library MATCHES "^::@")
        continue()  # where a directory's entries begin and end, not a library
      elseif(TARGET "${library}")
        get_target_property(imported "${library}" IMPORTED)
        if(NOT imported)
          continue()
        endif()
      endif()
      list(APPEND libraries "${library}")
    endforeach()
    set(value "${libraries}")
  endif()
  set(${var} "${value}" PARENT_SCOPE)
endfunction()

# _factorial_settings(<var> <config>)
# Sets <var> to the settings that reach a program of <config>, as messages quote them:
# 'CMAKE_CXX_FLAGS "-O2", the directory's link options "-fsanitize=address"', naming only those
# that are set.
function(_factorial_settings var config)
  string(TOUPPER "${config}" cfg)
  set(text "")
  foreach(variable IN ITEMS CMAKE_CXX_FLAGS CMAKE_CXX_FLAGS_${cfg} CMAKE_EXE_LINKER_FLAGS
      CMAKE_EXE_LINKER_FLAGS_${cfg} CMAKE_LINKER_TYPE)
    if(NOT "${${variable}}" STREQUAL "")
      list(APPEND text "${variable} \"${${variable}}\"")
    endif()
  endforeach()
  foreach(property IN ITEMS COMPILE_OPTIONS COMPILE_DEFINITIONS LINK_OPTIONS LINK_LIBRARIES)
    _factorial_directory_property(value ${property})
    # Of $<$<CONFIG:...>:...>, what this configuration takes.
    while(value MATCHES "[$]<[$]<CONFIG:([^>]*)>:([^$>]*)>")
      set(whole "${CMAKE_MATCH_0}")
      set(taken "")
      string(TOUPPER "${CMAKE_MATCH_1}" names)
      string(REPLACE "," ";" names "${names}")
      if(cfg IN_LIST names)
        set(taken "${CMAKE_MATCH_2}")
      endif()
      string(REPLACE "${whole}" "${taken}" value "${value}")
    endwhile()
    list(REMOVE_ITEM value "")
    if(NOT value STREQUAL "")
      string(REPLACE "_" " " words "${property}")
      string(TOLOWER "${words}" words)
      string(JOIN " " value ${value})
      list(APPEND text "the directory's ${words} \"${value}\"")
    endif()
  endforeach()
  if(NOT text)
    set(text "no flags or directory options")
  endif()
  string(JOIN ", " text ${text})
  set(${var} "${text}" PARENT_SCOPE)
endfunction()

# --- The fast link ------------------------------------------------------------------------------

# _factorial_part(<name> TITLE <title> [OPTIONS <option>...] [FLAGS <-D setting>...] [INSPECTED]
#                 [REPLACES <part>] WITHOUT <phrase> [WITHOUT_WHEN <regex>]
#                 [REFUSED_BY <regex> <phrase> [<regex> <phrase>]...]
#                 [KNOWN_CAUSES <phrase>] [CAUSES <regex> <phrase> [<regex> <phrase>]...])
# Declares a part of the fast link, with its fields as variables part_<name>_<FIELD> in the caller:
#   TITLE   what configure calls it ("static PIE")
#   OPTIONS the link options that add it, to the check program and the target alike
#   FLAGS   -D settings that add it to the check program (the target gets it from the caller)
#   INSPECTED  the judge's "link: " line names it (section GC leaves no mark in a file)
#   REPLACES   the part whose options it stands in for
#   WITHOUT what the program is without it ("it is larger"), where what it is matches
#           WITHOUT_WHEN ("dynamically linked": a static executable needs no loader either)
#   REFUSED_BY  the user's own choices against it, each as a pattern of the settings that name
#           it, with the name to quote in its first group, and what it asks for: the part is not
#           tried, and the choice stands
#   CAUSES  what keeps it from working, each as a pattern of the settings that name it, with the
#           name to quote in its first group, and what it does; KNOWN_CAUSES says what is known
#           where the settings name none of them
macro(_factorial_part name)
  cmake_parse_arguments(part_${name} "INSPECTED"
    "TITLE;WITHOUT;WITHOUT_WHEN;KNOWN_CAUSES;REPLACES" "OPTIONS;FLAGS;REFUSED_BY;CAUSES" ${ARGN})
endmacro()

# _factorial_part_options(<part>...)
# Sets, in the caller, what a link with the given parts takes: link_options (each part's, less
# those of a part another replaces) and link_flags (each part's -D settings).
macro(_factorial_part_options)
  set(link_options "")
  set(link_flags "")
  foreach(part IN ITEMS ${ARGN})
    list(APPEND link_options ${part_${part}_OPTIONS})
    list(APPEND link_flags ${part_${part}_FLAGS})
  endforeach()
  foreach(part IN ITEMS ${ARGN})
    if(part_${part}_REPLACES)
      list(REMOVE_ITEM link_options ${part_${part_${part}_REPLACES}_OPTIONS})
    endif()
  endforeach()
endmacro()

# _factorial_link_check(<name> <config> <part>...)
# Runs the link check <name> for <config>: the judge, linked with the given parts and with linker
# warnings fatal, must start and find each part in its own file. It is compiled unoptimised (after
# the build's own flags), which has no bearing on its link and halves the time configure waits.
# Where judge_once is ON (the search, which links it many times over), it is compiled once, into
# a library (one for each set of the parts' -D settings, which can change its compile), and each
# check links that alone, where the library builds.
macro(_factorial_link_check name config)
  _factorial_part_options(${ARGN})
  set(unoptimised -O0)
  if(MSVC)
    set(unoptimised /Od)
  endif()
  set(judge_sources "${check_source}" "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/executable.cpp")
  set(judge_library "")
  set(judge_key "")
  if(judge_once)
    set(judge_name judge)
    foreach(part IN ITEMS ${ARGN})
      if(part_${part}_FLAGS)
        string(APPEND judge_name "_${part}")
      endif()
    endforeach()
    _factorial_check(${judge_name} "${config}" SOURCES ${judge_sources}
      COMPILE ${pie_compile} ${unoptimised} FLAGS ${link_flags} LIBRARY)
    if(${judge_name}_STATUS STREQUAL "BUILT")
      set(judge_sources "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/link_only.cpp")
      set(judge_library "${${judge_name}_FILE}")
      set(judge_key "${${judge_name}_KEY}")
    endif()
  endif()
  _factorial_check(link_${name} "${config}" SOURCES ${judge_sources}
    COMPILE ${pie_compile} ${unoptimised} LINK ${fatal_warnings} ${link_options}
    LIBRARIES ${judge_library} FLAGS ${link_flags} JUDGE ARGS ${ARGN} KEY "${judge_key}")
endmacro()

# _factorial_msvc_runtime_in_flags(<var>)
# Sets <var> to the runtime library options in this build's compile flags (/MD, /MTd, ...), if
# any: where policy CMP0091 was OLD when C++ was enabled, CMake puts them there, and
# MSVC_RUNTIME_LIBRARY, which chooses the runtime otherwise, has no effect.
function(_factorial_msvc_runtime_in_flags var)
  factorial_compile_flags(flags)
  string(REGEX MATCHALL "(^| )[-/]M[DT]d?( |$)" found "${flags}")
  list(TRANSFORM found STRIP)
  list(REMOVE_DUPLICATES found)
  string(JOIN " " found ${found})
  set(${var} "${found}" PARENT_SCOPE)
endfunction()

# _factorial_matches(<var> <settings> <pattern> <phrase> [<pattern> <phrase>]...)
# Sets <var> to "<name>: <phrase>" for each pattern that <settings> matches, <name> being what its
# first group matched.
function(_factorial_matches var settings)
  set(found "")
  set(pairs ${ARGN})
  while(pairs)
    list(POP_FRONT pairs pattern phrase)
    if(settings MATCHES "${pattern}")
      list(APPEND found "${CMAKE_MATCH_1}: ${phrase}")
    endif()
  endwhile()
  set(${var} "${found}" PARENT_SCOPE)
endfunction()

# _factorial_cause(<var> <part> <config>)
# Sets <var> to what keeps <part> from working: the settings of <config> that are known to, named
# ("-static: a static executable is not position-independent"), or else what is known in general.
function(_factorial_cause var part config)
  _factorial_settings(settings "${config}")
  _factorial_matches(found "${settings}" ${part_${part}_CAUSES})
  if(found)
    list(JOIN found "; " found)
    set(${var} "The settings hold ${found}." PARENT_SCOPE)
  else()
    set(${var} "${part_${part}_KNOWN_CAUSES}" PARENT_SCOPE)
  endif()
endfunction()

# _factorial_shared_libraries(<var> <target>)
# Sets <var> to the shared libraries of this build that <target> links so far (a parent's, through
# link_libraries): no check can link them, and no static executable can load them.
function(_factorial_shared_libraries var target)
  get_target_property(libraries ${target} LINK_LIBRARIES)
  set(shared "")
  foreach(library IN LISTS libraries)
    if(TARGET "${library}")
      get_target_property(type "${library}" TYPE)
      get_target_property(imported "${library}" IMPORTED)
      if(type MATCHES "^(SHARED|MODULE)_LIBRARY$" AND NOT imported)
        list(APPEND shared "${library}")
      endif()
    endif()
  endforeach()
  set(${var} "${shared}" PARENT_SCOPE)
endfunction()

function(factorial_fast_link target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "OPTION;PRINTS" "")
  set(option "${arg_OPTION}")
  factorial_mode(mode ${option})
  # A part that fails is an error under ON (each is reported, then configure stops before
  # generating) and a warning under AUTO (the program goes without it).
  set(required OFF)
  if(mode STREQUAL "ON")
    set(required ON)
  endif()

  set(parts "")  # in the order they are tried
  set(pie_compile "")
  set(runtime_in_flags "")
  set(fatal_warnings LINKER:--fatal-warnings)
  set(gold "(-fuse-ld=gold|CMAKE_LINKER_TYPE \"GOLD\")")
  set(no_pie "[ \"](-no-pie|-static)[ \"]")
  if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF" AND NOT MSVC)
    # A PIE however it is linked, for address randomisation.
    set(pie_compile ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
    # Clang's UndefinedBehaviorSanitizer crashes a static PIE; GCC's does not.
    set(sanitizers "address|thread|memory|leak")
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
      string(APPEND sanitizers "|undefined")
    endif()
    _factorial_part(pie TITLE "PIE" OPTIONS -pie INSPECTED
      WITHOUT "its addresses are not randomised"
      REFUSED_BY "${no_pie}" "it asks for an executable that is not position-independent")
    _factorial_part(static_pie TITLE "static PIE" OPTIONS -static-pie INSPECTED REPLACES pie
      WITHOUT "it needs the loader, which makes its start several times slower"
      WITHOUT_WHEN "dynamically linked"
      REFUSED_BY "${no_pie}" "it asks for an executable that is not position-independent"
        "(link_libraries \"[^\"]*\")" "a static executable cannot load a shared library"
      KNOWN_CAUSES "AddressSanitizer, ThreadSanitizer and gold are known causes."
      CAUSES "(-fsanitize=[^ \"]*(${sanitizers})[^ \"]*)" "its runtime needs the loader"
        "${gold}" "gold cannot link a static PIE"
        "[ \"](-static-libstdc[+][+])[ \"]" "g++ 12's static PIE crashes at start with it")
    _factorial_part(packed_relocs TITLE "packed relative relocations"
      OPTIONS LINKER:-z,pack-relative-relocs INSPECTED WITHOUT "its start is slower"
      WITHOUT_WHEN "PIE"
      REFUSED_BY "${no_pie}" "an executable that is not position-independent has no relative \
relocations to pack"
        "(-z[, ]?nopack-relative-relocs)" "it turns them off"
      KNOWN_CAUSES "gold, GNU ld before 2.38, lld before 15 and GNU ld 2.40 on arm64 do not \
apply -z pack-relative-relocs, and glibc before 2.36 cannot apply them at start."
      CAUSES "${gold}" "gold does not apply -z pack-relative-relocs"
        "(-fuse-ld=lld|CMAKE_LINKER_TYPE \"LLD\")"
        "lld before 15 does not apply -z pack-relative-relocs")
    _factorial_part(full_relro TITLE "full RELRO" OPTIONS LINKER:-z,relro LINKER:-z,now INSPECTED
      WITHOUT "what it binds at start stays writable"
      REFUSED_BY "(-z[, ]?norelro)" "it leaves out RELRO"
        "(-z[, ]?lazy)" "it binds symbols late, which leaves them writable"
      KNOWN_CAUSES "Linkers that are not GNU ld, gold or lld may not know -z relro or -z now.")
    _factorial_part(gc_sections TITLE "section GC" OPTIONS LINKER:--gc-sections
      WITHOUT "it is larger"
      REFUSED_BY "(--no-gc-sections)" "it keeps every section")
    # The static PIE first: where it works, it is the PIE too, even where a dynamically linked
    # program cannot run (an emulator without the target's libraries).
    set(parts static_pie pie packed_relocs full_relro gc_sections)
  elseif(factorial_msvc_abi)
    set(fatal_warnings LINKER:/WX)
    _factorial_msvc_runtime_in_flags(runtime_in_flags)
    if(NOT runtime_in_flags)
      _factorial_part(static_runtime TITLE "static runtimes" INSPECTED
        FLAGS "-DCMAKE_MSVC_RUNTIME_LIBRARY=MultiThreaded$<$<CONFIG:Debug>:Debug>"
        WITHOUT "it needs the Visual C++ runtime DLLs installed to start")
      set(parts static_runtime)
    endif()
  elseif(WIN32)
    _factorial_part(static_runtime TITLE "static runtimes" OPTIONS -static INSPECTED
      WITHOUT "it needs the toolchain's DLLs (libstdc++, libgcc, libwinpthread) on its path to \
start")
    set(parts static_runtime)
  endif()
  # A shared library of this build (a parent's, through link_libraries) keeps the program dynamic.
  _factorial_shared_libraries(shared ${target})
  set(shared_text "")
  if(shared)
    string(JOIN " " shared_text ${shared})
    set(shared_text ", link_libraries \"${shared_text}\"")
  endif()

  # Whether the fast link is checked: not under OFF, nor where the platform has none, nor where
  # no check can run.
  set(check ON)
  if(mode STREQUAL "OFF")
    set(check OFF)
  elseif(runtime_in_flags)
    set(why "the static CRT cannot be chosen: the compile flags choose the runtime library \
(${runtime_in_flags}), as policy CMP0091 was OLD when the top-level project enabled C++ (its \
cmake_minimum_required is below 3.15)")
    if(required)
      message(FATAL_ERROR "${option} is ${${option}}, but ${why}.")
    endif()
    message(WARNING "${target} has no static runtimes: ${why}. It is the ordinary executable, with \
the runtime those flags choose.")
    set(check OFF)
  elseif(NOT parts)
    if(required)
      message(FATAL_ERROR "${option} is ${${option}}, but ${CMAKE_SYSTEM_NAME} has no static \
link: -D${option}=AUTO builds its ordinary executable.")
    endif()
    set(check OFF)
  elseif(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(why "when cross-compiling without CMAKE_CROSSCOMPILING_EMULATOR, no check can run the \
program to show that a fast link works")
    if(required)
      message(FATAL_ERROR "${option} is ${${option}}, but ${why}. -D${option}=AUTO builds the \
ordinary executable.")
    endif()
    message(WARNING "${target} has no fast link: ${why}.")
    set(check OFF)
  endif()

  get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  set(check_source "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/link_check.cpp")
  set(judge_once OFF)  # whether a link check takes the judge from its library
  set(judge "")  # per configuration: the check program that judges what the build makes
  set(confirmed "")  # per configuration: the parts the build confirms the program has
  set(linked_statically "")  # the configurations whose program is a static PIE
  set(needs_dlls "")  # the configurations whose MinGW-w64 program needs the toolchain's DLLs
  factorial_configurations(configs)
  foreach(entry IN LISTS configs)
    factorial_configuration(config "${entry}")
    string(TOUPPER "${config}" cfg)
    set(label ${target})
    if(multi_config)
      set(label "${target} (${config})")
    endif()
    set(chosen "")
    set(failed OFF)
    set(said "the platform's ordinary executable, unchecked")
    set(config_judge "")
    if(check)
      # 0. The user's own choices against a part stand: it is not tried.
      _factorial_settings(settings "${config}")
      set(tried "")
      set(refusals "")
      foreach(part IN LISTS parts)
        _factorial_matches(found "${settings}${shared_text}" ${part_${part}_REFUSED_BY})
        if(NOT found)
          list(APPEND tried ${part})
          continue()
        endif()
        list(GET found 0 refusal)
        string(REGEX REPLACE ":.*" "" name "${refusal}")
        string(MAKE_C_IDENTIFIER "${name}" id)
        if(NOT DEFINED refused_${id})
          list(APPEND refusals ${id})
          set(refusal_${id} "${refusal}")
          set(refused_${id} "")
        endif()
        list(APPEND refused_${id} "${part_${part}_TITLE}")
      endforeach()
      foreach(id IN LISTS refusals)
        string(JOIN ", " titles ${refused_${id}})
        if(required)
          message(SEND_ERROR "${option} is ${${option}}, but ${label} cannot have its ${titles}, \
as the settings hold ${refusal_${id}}. -D${option}=AUTO builds without them.")
          set(failed ON)
        else()
          message(WARNING "${label} has no ${titles}, as the settings hold ${refusal_${id}}.")
        endif()
        unset(refused_${id})
      endforeach()
      # 1. The whole fast link: where it works, that is the link.
      _factorial_link_check(whole "${config}" ${tried})
      if(link_whole_STATUS STREQUAL "RUNS")
        set(chosen ${tried})
        set(said "${link_whole_SAID}")
        set(config_judge "${link_whole_FILE}")
      else()
        # 2. Each part in turn, on top of those that passed, linking the judge compiled once:
        #    not under IPO, whose objects are the compiler's own, which a library's index may not
        #    hold.
        set(judge_once ON)
        if(CMAKE_INTERPROCEDURAL_OPTIMIZATION OR CMAKE_INTERPROCEDURAL_OPTIMIZATION_${cfg})
          set(judge_once OFF)
        endif()
        set(missing "")
        foreach(part IN LISTS tried)
          _factorial_link_check(${part} "${config}" ${chosen} ${part})
          if(link_${part}_STATUS STREQUAL "RUNS")
            list(APPEND chosen ${part})
            set(said "${link_${part}_SAID}")
            set(config_judge "${link_${part}_FILE}")
          else()
            list(APPEND missing ${part})
          endif()
        endforeach()
        # 3. Where no part works, the ordinary link, compiled in full, as a library of the judge
        #    could be what failed. Where even that fails, no part is to blame: stop, before
        #    blaming any.
        set(judge_once OFF)
        if(NOT chosen)
          _factorial_link_check(ordinary "${config}")
          if(NOT link_ordinary_STATUS STREQUAL "RUNS")
            message(FATAL_ERROR "A C++ program that writes to std::cout, compiled and linked as \
${target} is with this compiler (${CMAKE_CXX_COMPILER}) and these settings (${settings}), \
${link_ordinary_WHY}. What the compiler, the linker and the program said is in \
${link_ordinary_LOG}. Where ${target} itself builds with them, -D${option}=OFF builds it \
unchecked.")
          endif()
          set(said "${link_ordinary_SAID}")
          set(config_judge "${link_ordinary_FILE}")
        endif()
        foreach(part IN LISTS missing)
          string(JOIN " " added ${part_${part}_OPTIONS} ${part_${part}_FLAGS})
          _factorial_cause(cause ${part} "${config}")
          set(why "linked with ${added}, the check program ${link_${part}_WHY}. ${cause} What \
the compiler, the linker and the program said is in ${link_${part}_LOG}")
          if(required)
            message(SEND_ERROR "${option} is ${${option}}, but ${label} cannot have its \
${part_${part}_TITLE}: ${why}. -D${option}=AUTO builds without it.")
            set(failed ON)
          else()
            set(without "")
            if(said MATCHES "${part_${part}_WITHOUT_WHEN}")
              set(without ", so ${part_${part}_WITHOUT}")
            endif()
            message(WARNING "${label} has no ${part_${part}_TITLE}${without}: ${why}.")
          endif()
        endforeach()
      endif()
    endif()

    # What the program is, as the check program found itself, and the parts it bears no mark of.
    foreach(part IN LISTS chosen)
      if(NOT part_${part}_INSPECTED)
        string(APPEND said ", ${part_${part}_TITLE}")
      endif()
    endforeach()
    _factorial_part_options(${chosen})
    set_property(TARGET ${target} PROPERTY FACTORIAL_LINK_PARTS_${cfg} ${chosen})
    _factorial_in_configs(when "${config}")
    target_link_options(${target} PRIVATE "$<${when}:${link_options}>")
    if(pie IN_LIST chosen)
      target_compile_options(${target} PRIVATE "$<${when}:${pie_compile}>")
    endif()
    if(static_pie IN_LIST chosen)
      list(APPEND linked_statically "${config}")
    endif()
    if(WIN32 AND NOT factorial_msvc_abi AND NOT static_runtime IN_LIST chosen)
      list(APPEND needs_dlls "${config}")
    endif()
    string(APPEND judge "$<${when}:${config_judge}>")
    string(APPEND confirmed "$<${when}:${chosen}>")
    if(NOT failed)
      message(STATUS "${label}: ${said}")
    endif()
  endforeach()
  if(factorial_msvc_abi AND NOT runtime_in_flags)
    set_property(TARGET ${target} PROPERTY MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:\
Debug>$<$<NOT:$<IN_LIST:static_runtime,$<TARGET_PROPERTY:${target},FACTORIAL_LINK_PARTS_\
$<UPPER_CASE:$<CONFIG>>>>>:DLL>")
  endif()
  # A static program loads no library, so it has no use for a run path; and CMake's padding of
  # one, to be rewritten at install, breaks a static PIE at start.
  if(linked_statically)
    _factorial_in_configs(static ${linked_statically})
    foreach(property IN ITEMS BUILD_RPATH INSTALL_RPATH)
      get_target_property(path ${target} ${property})
      if(path)
        list(TRANSFORM path REPLACE ".+" "$<$<NOT:${static}>:\\0>")
        set_property(TARGET ${target} PROPERTY ${property} "${path}")
      endif()
    endforeach()
    set_property(TARGET ${target} PROPERTY INSTALL_RPATH_USE_LINK_PATH OFF)
  endif()

  # The program each build makes must be what configure said, whatever reached its link since:
  # each build of it has the judge read the file it made, where the checks ran it, and runs the
  # program where it can be run, whatever asked for it (a parent's own target, say, where this
  # directory is excluded from all).
  set(runner "")
  if(CMAKE_CROSSCOMPILING)
    if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
      return()
    endif()
    set(runner ${CMAKE_CROSSCOMPILING_EMULATOR})
  endif()
  set(config_flags "")
  foreach(entry IN LISTS configs)
    factorial_configuration(config "${entry}")
    _factorial_settings(settings "${config}")
    if(multi_config)
      string(APPEND config_flags "$<$<CONFIG:${config}>:${settings}>")
    else()
      set(config_flags "${settings}")
    endif()
  endforeach()
  # MinGW-w64's ordinary executable starts only where it finds the toolchain's DLLs: beside it.
  if(needs_dlls)
    set(dlls "")
    foreach(name IN ITEMS libstdc++-6.dll libgcc_s_seh-1.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
      execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name}
        OUTPUT_VARIABLE dll OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      if(IS_ABSOLUTE "${dll}" AND EXISTS "${dll}")
        file(REAL_PATH "${dll}" dll)
        list(APPEND dlls "${dll}")
      endif()
    endforeach()
    if(dlls)
      _factorial_in_configs(when ${needs_dlls})
      set(copy "${CMAKE_COMMAND};-E;copy_if_different;${dlls};$<TARGET_FILE_DIR:${target}>")
      add_custom_command(TARGET ${target} POST_BUILD COMMAND "$<${when}:${copy}>"
        COMMAND_EXPAND_LISTS VERBATIM)
    else()
      message(WARNING "${target} is the ordinary executable, which needs the toolchain's DLLs \
(libstdc++, libgcc, libwinpthread) to start, and ${CMAKE_CXX_COMPILER} does not say where they \
are (-print-file-name): the build cannot run it, nor can the tests.")
    endif()
  endif()

  set(checks "${PROJECT_BINARY_DIR}/CMakeFiles/factorial-checks")
  _factorial_run_quietly(quietly "${checks}/profile-$<CONFIG>")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${quietly} "${CMAKE_COMMAND}" "-DPROGRAM=$<TARGET_FILE:${target}>"
      "-DLABEL=${target}$<$<BOOL:${multi_config}>: ($<CONFIG>)>" "-DPRINTS=${arg_PRINTS}"
      "-DJUDGE=${judge}" "-DPARTS=${confirmed}" "-DRUNNER=${runner}"
      "-DSETTINGS=${config_flags}" "-DLINKED=$<JOIN:$<TARGET_PROPERTY:${target},LINK_OPTIONS>, >"
      "-DOPTION=${option}" "-DCHECKS=${checks}"
      -P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/confirm_link.cmake"
    COMMENT "Confirming that ${target} has the link configure chose, and runs" VERBATIM)
endfunction()

# --- GoogleTest ---------------------------------------------------------------------------------

# _factorial_build_gtest(<dir> <option>)
# Builds GoogleTest from the source tree <dir> (its root, or its googletest directory), which the
# cache option <option> may name, as the
# target factorial_gtest, a name no parent project would use, from gtest-all.cc as GoogleTest
# documents for builds of its users' own. It is not this project's code: it gets none of this
# project's warnings, no warnings as errors and no clang-tidy.
function(_factorial_build_gtest dir option)
  if(EXISTS "${dir}/googletest/src/gtest-all.cc")
    set(dir "${dir}/googletest")
  endif()
  if(NOT EXISTS "${dir}/src/gtest-all.cc")
    message(FATAL_ERROR "${option} is \"${dir}\", which holds no \
googletest/src/gtest-all.cc: point it at a GoogleTest source tree.")
  endif()
  find_package(Threads REQUIRED)
  add_library(factorial_gtest STATIC EXCLUDE_FROM_ALL "${dir}/src/gtest-all.cc")
  target_include_directories(factorial_gtest SYSTEM PUBLIC "${dir}/include")
  target_include_directories(factorial_gtest PRIVATE "${dir}")
  target_link_libraries(factorial_gtest PUBLIC Threads::Threads)
  target_compile_options(factorial_gtest PRIVATE ${factorial_warnings_not_errors})
  set_target_properties(factorial_gtest PROPERTIES COMPILE_WARNING_AS_ERROR OFF CXX_CLANG_TIDY "")
endfunction()

# _factorial_tests_language()
# Shows that the tests' own code builds with these flags: where it does not, sets the result of
# factorial_find_gtest, which calls it, to NONE and returns from it. An installed GoogleTest's
# check shows as much, and spares this one, as its program catches an exception too.
macro(_factorial_tests_language)
  foreach(entry IN LISTS configs)
    factorial_configuration(config "${entry}")
    _factorial_check(tests_build "${config}"
      SOURCES "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/tests_check.cpp" LINK ${arg_LINK})
    if(tests_build_STATUS STREQUAL "FAILED")
      _factorial_settings(settings "${config}")
      set(reason "they catch exceptions, and with these settings (${settings}) a program that \
catches one")
      if(NOT tests_build_WHY MATCHES "^does not build")
        set(reason "nothing here runs them: a program built as they are, with these settings \
(${settings}),")
      endif()
      set(${result_var} NONE PARENT_SCOPE)
      set(${about_var} "${reason} ${tests_build_WHY} (what the compiler, the linker and the \
program said is in ${tests_build_LOG})." PARENT_SCOPE)
      return()
    endif()
  endforeach()
endmacro()

function(factorial_find_gtest result_var target_var about_var)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "SOURCE_OPTION;RUNTIME" "LINK")
  if(arg_RUNTIME)
    set(${arg_RUNTIME} "" PARENT_SCOPE)
  endif()
  get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  set(runs RUNS)
  if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(runs BUILDS)
  endif()
  factorial_configurations(configs)

  foreach(prefix IN ITEMS GTest:: "")
    if(TARGET ${prefix}gtest AND TARGET ${prefix}gtest_main)
      _factorial_tests_language()
      set(${result_var} ${runs} PARENT_SCOPE)
      set(${target_var} ${prefix}gtest PARENT_SCOPE)
      set(${about_var} "the GoogleTest this build already has (${prefix}gtest)" PARENT_SCOPE)
      return()
    endif()
  endforeach()

  set(source "${${arg_SOURCE_OPTION}}")
  # CMake makes a path given without a type absolute, from the directory cmake started in; one
  # given as :PATH it leaves, and each command would resolve it against a directory of its own.
  if(source AND NOT IS_ABSOLUTE "${source}")
    message(FATAL_ERROR "${arg_SOURCE_OPTION} is \"${source}\", a relative path, which could be \
taken from more than one directory: give it as an absolute path.")
  endif()
  set(installed "no GoogleTest for this toolchain was found")
  set(instead "")
  if(NOT source)
    find_package(GTest QUIET)
    if(GTest_FOUND)
      set(where "${GTest_DIR}${GTEST_LIBRARY}")
      # With the MSVC ABI, the tests must take the runtime library GoogleTest was built with: the
      # DLL one (CMake's default, and vcpkg's) or the static one (GoogleTest's own default), in
      # each configuration.
      set(runtimes -)
      if(factorial_msvc_abi)
        set(runtimes "MultiThreaded$<$<CONFIG:Debug>:Debug>DLL"
          "MultiThreaded$<$<CONFIG:Debug>:Debug>")
      endif()
      _factorial_imported_dlls(dlls GTest::gtest_main)
      set(status ${runs})
      set(runtime "")
      set(runtime_kinds "")  # what configure says of the runtime the tests take
      foreach(entry IN LISTS configs)
        factorial_configuration(config "${entry}")
        set(config_status FAILED)
        foreach(candidate IN LISTS runtimes)
          set(name gtest)
          set(flags "")
          set(chosen "")  # what this configuration adds to <runtime-var> if the check passes
          if(NOT candidate STREQUAL "-")
            set(name gtest_static_runtime)
            set(kind "the static runtime library (/MT)")
            if(candidate MATCHES "DLL$")
              set(name gtest_dll_runtime)
              set(kind "the DLL runtime library (/MD)")
            endif()
            set(flags "-DCMAKE_MSVC_RUNTIME_LIBRARY=${candidate}")
            set(chosen "${candidate}")
            if(multi_config)
              set(chosen "$<$<CONFIG:${config}>:${candidate}>")
            endif()
          endif()
          _factorial_check(${name} "${config}"
            SOURCES "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/gtest_check.cpp" LINK ${arg_LINK}
            LIBRARIES GTest::gtest_main FLAGS ${flags} DLLS ${dlls} KEY "${where}")
          set(gtest_WHY "${${name}_WHY}")
          set(gtest_LOG "${${name}_LOG}")
          if(NOT ${name}_STATUS STREQUAL "FAILED")
            set(config_status ${${name}_STATUS})
            string(APPEND runtime "${chosen}")
            if(chosen)
              list(APPEND runtime_kinds "${kind}")
            endif()
            break()
          endif()
        endforeach()
        if(config_status STREQUAL "FAILED")
          set(status FAILED)
          break()
        endif()
      endforeach()
      if(NOT status STREQUAL "FAILED")
        set(${result_var} ${status} PARENT_SCOPE)
        set(${target_var} GTest::gtest PARENT_SCOPE)
        set(about "GoogleTest from ${where}")
        if(runtime_kinds)
          list(REMOVE_DUPLICATES runtime_kinds)
          string(JOIN " or " runtime_kinds ${runtime_kinds})
          string(APPEND about ", with ${runtime_kinds}, which it was built with and the tests \
take too")
        endif()
        set(${about_var} "${about}" PARENT_SCOPE)
        if(arg_RUNTIME)
          set(${arg_RUNTIME} "${runtime}" PARENT_SCOPE)
        endif()
        return()
      endif()
      _factorial_tests_language()
      set(installed "the GoogleTest at ${where} does not serve: a program using it \
${gtest_WHY} with this compiler, its flags and its standard library (what the compiler, the \
linker and the program said is in ${gtest_LOG})")
      set(instead ", as ${installed}")
    endif()
    if(EXISTS /usr/src/googletest/googletest/src/gtest-all.cc)
      set(source /usr/src/googletest)
    endif()
  endif()
  if(NOT source)
    # What serves, by where the build runs. Debian's libgtest-dev serves only the native compilers
    # with libstdc++.
    set(packages "GoogleTest, built for this compiler")
    if(CMAKE_HOST_WIN32)
      set(packages "a GoogleTest built for this compiler and runtime (vcpkg's gtest, say, with \
vcpkg's toolchain file)")
    elseif(CMAKE_HOST_APPLE)
      set(packages "Homebrew's googletest")
    elseif(EXISTS /etc/debian_version AND (CMAKE_CROSSCOMPILING OR instead))
      set(packages "Debian's googletest (GoogleTest's source, then built here with the tests)")
    elseif(EXISTS /etc/debian_version)
      set(packages "Debian's libgtest-dev, or its googletest (GoogleTest's source, then built \
here with the tests)")
    endif()
    set(${result_var} NONE PARENT_SCOPE)
    set(${about_var} "${installed}. Install ${packages}, or set ${arg_SOURCE_OPTION} to \
a GoogleTest source tree, or GTest_DIR to a GoogleTest built for this toolchain." PARENT_SCOPE)
    return()
  endif()
  _factorial_tests_language()
  _factorial_build_gtest("${source}" ${arg_SOURCE_OPTION})
  set(${result_var} ${runs} PARENT_SCOPE)
  set(${target_var} factorial_gtest PARENT_SCOPE)
  set(${about_var} "GoogleTest built from ${source}${instead}" PARENT_SCOPE)
endfunction()
