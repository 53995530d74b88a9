# Decides how the program is linked, and which GoogleTest its tests build with, by building and
# running small programs with this build's compiler and settings (docs/build.md says what and why).
# Each check's settings, and all that was said, go to CMakeFiles/factorial-checks/<check>-<config>
# .log, which its messages name. Sets factorial_msvc_abi (MSVC, clang-cl, or clang targeting MSVC)
# and factorial_warnings_not_errors (what keeps the user's -Werror from failing the tests).

set(factorial_msvc_abi OFF)
if(MSVC OR CMAKE_CXX_SIMULATE_ID STREQUAL "MSVC")
  set(factorial_msvc_abi ON)
endif()
set(factorial_warnings_not_errors -Wno-error)
set(_factorial_unoptimised -O0)
if(MSVC)
  set(factorial_warnings_not_errors /WX-)
  set(_factorial_unoptimised /Od)
endif()
# The configuration as a property's name holds it, an identifier: Rel-Asserts as REL_ASSERTS.
set(factorial_config_id "$<MAKE_C_IDENTIFIER:$<UPPER_CASE:$<CONFIG>>>")
# Long enough for an emulator's first start (Wine's takes seconds), short enough to name a hang.
set(FACTORIAL_CHECK_TIMEOUT 30 CACHE STRING
  "Seconds a configure check's run, and each build's runs of the program, may take")
mark_as_advanced(FACTORIAL_CHECK_TIMEOUT)
# What reaches a check from the directory, and the check's own options (_factorial_check).
add_library(_factorial_directory_settings INTERFACE IMPORTED)
add_library(_factorial_check_options INTERFACE IMPORTED)

# factorial_mode(<var> <option>): <var> is AUTO, ON or OFF, as the cache option <option> says (any
# of CMake's true or false constants stands for ON or OFF); any other value stops configure.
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

# factorial_configurations(<var>): <var> is the build's configurations (CMAKE_CONFIGURATION_TYPES,
# or CMAKE_BUILD_TYPE), an empty one listed as "-", as a list cannot hold one empty name.
function(factorial_configurations var)
  get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  set(configs "${CMAKE_BUILD_TYPE}")
  if(multi_config)
    set(configs ${CMAKE_CONFIGURATION_TYPES})
  elseif(configs STREQUAL "")
    set(configs -)
  endif()
  set(${var} "${configs}" PARENT_SCOPE)
endfunction()

# _factorial_in_configs(<var> <entry>...): <var> is a condition, for a generator expression, that
# holds in those configurations (always, where the generator has only one).
function(_factorial_in_configs var)
  get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  string(JOIN "," names ${ARGN})
  set(${var} 1 PARENT_SCOPE)
  if(multi_config)
    set(${var} "$<CONFIG:${names}>" PARENT_SCOPE)
  endif()
endfunction()

# _factorial_link_flags(<var> <target> <config>): <var> is the flags that reach <target>'s link in
# <config> so far (the compiler's, the target's, and CMake's -no-pie), one an item, the linker's
# as LINKER:<flag> (-Wl,-zlazy: LINKER:-z,lazy), a shared library of this build as "the shared
# library <name>".
function(_factorial_link_flags var target config)
  string(TOUPPER "${config}" cfg)
  separate_arguments(flags NATIVE_COMMAND "${CMAKE_CXX_COMPILER_ARG1} ${CMAKE_CXX_FLAGS} \
${CMAKE_CXX_FLAGS_${cfg}} ${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${cfg}}")
  get_target_property(options ${target} LINK_OPTIONS)
  get_target_property(libraries ${target} LINK_LIBRARIES)
  set(items "${options};${libraries}")
  while(items MATCHES "[$]<[$]<CONFIG:([^>]*)>:([^$>]*)>")  # what <config> takes of each
    set(whole "${CMAKE_MATCH_0}")
    set(taken "${CMAKE_MATCH_2}")
    string(TOUPPER "${CMAKE_MATCH_1}" names)
    string(REPLACE "," ";" names "${names}")
    if(NOT cfg IN_LIST names)
      set(taken "")
    endif()
    string(REPLACE "${whole}" "${taken}" items "${items}")
  endwhile()
  while(items MATCHES "[$]<[^$<>:]*:?([^$<>]*)>")  # what any other may give counts as given
    string(REPLACE "${CMAKE_MATCH_0}" "${CMAKE_MATCH_1}" items "${items}")
  endwhile()
  foreach(item IN LISTS items)
    if(item MATCHES "^SHELL:(.*)$")
      separate_arguments(item NATIVE_COMMAND "${CMAKE_MATCH_1}")
    elseif(TARGET "${item}")
      get_target_property(type "${item}" TYPE)
      get_target_property(imported "${item}" IMPORTED)
      string(REGEX REPLACE "^(SHARED|MODULE)_LIBRARY$" "the shared library ${item}" item "${type}")
      if(imported OR NOT item MATCHES "^the ")
        continue()
      endif()
    endif()
    list(APPEND flags ${item})
  endforeach()
  get_target_property(position_independent ${target} POSITION_INDEPENDENT_CODE)
  if(position_independent MATCHES "^(0|OFF|NO|FALSE|N)$" AND CMAKE_CXX_LINK_NO_PIE_SUPPORTED)
    list(APPEND flags ${CMAKE_CXX_LINK_OPTIONS_NO_PIE})
  endif()
  string(REGEX REPLACE "(^|;)(-Xlinker;|-Wl,)" "\\1LINKER:" flags "${flags}")
  string(REGEX REPLACE "(^|;)-z;" "\\1LINKER:-z," flags "${flags}")
  while(flags MATCHES "LINKER:[^;,]*,")
    string(REGEX REPLACE "LINKER:([^;,]*)," "LINKER:\\1;LINKER:" flags "${flags}")
  endwhile()
  string(REGEX REPLACE "LINKER:-z;LINKER:" "LINKER:-z," flags "${flags}")
  string(REGEX REPLACE "LINKER:-z([^,;])" "LINKER:-z,\\1" flags "${flags}")
  set(${var} "${flags}" PARENT_SCOPE)
endfunction()

# _factorial_copy_toolchain_dlls(<target> <condition>): after each build where <condition> holds,
# the DLLs MinGW-w64's ordinary executable starts only where it finds are copied beside it.
function(_factorial_copy_toolchain_dlls target condition)
  set(dlls "")
  foreach(name IN ITEMS libstdc++-6.dll libgcc_s_seh-1.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${name}
      OUTPUT_VARIABLE dll OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(IS_ABSOLUTE "${dll}" AND EXISTS "${dll}")
      file(REAL_PATH "${dll}" dll)
      list(APPEND dlls "${dll}")
    endif()
  endforeach()
  set(copy "${CMAKE_COMMAND};-E;copy_if_different;${dlls};$<TARGET_FILE_DIR:${target}>")
  if(dlls)
    add_custom_command(TARGET ${target} POST_BUILD COMMAND "$<${condition}:${copy}>"
      COMMAND_EXPAND_LISTS VERBATIM)
  else()
    message(WARNING "${target} needs the toolchain's DLLs to start, which ${CMAKE_CXX_COMPILER} \
does not find (-print-file-name): nothing here can run it, nor the tests.")
  endif()
endfunction()

# --- The checks ---------------------------------------------------------------------------------

# _factorial_check(<name> <config> SOURCES <file>... [COMPILE|LINK <option>...] [LIBRARIES <lib>...]
#   [RUNTIME <MSVC runtime>] [DLLS <file>...] [ARGS <arg>...] [JUDGE] [LIBRARY])
# Builds the SOURCES as a program of <config> is built here, unoptimised, and runs it with ARGS,
# the DLLS beside it; a JUDGE is given its own file first, and must say what its link is; a LIBRARY
# is not run. Sets <name>_STATUS (RUNS, BUILDS where nothing runs it, BUILT, UNBUILT, FAILS or
# HANGS), _SAID (its "link: " line), _WHY (what failed), _LOG and _FILE. One that passed is cached
# with all its inputs while its file and <file>.ran are there (the build's confirmation removes the
# .ran where it fails); any other is checked again.
function(_factorial_check name config)
  cmake_parse_arguments(PARSE_ARGV 2 arg "JUDGE;LIBRARY" "RUNTIME"
    "SOURCES;COMPILE;LINK;LIBRARIES;DLLS;ARGS")
  string(TOUPPER "${config}" cfg)
  set(dir "${PROJECT_BINARY_DIR}/CMakeFiles/factorial-checks")
  string(REGEX REPLACE "-$" "" stem "${dir}/${name}-${config}")
  set(type EXECUTABLE)
  set(file "${stem}${CMAKE_EXECUTABLE_SUFFIX}")
  set(passed RUNS)
  if(arg_LIBRARY)
    set(type STATIC_LIBRARY)
    set(file "${stem}${CMAKE_STATIC_LIBRARY_SUFFIX}")
    set(passed BUILT)
  endif()
  set(${name}_FILE "${file}" PARENT_SCOPE)
  set(${name}_LOG "${stem}.log" PARENT_SCOPE)
  # Run from its directory: cmake -E env would take a path with = for a variable.
  get_filename_component(named "${file}" NAME)
  set(command "./${named}" ${arg_ARGS})
  if(arg_JUDGE)
    list(INSERT command 1 "./${named}")
  endif()
  if(CMAKE_CROSSCOMPILING)
    list(PREPEND command ${CMAKE_CROSSCOMPILING_EMULATOR})
  endif()
  # Unoptimised, which bears on no check and halves the wait; the runtime library from this scope.
  list(APPEND arg_COMPILE ${_factorial_unoptimised})
  if(arg_RUNTIME)
    set(CMAKE_MSVC_RUNTIME_LIBRARY "${arg_RUNTIME}")
  endif()

  # What the program's build takes that try_compile does not (IPO, the standard libraries, CMake's
  # PIE options, the configuration and its link flags); then the directory's settings, and the
  # check's own options after them, in the program's order, generator expressions as there.
  set(flags "")
  foreach(variable IN ITEMS CMAKE_INTERPROCEDURAL_OPTIMIZATION
      CMAKE_INTERPROCEDURAL_OPTIMIZATION_${cfg} CMAKE_CXX_STANDARD_LIBRARIES
      CMAKE_CXX_LINK_PIE_SUPPORTED CMAKE_CXX_LINK_NO_PIE_SUPPORTED)
    if(DEFINED ${variable})
      list(APPEND flags "-D${variable}=${${variable}}")
    endif()
  endforeach()
  get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  if(multi_config)
    list(APPEND flags "-DCMAKE_CONFIGURATION_TYPES=${config}")
  endif()
  set(config_link "")  # (a library has no link: try_compile would give these to its archiver)
  if(NOT arg_LIBRARY)
    separate_arguments(config_link NATIVE_COMMAND "${CMAKE_EXE_LINKER_FLAGS_${cfg}}")
  endif()
  set(settings "")
  foreach(property IN ITEMS COMPILE_OPTIONS COMPILE_DEFINITIONS LINK_OPTIONS LINK_LIBRARIES)
    get_directory_property(items ${property})
    set(value "")
    # What names a target of the build's own (a parent's link_libraries of one, as it is or in a
    # generator expression) is left to the build's confirmation, as the check's project has no such
    # target; ::@ marks where a directory's begin, and is dropped too.
    foreach(item IN LISTS items)
      string(REGEX MATCHALL "[^$<>:,]+" words "${item}")
      foreach(word IN LISTS words)
        if(TARGET "${word}")
          get_target_property(imported "${word}" IMPORTED)
          if(NOT imported)
            set(item "::@")
          endif()
        endif()
      endforeach()
      if(NOT item MATCHES "^::@")
        list(APPEND value "${item}")
      endif()
    endforeach()
    set_property(TARGET _factorial_directory_settings PROPERTY INTERFACE_${property} "${value}")
    string(APPEND settings "\n${property}: ${value}")
  endforeach()
  set_target_properties(_factorial_check_options PROPERTIES
    INTERFACE_COMPILE_OPTIONS "${arg_COMPILE}" INTERFACE_LINK_OPTIONS "${arg_LINK}")

  # Its inputs: those above, what try_compile takes from this scope (cmake-commands(7)), and the
  # contents of its sources, the headers they include and its libraries. (A library is not linked.)
  set(run CMAKE_EXE_LINKER_FLAGS CMAKE_LINKER_TYPE command)
  if(arg_LIBRARY)
    set(run "")
  endif()
  foreach(variable IN ITEMS CMAKE_GENERATOR CMAKE_GENERATOR_PLATFORM CMAKE_GENERATOR_TOOLSET
      CMAKE_TOOLCHAIN_FILE CMAKE_CXX_COMPILER CMAKE_CXX_COMPILER_ARG1 CMAKE_CXX_COMPILER_VERSION
      CMAKE_CXX_COMPILER_TARGET CMAKE_CXX_COMPILER_EXTERNAL_TOOLCHAIN CMAKE_CXX_FLAGS
      CMAKE_CXX_FLAGS_${cfg} CMAKE_CXX_STANDARD CMAKE_CXX_STANDARD_REQUIRED CMAKE_CXX_EXTENSIONS
      CMAKE_POSITION_INDEPENDENT_CODE CMAKE_ENABLE_EXPORTS CMAKE_EXECUTABLE_ENABLE_EXPORTS
      CMAKE_LINK_SEARCH_START_STATIC CMAKE_LINK_SEARCH_END_STATIC CMAKE_MSVC_RUNTIME_LIBRARY
      CMAKE_SYSROOT CMAKE_SYSROOT_COMPILE CMAKE_SYSROOT_LINK CMAKE_OSX_SYSROOT
      CMAKE_OSX_ARCHITECTURES CMAKE_OSX_DEPLOYMENT_TARGET ${CMAKE_TRY_COMPILE_PLATFORM_VARIABLES}
      ${run})
    string(APPEND settings "\n${variable}: ${${variable}}")
  endforeach()
  set(inputs "${type}|${flags}|${config_link}|${arg_COMPILE}|${arg_LINK}|${arg_LIBRARIES}|\
${arg_DLLS}|${settings}")
  set(here "${CMAKE_CURRENT_FUNCTION_LIST_DIR}")
  foreach(input IN LISTS arg_SOURCES arg_LIBRARIES ITEMS "${here}/executable.hpp"
      "${here}/link_parts.hpp" "${here}/system_dll.hpp")
    if(TARGET "${input}")
      get_target_property(input "${input}" LOCATION)
    endif()
    if(EXISTS "${input}" AND NOT IS_DIRECTORY "${input}")
      file(MD5 "${input}" hash)
      string(APPEND inputs "|${hash}")
    endif()
  endforeach()
  string(MD5 key "${inputs}")
  set(cached "FACTORIAL_CHECK_${name}_${cfg}")
  if("${${cached}}" STREQUAL key AND EXISTS "${file}" AND EXISTS "${file}.ran")
    set(${name}_STATUS ${passed} PARENT_SCOPE)
    set(${name}_SAID "${${cached}_SAID}" PARENT_SCOPE)
    return()
  endif()

  file(REMOVE "${file}" "${file}.ran")
  set(CMAKE_TRY_COMPILE_CONFIGURATION "${config}")
  set(CMAKE_TRY_COMPILE_TARGET_TYPE ${type})
  # Make builds a check's sources one at a time unless told otherwise (Ninja needs no telling).
  set(makeflags "$ENV{MAKEFLAGS}")
  if(NOT DEFINED ENV{MAKEFLAGS} AND CMAKE_GENERATOR MATCHES "Makefiles")
    set(ENV{MAKEFLAGS} -j)
  endif()
  # try_compile keeps its result in the cache, under a name of this project's own, read and dropped.
  try_compile(FACTORIAL_CHECK_BUILT "${dir}/build" SOURCES ${arg_SOURCES}
    CMAKE_FLAGS ${flags} LINK_OPTIONS ${config_link}
    LINK_LIBRARIES _factorial_directory_settings _factorial_check_options ${arg_LIBRARIES}
    OUTPUT_VARIABLE build_output COPY_FILE "${file}")
  set(ENV{MAKEFLAGS} "${makeflags}")
  set(status UNBUILT)
  if(FACTORIAL_CHECK_BUILT AND arg_LIBRARY)
    set(status BUILT)
  elseif(FACTORIAL_CHECK_BUILT AND CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(status BUILDS)
  elseif(FACTORIAL_CHECK_BUILT)
    set(status FAILS)
  endif()
  unset(FACTORIAL_CHECK_BUILT CACHE)
  set(ran "")
  set(exit_code "")
  if(status STREQUAL "FAILS")
    if(arg_DLLS)
      file(COPY ${arg_DLLS} DESTINATION "${dir}")
    endif()
    # Its coverage and profile data are removed after it, as in confirm_link.cmake.
    set(profile "${dir}/profile")
    file(MAKE_DIRECTORY "${profile}")
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env "GCOV_PREFIX=${profile}"
      "LLVM_PROFILE_FILE=${profile}/%p.profraw" "GMON_OUT_PREFIX=${profile}/gmon.out" ${command}
      WORKING_DIRECTORY "${dir}" TIMEOUT ${FACTORIAL_CHECK_TIMEOUT}
      RESULT_VARIABLE exit_code OUTPUT_VARIABLE ran ERROR_VARIABLE ran)
    file(REMOVE_RECURSE "${profile}")
  endif()
  set(said "")
  if(ran MATCHES "(^|\n)link: ([^\n]*)")
    set(said "${CMAKE_MATCH_2}")
  endif()
  string(STRIP "${ran}" ran)
  string(JOIN " " command_text ${command})
  # What it said, less a passing judge's lines and a sanitizer's stack frames (indented).
  string(REGEX REPLACE "(^|\n)(479001600|link: [^\n]*|[ \t][^\n]*)" "" complaint "${ran}")
  string(STRIP "${complaint}" complaint)
  string(REGEX REPLACE "\n+" "; " complaint ": ${complaint}")
  set(why "builds, but exits with ${exit_code}${complaint}")
  if(exit_code STREQUAL "0" AND (said OR NOT arg_JUDGE))
    set(status RUNS)
  elseif(exit_code MATCHES "timeout")
    set(status HANGS)
    set(why "builds, but had not ended after ${FACTORIAL_CHECK_TIMEOUT} s${complaint}")
  elseif(exit_code STREQUAL "0")
    set(why "builds and exits with 0, but does not say what its link is (does \
\"${command_text}\" run it?)")
  elseif(status STREQUAL "FAILS" AND NOT exit_code MATCHES "^[0-9]+$")
    set(why "builds, but its run fails: ${exit_code}${complaint}")  # a signal, or no start
  elseif(status STREQUAL "UNBUILT")
    # The first line that says why, as the compiler or the linker says it (not the driver's
    # summary of it; a warning too, as the checks make the linker's fatal).
    string(REGEX REPLACE "[^\n]*(collect2: error|linker command failed)[^\n]*" "" output
      "${build_output}")
    string(REGEX MATCH "[^\n]*(error:|warning:|unknown |unrecognized |cannot |can not |\
undefined reference)[^\n]*" first "${output}")
    string(STRIP "${first}" first)
    string(REGEX REPLACE " \\(\\)$" "" why "does not build (${first})")
  endif()
  string(REGEX REPLACE ": $" "" why "${why}")

  string(JOIN " " compile_text ${arg_COMPILE})
  string(JOIN " " link_text ${config_link} ${arg_LINK} ${arg_LIBRARIES})
  file(WRITE "${stem}.log" "The check ${name} for the configuration \"${config}\": ${status}\n\
${arg_SOURCES}, compiled with \"${compile_text}\", linked with \"${link_text}\", set up with \
\"${flags}\" and:${settings}\n\n--- The compiler and the linker said:\n${build_output}\n\n\
--- ${command_text} exited with \"${exit_code}\" and said:\n${ran}\n")
  if(status STREQUAL passed)
    file(WRITE "${file}.ran" "")
    set(${cached} "${key}" CACHE INTERNAL "Inputs of a check that passed")
    set(${cached}_SAID "${said}" CACHE INTERNAL "What a check that passed said of itself")
  endif()
  set(${name}_STATUS ${status} PARENT_SCOPE)
  set(${name}_SAID "${said}" PARENT_SCOPE)
  set(${name}_WHY "${why}" PARENT_SCOPE)
endfunction()

# --- The fast link ------------------------------------------------------------------------------

# factorial_fast_link(<target> OPTION <option> PRINTS <line>)
# Links <target> for the fastest start its platform has, as the cache option <option> asks (AUTO,
# ON or OFF): in each configuration, the first candidate link, less the parts the settings refuse,
# whose judge (link_check.cpp, linked so) starts and finds its parts in itself. Leaves the parts in
# FACTORIAL_LINK_PARTS_<CONFIG>, warns (ON: stops) of each part it goes without, and why.
function(factorial_fast_link target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "OPTION;PRINTS" "")
  set(option "${arg_OPTION}")
  factorial_mode(mode ${option})
  # Each part: its name, what the program is without it, the link options that add it, and the
  # flags that refuse it (the user's choice, which stands). Every candidate is compiled as a PIE's
  # code, and linked so too, for IPO's code.
  set(static_pie "static PIE" "it needs the loader, which makes its start several times slower"
    -static-pie REFUSED_BY -static -no-pie "the shared library [^;]*")
  set(pie PIE "its addresses are not randomised" -pie REFUSED_BY -static -no-pie)
  set(packed_relocs "packed relative relocations" "its start is slower"
    LINKER:-z,pack-relative-relocs REFUSED_BY -static -no-pie LINKER:-z,nopack-relative-relocs)
  set(full_relro "full RELRO" "what it binds at start stays writable" LINKER:-z,relro
    LINKER:-z,now REFUSED_BY LINKER:-z,norelro LINKER:-z,lazy)
  set(gc_sections "section GC" "it is larger" LINKER:--gc-sections
    REFUSED_BY LINKER:--no-gc-sections)
  set(static_runtime "static runtimes" "it needs the toolchain's DLLs (libstdc++, libgcc, \
libwinpthread) on its path to start" -static)
  set(pie_compile ${CMAKE_CXX_COMPILE_OPTIONS_PIE})
  set(fatal_warnings LINKER:--fatal-warnings)
  if(factorial_msvc_abi)
    set(static_runtime "static runtimes" "it needs the Visual C++ runtime DLLs installed to start")
    set(static_runtime_runtime "MultiThreaded$<$<CONFIG:Debug>:Debug>")
    set(fatal_warnings LINKER:/WX)
    set_property(TARGET ${target} PROPERTY MSVC_RUNTIME_LIBRARY "MultiThreaded$<$<CONFIG:Debug>:\
Debug>$<$<NOT:$<IN_LIST:static_runtime,$<TARGET_PROPERTY:FACTORIAL_LINK_PARTS_\
${factorial_config_id}>>>:DLL>")
  endif()
  set(parts "")
  if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF" AND NOT MSVC)
    # The whole link, then without each part in turn, so that a part the toolchain refuses costs
    # that part alone; then the PIE with what each PIE has, the PIE, and the ordinary link.
    set(parts static_pie pie packed_relocs full_relro gc_sections)
    set(candidates "static_pie pie packed_relocs full_relro gc_sections"
      "static_pie pie full_relro gc_sections" "pie packed_relocs full_relro gc_sections"
      "static_pie pie packed_relocs gc_sections" "static_pie pie packed_relocs full_relro"
      "pie full_relro gc_sections" pie "")
  elseif(WIN32)
    set(parts static_runtime)
    set(candidates static_runtime "")
  endif()
  foreach(part IN LISTS parts)
    cmake_parse_arguments(${part} "" "" REFUSED_BY ${${part}})
    list(POP_FRONT ${part}_UNPARSED_ARGUMENTS ${part}_title ${part}_cost)
    set(${part}_link ${${part}_UNPARSED_ARGUMENTS})
  endforeach()

  # Nothing is checked, nor confirmed, under OFF or where no check can be.
  set(why "when cross-compiling without CMAKE_CROSSCOMPILING_EMULATOR, no check can run the \
program to show that a fast link works")
  if(NOT parts)
    set(why "${CMAKE_SYSTEM_NAME} has no static link")
  elseif(NOT CMAKE_CROSSCOMPILING OR CMAKE_CROSSCOMPILING_EMULATOR)
    set(why "")
  endif()
  set(check OFF)
  if(why AND mode STREQUAL "ON")
    message(FATAL_ERROR "${option} is ${${option}}, but ${why}: -D${option}=AUTO builds the \
ordinary executable.")
  elseif(why AND parts AND mode STREQUAL "AUTO")
    message(WARNING "${target} has no fast link: ${why}.")
  elseif(NOT why AND NOT mode STREQUAL "OFF")
    set(check ON)
  endif()
  # CMake's own -pie (POSITION_INDEPENDENT_CODE, once check_pie_supported() has run) would come
  # after -static-pie and undo it: the fast link makes the PIE.
  get_target_property(position_independent ${target} POSITION_INDEPENDENT_CODE)
  if(check AND position_independent AND CMAKE_CXX_LINK_PIE_SUPPORTED)
    set_property(TARGET ${target} PROPERTY POSITION_INDEPENDENT_CODE)
    unset(CMAKE_POSITION_INDEPENDENT_CODE)  # for the checks, as for the program
  endif()

  get_property(multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)
  cmake_path(SET docs NORMALIZE "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/../docs/build.md")
  set(here "${CMAKE_CURRENT_FUNCTION_LIST_DIR}")
  set(judges "")  # per configuration, the judge of the link chosen
  set(static_configs "")  # and those whose program is a static PIE, or needs MinGW-w64's DLLs
  set(dll_configs "")
  factorial_configurations(configs)
  foreach(entry IN LISTS configs)
    string(REGEX REPLACE "^-$" "" config "${entry}")
    string(TOUPPER "${config}" cfg)
    set(label "${target} (${config})")
    if(NOT multi_config)
      set(label ${target})
    endif()
    _factorial_link_flags(flags ${target} "${config}")
    set(refused "")
    foreach(part IN LISTS parts)
      list(JOIN ${part}_REFUSED_BY "|" patterns)
      set(${part}_refusal "")
      if(patterns AND flags MATCHES "(^|;)(${patterns})(;|$)")
        set(${part}_refusal "${CMAKE_MATCH_2}")
        list(APPEND refused ${part})
      endif()
    endforeach()
    # The candidates, less the parts refused, in order, each once; after a failure, the rest link
    # the judge compiled once into a library (not under IPO, whose objects its index may not hold,
    # nor with the MSVC ABI, where /Zi has them name a PDB that try_compile removes, which LNK4099
    # under /WX would fail). With -w, as the user's -Werror=<warning> is for the program's code.
    set(chosen "")
    set(said "the platform's ordinary executable, unchecked")
    set(tried "")
    set(library "")
    foreach(candidate IN LISTS candidates)
      string(REPLACE " " ";" candidate "${candidate}")
      list(REMOVE_ITEM candidate ${refused} "")
      string(MAKE_C_IDENTIFIER "link_${candidate}" name)
      string(REGEX REPLACE "^link_$" "link_ordinary" name "${name}")
      if(NOT check OR name IN_LIST tried)
        continue()
      endif()
      set(${name}_LINK ${pie_compile})
      set(runtime "")
      foreach(part IN LISTS candidate)
        list(APPEND ${name}_LINK ${${part}_link})
        list(APPEND runtime ${${part}_runtime})
      endforeach()
      if("static_pie" IN_LIST candidate)
        list(REMOVE_ITEM ${name}_LINK ${pie_link})  # -static-pie is a PIE's link, in its place
      endif()
      set(sources "${here}/link_check.cpp" "${here}/executable.cpp")
      if(tried AND NOT library AND NOT factorial_msvc_abi AND NOT CMAKE_INTERPROCEDURAL_OPTIMIZATION
          AND NOT CMAKE_INTERPROCEDURAL_OPTIMIZATION_${cfg})
        _factorial_check(judge "${config}" SOURCES ${sources} COMPILE ${pie_compile} -w LIBRARY)
        set(library "${judge_STATUS}")
      endif()
      set(libraries "")
      if(library STREQUAL "BUILT" AND NOT runtime)
        set(sources "${here}/link_only.cpp")
        set(libraries "${judge_FILE}")
      endif()
      _factorial_check(${name} "${config}" SOURCES ${sources} JUDGE ARGS ${candidate}
        COMPILE ${pie_compile} -w LIBRARIES ${libraries} RUNTIME "${runtime}"
        LINK ${fatal_warnings} ${${name}_LINK})
      if(${name}_STATUS STREQUAL "RUNS")
        set(chosen ${candidate})
        break()
      elseif(${name}_STATUS STREQUAL "HANGS")
        break()  # the next would hang too, and hold configure as long
      endif()
      list(APPEND tried ${name})
      set(${name}_PARTS ${candidate})
    endforeach()
    if(check AND ${name}_STATUS STREQUAL "RUNS")
      set(said "${${name}_SAID}")
    elseif(check)
      set(what "with this compiler (${CMAKE_CXX_COMPILER}) and these settings")
      set(advice "Where ${target} itself builds with them, -D${option}=OFF builds it unchecked.")
      if(CMAKE_CROSSCOMPILING AND NOT ${name}_STATUS STREQUAL "UNBUILT")
        set(what "and run by the emulator CMAKE_CROSSCOMPILING_EMULATOR \
(${CMAKE_CROSSCOMPILING_EMULATOR}: a list, the program, then each argument)")
        set(advice "Give an emulator that runs it, or none (-DCMAKE_CROSSCOMPILING_EMULATOR=) for \
the ordinary executable, unchecked and untested.")
      endif()
      message(FATAL_ERROR "A C++ program that writes to std::cout, compiled and linked as \
${target} is ${what}, ${${name}_WHY}. The settings, and all that was said, are in \
${${name}_LOG}. ${advice}")
    endif()

    # What it goes without, and why: what refuses a part (once for the parts it refuses together),
    # or what the first of the failed candidates with it and the fewest other parts lacking said.
    set(reasons "")
    set(known "")
    set(refusal "")
    foreach(part IN LISTS parts)
      string(JOIN " " own ${${part}_link} ${${part}_runtime})
      set(fewest 99)
      foreach(failed IN LISTS tried)
        set(lacked ${${failed}_PARTS})
        list(REMOVE_ITEM lacked ${chosen} "")
        list(LENGTH lacked count)
        if(part IN_LIST lacked AND count LESS fewest)
          set(fewest ${count})
          set(evidence ${failed})
        endif()
      endforeach()
      if(check AND ${part}_refusal AND ${part}_refusal STREQUAL refusal)
        list(POP_BACK reasons previous)
        list(APPEND reasons "${previous}, ${${part}_title}")
      elseif(check AND ${part}_refusal)
        list(APPEND reasons "${${part}_refusal} refuses its ${${part}_title}")
      elseif(check AND NOT part IN_LIST chosen)
        set(known " What is known to cause such failures is in ${docs}, \"When a part fails\".")
        list(APPEND reasons "without its ${${part}_title}, ${${part}_cost}: linked with ${own}, \
the judge ${${evidence}_WHY} (all it said is in ${${evidence}_LOG})")
      endif()
      set(refusal "${${part}_refusal}")
    endforeach()
    string(JOIN "; " text "${label} goes without part of its fast link: " ${reasons})
    string(REPLACE ": ; " ": " text "${text}.${known}")
    if(reasons AND mode STREQUAL "ON")
      message(SEND_ERROR "${option} is ${${option}}, but ${text} -D${option}=AUTO builds without \
it.")
    elseif(reasons)
      message(WARNING "${text}")
    endif()

    # What the program is, as its judge found itself, and the part it bears no mark of.
    if("gc_sections" IN_LIST chosen)
      string(APPEND said ", ${gc_sections_title}")
    endif()
    if(NOT mode STREQUAL "ON" OR NOT reasons)
      message(STATUS "${label}: ${said}")
    endif()
    string(MAKE_C_IDENTIFIER "${cfg}" id)
    set_property(TARGET ${target} PROPERTY FACTORIAL_LINK_PARTS_${id} ${chosen})
    _factorial_in_configs(when "${entry}")
    if(check)
      target_compile_options(${target} PRIVATE "$<${when}:${pie_compile}>")
      target_link_options(${target} PRIVATE "$<${when}:${${name}_LINK}>")
      string(APPEND judges "$<${when}:${${name}_FILE}>")
    endif()
    if("static_pie" IN_LIST chosen)
      list(APPEND static_configs "${entry}")
    elseif(WIN32 AND NOT factorial_msvc_abi AND NOT chosen)
      list(APPEND dll_configs "${entry}")
    endif()
  endforeach()

  # No run path where the program is a static PIE, which loads no library: CMake's padding of one,
  # for install to rewrite, breaks it at start.
  if(static_configs)
    _factorial_in_configs(when ${static_configs})
    foreach(property IN ITEMS BUILD_RPATH INSTALL_RPATH)
      get_target_property(path ${target} ${property})
      if(path)
        list(TRANSFORM path REPLACE ".+" "$<$<NOT:${when}>:\\0>")
        set_property(TARGET ${target} PROPERTY ${property} "${path}")
      endif()
    endforeach()
    set_property(TARGET ${target} PROPERTY INSTALL_RPATH_USE_LINK_PATH OFF)
  endif()
  if(dll_configs)
    _factorial_in_configs(when ${dll_configs})
    _factorial_copy_toolchain_dlls(${target} "${when}")
  endif()
  # Each build has the judge of the link chosen read the program's file, and runs the program,
  # which must print <line> and exit with 0 (confirm_link.cmake, whose messages name <option>).
  if(check)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND "${CMAKE_COMMAND}" "-DPROGRAM=$<TARGET_FILE:${target}>"
        "-DPROFILE=${PROJECT_BINARY_DIR}/CMakeFiles/factorial-checks/profile-$<CONFIG>"
        "-DPRINTS=${arg_PRINTS}" "-DJUDGE=${judges}"
        "-DPARTS=$<TARGET_PROPERTY:${target},FACTORIAL_LINK_PARTS_${factorial_config_id}>"
        "-DLABEL=${target}$<$<BOOL:${multi_config}>: ($<CONFIG>)>"
        "-DRUNNER=$<$<BOOL:${CMAKE_CROSSCOMPILING}>:${CMAKE_CROSSCOMPILING_EMULATOR}>"
        "-DLINKED=$<JOIN:$<TARGET_PROPERTY:${target},LINK_OPTIONS>, >" "-DOPTION=${option}"
        "-DTIMEOUT=${FACTORIAL_CHECK_TIMEOUT}" -P "${here}/confirm_link.cmake"
      COMMENT "Confirming that ${target} has the link configure chose, and runs" VERBATIM)
  endif()
endfunction()

# --- GoogleTest ---------------------------------------------------------------------------------

# factorial_find_gtest(<result-var> <target-var> <about-var> SOURCE_OPTION <option>
#                      RUNTIME <runtime-var> [LINK <option>...])
# Sets <target-var> to the GoogleTest the tests build with, where their own code builds with these
# settings: a parent's, the source tree <option> names, an installed one that a GoogleTest program
# built as the tests are (linked with the LINK options, and with the MSVC ABI with the runtime
# library <runtime-var> is set to) runs against, or Debian's source. A source tree is built as
# factorial_gtest, with no warnings and no clang-tidy. Sets <result-var> to RUNS, BUILDS (cross-
# compiling without an emulator) or NONE, and <about-var> to where it came from, or why none.
function(factorial_find_gtest result_var target_var about_var)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "SOURCE_OPTION;RUNTIME" "LINK")
  set(runs RUNS)
  if(CMAKE_CROSSCOMPILING AND NOT CMAKE_CROSSCOMPILING_EMULATOR)
    set(runs BUILDS)
  endif()
  set(found "")
  set(served OFF)  # whether an installed GoogleTest served, which shows the tests' language too
  set(runtime "")
  set(installed "no GoogleTest for this toolchain was found")
  set(instead "")
  set(source "${${arg_SOURCE_OPTION}}")
  # (CMake makes one given without a type absolute; one given as :PATH each command would resolve.)
  if(source AND NOT IS_ABSOLUTE "${source}")
    message(FATAL_ERROR "${arg_SOURCE_OPTION} is \"${source}\", a relative path, which could be \
taken from more than one directory: give it as an absolute path.")
  endif()
  foreach(prefix IN ITEMS GTest:: "")
    if(TARGET ${prefix}gtest AND TARGET ${prefix}gtest_main AND NOT found)
      set(found ${prefix}gtest)
      set(about "the GoogleTest this build already has (${prefix}gtest)")
    endif()
  endforeach()
  if(NOT found AND NOT source)
    find_package(GTest QUIET)
  endif()
  # With the MSVC ABI, the tests take the runtime library GoogleTest was built with: the DLL one
  # (CMake's and vcpkg's default) or the static one (its own); DLLs of its own go beside the check.
  set(runtimes -)
  if(factorial_msvc_abi)
    set(runtimes "MultiThreaded$<$<CONFIG:Debug>:Debug>DLL" "MultiThreaded$<$<CONFIG:Debug>:\
Debug>")
  endif()
  set(dlls "")
  foreach(location IN ITEMS "" _RELEASE _DEBUG _RELWITHDEBINFO _MINSIZEREL)
    foreach(target IN ITEMS GTest::gtest_main GTest::gtest)
      if(TARGET ${target} AND WIN32)
        get_target_property(dll ${target} IMPORTED_LOCATION${location})
        list(APPEND dlls ${dll})
      endif()
    endforeach()
  endforeach()
  list(FILTER dlls INCLUDE REGEX "[.][Dd][Ll][Ll]$")
  factorial_configurations(configs)
  foreach(candidate IN LISTS runtimes)
    if(found OR NOT GTest_FOUND)
      break()
    endif()
    string(REGEX REPLACE "^-$" "" candidate "${candidate}")
    string(MAKE_C_IDENTIFIER "gtest${candidate}" name)
    set(served ON)
    foreach(entry IN LISTS configs)
      string(REGEX REPLACE "^-$" "" config "${entry}")
      _factorial_check(${name} "${config}" SOURCES "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/\
gtest_check.cpp" COMPILE ${CMAKE_CXX_COMPILE_OPTIONS_PIE} -w LINK ${arg_LINK}
        LIBRARIES GTest::gtest_main RUNTIME "${candidate}" DLLS ${dlls})
      if(NOT ${name}_STATUS MATCHES "^(RUNS|BUILDS)$")
        set(served OFF)
        set(installed "the GoogleTest at ${GTest_DIR}${GTEST_LIBRARY} does not serve: a program \
using it, built as the tests are, ${${name}_WHY} (what the compiler, the linker and the program \
said is in ${${name}_LOG})")
        set(instead ", as the GoogleTest at ${GTest_DIR}${GTEST_LIBRARY} does not serve these \
settings (${${name}_LOG} says why)")
        break()
      endif()
    endforeach()
    if(served)
      set(found GTest::gtest)
      set(runtime "${candidate}")
      string(REGEX REPLACE ".+DLL$" ", with the DLL runtime library (/MD)" kind "${candidate}")
      string(REGEX REPLACE ".+Debug>$" ", with the static runtime library (/MT)" kind "${kind}")
      set(about "GoogleTest from ${GTest_DIR}${GTEST_LIBRARY}${kind}")
    endif()
  endforeach()
  # The tests' own code catches exceptions, as tests_check.cpp does; a GoogleTest that served did.
  foreach(entry IN LISTS configs)
    if(served)
      break()
    endif()
    string(REGEX REPLACE "^-$" "" config "${entry}")
    _factorial_check(tests_build "${config}" SOURCES "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/\
tests_check.cpp" COMPILE ${CMAKE_CXX_COMPILE_OPTIONS_PIE} -w LINK ${arg_LINK})
    set(why "nothing here runs them: a program built as they are")
    if(tests_build_STATUS STREQUAL "UNBUILT")
      set(why "they catch exceptions, and with these settings a program that catches one")
    endif()
    if(NOT tests_build_STATUS MATCHES "^(RUNS|BUILDS)$")
      set(${result_var} NONE PARENT_SCOPE)
      set(${about_var} "${why} ${tests_build_WHY} (the settings, and what the compiler, the \
linker and the program said, are in ${tests_build_LOG})." PARENT_SCOPE)
      return()
    endif()
  endforeach()
  if(NOT found AND NOT source AND EXISTS /usr/src/googletest/googletest/src/gtest-all.cc)
    set(source /usr/src/googletest)
  endif()
  if(NOT found AND source)
    set(dir "${source}/googletest")  # its root, or (where it holds src/) its googletest directory
    if(EXISTS "${source}/src/gtest-all.cc")
      set(dir "${source}")
    elseif(NOT EXISTS "${dir}/src/gtest-all.cc")
      message(FATAL_ERROR "${arg_SOURCE_OPTION} is \"${source}\", which holds no \
googletest/src/gtest-all.cc: point it at a GoogleTest source tree.")
    endif()
    find_package(Threads REQUIRED)
    add_library(factorial_gtest STATIC EXCLUDE_FROM_ALL "${dir}/src/gtest-all.cc")
    target_include_directories(factorial_gtest SYSTEM PUBLIC "${dir}/include")
    target_include_directories(factorial_gtest PRIVATE "${dir}")
    target_link_libraries(factorial_gtest PUBLIC Threads::Threads)
    target_compile_options(factorial_gtest PRIVATE -w)
    set_target_properties(factorial_gtest PROPERTIES COMPILE_WARNING_AS_ERROR OFF
      CXX_CLANG_TIDY "" POSITION_INDEPENDENT_CODE ON)
    set(found factorial_gtest)
    set(about "GoogleTest built from ${source}${instead}")
  elseif(NOT found)
    set(runs NONE)
    set(about "${installed}. Install a GoogleTest built for this compiler (on Debian and Ubuntu \
the package libgtest-dev, or googletest for its source; Homebrew's googletest; vcpkg's gtest), or \
set ${arg_SOURCE_OPTION} to a GoogleTest source tree, or GTest_DIR to a GoogleTest built for this \
toolchain.")
  endif()
  set(${result_var} ${runs} PARENT_SCOPE)
  set(${target_var} ${found} PARENT_SCOPE)
  set(${about_var} "${about}" PARENT_SCOPE)
  set(${arg_RUNTIME} "${runtime}" PARENT_SCOPE)
endfunction()
