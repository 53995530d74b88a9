# Configure-time checks. Each builds a small program with this build's compiler, flags and linker
# and runs it, through CMAKE_CROSSCOMPILING_EMULATOR when cross-compiling, because a toolchain can
# accept an option and still make a program that cannot start or lacks what the option promised.
#
#   factorial_fast_link(<target> <parts-var>)     how the program is linked
#   factorial_find_gtest(<result-var> <why-var>)  whether the tests can be built and run

# Sets <var> to RUNS when the program built from <source> with this build's flags for <config>,
# plus the compile options after COMPILE, the link options after LINK and the libraries after
# LIBRARIES (whose location is given after KEY), links and exits with 0; to BUILDS when it links but
# nothing here can run it (cross-compiling without an emulator); to FAILED otherwise. A run is
# cached with everything it was checked with, so a later configure with the same inputs skips it;
# anything less is checked again, in case its cause has gone (a library installed since).
function(factorial_check var source config)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "COMPILE;LINK;LIBRARIES;KEY")
  string(TOUPPER "${config}" cfg)
  file(MD5 "${source}" source_hash)
  string(MD5 inputs "${CMAKE_CXX_COMPILER} ${CMAKE_CXX_COMPILER_VERSION} ${CMAKE_SYSROOT} \
${CMAKE_CROSSCOMPILING_EMULATOR} ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${cfg}} \
${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${cfg}} ${CMAKE_CXX_STANDARD} \
${CMAKE_CXX_EXTENSIONS} ${source_hash} ${arg_COMPILE} ${arg_LINK} ${arg_LIBRARIES} ${arg_KEY}")
  if("${FACTORIAL_RAN_${var}_${cfg}}" STREQUAL inputs)
    set(${var} RUNS PARENT_SCOPE)
    return()
  endif()

  # try_compile takes this configuration's compile flags but not its link flags.
  separate_arguments(link_flags NATIVE_COMMAND "${CMAKE_EXE_LINKER_FLAGS_${cfg}}")
  set(CMAKE_TRY_COMPILE_CONFIGURATION "${config}")
  set(dir "${CMAKE_BINARY_DIR}/CMakeFiles/FactorialChecks/${var}-${config}")
  set(result FAILED)
  if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    try_compile(built "${dir}" "${source}" COMPILE_DEFINITIONS ${arg_COMPILE}
      LINK_OPTIONS ${link_flags} ${arg_LINK} LINK_LIBRARIES ${arg_LIBRARIES})
    if(built)
      set(result BUILDS)
    endif()
  else()
    try_run(exit_code built "${dir}" "${source}" COMPILE_DEFINITIONS ${arg_COMPILE}
      LINK_OPTIONS ${link_flags} ${arg_LINK} LINK_LIBRARIES ${arg_LIBRARIES}
      RUN_OUTPUT_VARIABLE output)
    if(built AND exit_code EQUAL 0)
      set(result RUNS)
      set(FACTORIAL_RAN_${var}_${cfg} "${inputs}" CACHE INTERNAL "Inputs of a check that ran")
    elseif(built)
      file(APPEND "${CMAKE_BINARY_DIR}${CMAKE_FILES_DIRECTORY}/CMakeError.log"
        "The check ${var} (${config}) was built but exited with \"${exit_code}\":\n${output}\n")
    endif()
  endif()
  set(${var} ${result} PARENT_SCOPE)
endfunction()

# The parts of the fast link on each platform, in the order they are added: the link option, the
# definition that makes the check program look for the part in itself (none where the program bears
# no mark of it), and what the program is without it.
set(factorial_part_static-pie -static-pie FACTORIAL_CHECK_STATIC_PIE "no static PIE, \
so it is linked dynamically and starts several times slower: \
a program linked with -static-pie does not link without warnings, start, or load itself \
with this compiler, its flags and this linker \
(AddressSanitizer, ThreadSanitizer and gold are known causes).")
set(factorial_part_packed-relocs LINKER:-z,pack-relative-relocs FACTORIAL_CHECK_PACKED_RELOCS "\
no packed relative relocations, so it starts slower: \
the linker does not apply -z pack-relative-relocs (GNU ld 2.38 and lld 15 do on x86-64, \
GNU ld 2.40 ignores it on arm64), or the C library cannot apply them at start (glibc 2.36 can).")
set(factorial_part_gc-sections LINKER:--gc-sections "" "no section garbage collection, \
so it is larger: the linker does not take --gc-sections.")
set(factorial_part_static-runtime -static FACTORIAL_CHECK_STATIC_RUNTIME "no static runtimes, \
so it needs the toolchain's DLLs (libstdc++, libgcc, libwinpthread) on its path to start: \
a program linked with -static does not link without warnings, start, or load only system DLLs.")

# Sets <options-var> to the link options of the parts in ARGN, on top of <ordinary> (the option of
# the platform's ordinary link, which -static-pie stands in for), and <marks-var> to the definitions
# that make the check program look for them.
function(factorial_link_options options_var marks_var ordinary)
  set(options "")
  set(marks "")
  if(NOT "static-pie" IN_LIST ARGN)
    set(options ${ordinary})
  endif()
  foreach(part IN LISTS ARGN)
    list(GET factorial_part_${part} 0 option)
    list(GET factorial_part_${part} 1 mark)
    list(APPEND options ${option})
    if(mark)
      list(APPEND marks -D${mark})
    endif()
  endforeach()
  set(${options_var} ${options} PARENT_SCOPE)
  set(${marks_var} ${marks} PARENT_SCOPE)
endfunction()

# Sets <var> as factorial_check does for the check program linked with the parts in ARGN on top of
# <ordinary>, linker warnings fatal for every option tested, and looking for each part in itself.
function(factorial_check_link var config ordinary)
  factorial_link_options(options marks "${ordinary}" ${ARGN})
  factorial_check(${var} "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/link_check.cpp" "${config}"
    COMPILE ${CMAKE_CXX_COMPILE_OPTIONS_PIE} ${marks} LINK LINKER:--fatal-warnings ${options})
  set(${var} ${${var}} PARENT_SCOPE)
endfunction()

# Links <target> for the fastest and most self-contained start its platform has, as FACTORIAL_STATIC
# asks (AUTO, ON or OFF), and sets <parts-var> to the parts it chose, comma-separated (a generator
# expression with one list per configuration under a multi-config generator):
# - ELF (Linux and the like): a static PIE, which has no loader to run and keeps address
#   randomisation, with packed relative relocations and section garbage collection ("static-pie",
#   "packed-relocs", "gc-sections"); without it, an ordinary PIE.
# - Windows: the static runtimes ("static-runtime"), so the program starts with no DLL but the
#   system's: -static with MinGW-w64, the static CRT with MSVC.
# - Elsewhere (macOS has no static executables): the platform's ordinary executable, and no warning,
#   for there is nothing faster to fall back from.
# A part counts only if the check program, built with it and with linker warnings fatal, starts and
# finds the part in itself. The whole link is checked at once; only when that fails is each part
# checked in turn, on top of those that passed. AUTO warns for each part it goes without; ON stops.
function(factorial_fast_link target parts_var)
  string(TOUPPER "${FACTORIAL_STATIC}" mode)
  if(NOT mode MATCHES "^(AUTO|ON|YES|Y|TRUE|1|OFF|NO|N|FALSE|0)$")
    message(FATAL_ERROR "FACTORIAL_STATIC is \"${FACTORIAL_STATIC}\"; use AUTO, ON or OFF.")
  endif()
  set(${parts_var} "" PARENT_SCOPE)
  set(without "")  # how to report a missing part; none under OFF
  if(mode STREQUAL "AUTO")
    set(without WARNING)
  elseif(FACTORIAL_STATIC)
    set(without FATAL_ERROR)
    set(hint " FACTORIAL_STATIC is ${FACTORIAL_STATIC}; -DFACTORIAL_STATIC=AUTO builds without it.")
  endif()

  if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF" AND NOT MSVC)
    # A PIE however it is linked, for address randomisation.
    target_compile_options(${target} PRIVATE ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
    set(ordinary -pie)
    set(parts static-pie packed-relocs gc-sections)
  elseif(MSVC)
    if(without)
      set_property(TARGET ${target} PROPERTY
        MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:Debug>")
      set(${parts_var} static-runtime PARENT_SCOPE)
    endif()
    return()
  elseif(WIN32)
    set(ordinary "")
    set(parts static-runtime)
  else()
    if(without STREQUAL "FATAL_ERROR")
      message(FATAL_ERROR "FACTORIAL_STATIC is ${FACTORIAL_STATIC}, \
but ${CMAKE_SYSTEM_NAME} has no static link: \
-DFACTORIAL_STATIC=AUTO builds its ordinary executable.")
    endif()
    return()
  endif()

  if(without AND CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    message(${without} "factorial has no static link: \
when cross-compiling without CMAKE_CROSSCOMPILING_EMULATOR, \
no check can run the program to show that one works.${hint}")
    set(without "")
  endif()

  get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  set(configs "${CMAKE_BUILD_TYPE}")
  if(multi_config)
    set(configs ${CMAKE_CONFIGURATION_TYPES})
  endif()
  set(all_chosen "")
  foreach(config IN LISTS configs)
    set(chosen "")
    if(without)
      factorial_check_link(FAST_LINK "${config}" "${ordinary}" ${parts})
      if(FAST_LINK STREQUAL "RUNS")
        set(chosen ${parts})
      else()
        foreach(part IN LISTS parts)
          factorial_check_link(FAST_LINK_${part} "${config}" "${ordinary}" ${chosen} ${part})
          if(FAST_LINK_${part} STREQUAL "RUNS")
            list(APPEND chosen ${part})
          else()
            list(GET factorial_part_${part} 2 why)
            message(${without} "factorial (${config}) has ${why} \
The configure log under CMakeFiles/ shows the failed check.${hint}")
          endif()
        endforeach()
      endif()
    endif()

    factorial_link_options(options marks "${ordinary}" ${chosen})
    string(REPLACE ";" "," chosen "${chosen}")
    if(multi_config)
      target_link_options(${target} PRIVATE "$<$<CONFIG:${config}>:${options}>")
      string(APPEND all_chosen "$<$<CONFIG:${config}>:${chosen}>")
    else()
      target_link_options(${target} PRIVATE ${options})
      set(all_chosen "${chosen}")
    endif()
  endforeach()
  set(${parts_var} "${all_chosen}" PARENT_SCOPE)
endfunction()

# Sets <result-var> to RUNS where the tests can be built and run, BUILDS where they can only be
# built (cross-compiling without an emulator, to run elsewhere) and FAILED elsewhere, and <why-var>
# to why they cannot run. They need GoogleTest, and a GoogleTest program that builds and runs with
# this compiler, its flags and its standard library (one built against libstdc++ does not link with
# libc++, say), linked with the options in ARGN as the tests are.
function(factorial_find_gtest result_var why_var)
  find_package(GTest QUIET)
  set(${result_var} FAILED PARENT_SCOPE)
  if(NOT GTest_FOUND)
    set(${why_var} "GoogleTest was not found. Install it (on Debian, libgtest-dev), \
or set GTest_DIR to one built with this toolchain." PARENT_SCOPE)
    return()
  endif()
  set(config "${CMAKE_BUILD_TYPE}")
  if(NOT config)
    list(GET CMAKE_CONFIGURATION_TYPES 0 config)
  endif()
  factorial_check(GTEST "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/gtest_check.cpp" "${config}"
    LINK ${ARGN} LIBRARIES GTest::gtest_main KEY "${GTest_DIR} ${GTEST_LIBRARY}")
  set(${result_var} ${GTEST} PARENT_SCOPE)
  if(GTEST STREQUAL "BUILDS")
    set(${why_var} "cross-compiling without CMAKE_CROSSCOMPILING_EMULATOR, \
nothing here can run them. -DBUILD_TESTING=ON builds them to run on the target." PARENT_SCOPE)
  elseif(GTEST STREQUAL "FAILED")
    set(${why_var} "GoogleTest was found, but a program using it does not build or run \
with this compiler, its flags and its standard library \
(the configure log under CMakeFiles/ shows why). \
Set GTest_DIR to a GoogleTest built with this toolchain." PARENT_SCOPE)
  endif()
endfunction()
