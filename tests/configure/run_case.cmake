# Runs the configure case CASE of cases.cmake (cmake -P), as CMake's own RunCMake tests run theirs:
# each step configures, builds or tests a scratch tree, and what follows a step checks what it
# printed and left. Takes CASE, SOURCE_DIR (the project's source), SCRATCH (a directory of the
# case's own), GENERATOR and COMPILER (the build's, which the case uses unless it says otherwise)
# and JOBS (how many jobs its builds run at once); and CASES, the table (runner_cases.cmake holds
# the runner's own cases, on a fixture of their own; cases.cmake, the default, the project's).
#
# A case is configure_case(<name> <keyword> <arg>... ...), its keywords in the order they run:
#   REQUIRES <program>...        skips the case unless every program (or absolute path) is found
#   REQUIRES_CMAKE <version>     skips it under an older CMake
#   PARENT                       the tree is tests/subproject, a project that embeds this one
#   FIXTURE                      the tree is tests/configure/runner-fixture (the runner's cases)
#   COPY [<name>]                the tree is a copy of this project's build files, program and
#                                tests, in SCRATCH/<name> (source), which EDIT may change
#   EDIT <file> <regex> <text>   replaces what <regex> matches in the copy's <file> with <text>
#   GENERATOR <generator>        in place of the build's
#   TREE <name>                  the steps after it take a tree of that name, in SCRATCH, afresh
#                                (default: tree)
#   JOBS <count>                 how many processors its builds take (default 1)
#   ENVIRONMENT <var>=<value>    sets an environment variable for its steps
#   CONFIGURE [<arg>...]         configures the tree (afresh the first time), in SOURCE_DIR
#   BUILD [<arg>...]             builds it, running JOBS jobs at once
#   CTEST [<arg>...]             runs its tests, except the configure cases, JOBS at once
#   INSTALL [<arg>...]           installs it into the tree's directory `installed`
# and after a step, what it must have done (each step must succeed unless it FAILS):
#   FAILS                        it failed
#   STATUS <regex>               configure printed a STATUS line ("-- " and <regex>, whole)
#   NO_STATUS <regex>            it printed none such
#   WARNING <regex>              a warning, its text on one line, matches <regex>
#   WARNINGS <count>             it printed <count> warnings
#   ERROR <regex>                it failed with an error whose text matches <regex>
#   OUTPUT <regex>               its output, on one line, matches <regex>
#   NO_OUTPUT <regex>            and does not
#   LOG <file-regex> <regex>     its output names a check log, CMakeFiles/factorial-checks/
#                                <file-regex>, which holds <regex>
#   PARTS <config> [<part>...]   the parts left in FACTORIAL_LINK_PARTS_<CONFIG> ("-": no type)
#   CACHE <variable> <regex>     the cache holds <variable>, its value matching <regex>
#   FILE <path> <regex>          the file at <path> in the tree holds <regex>
#   EXISTS <path>, MISSING <path>  the tree holds <path>, or does not
#   RUNS <path> <regex>          the program at <path> in the tree exits with 0, its output
#                                matching <regex>
#   TESTS <count>                CTest lists <count> tests, the configure cases aside
#   SKIPS <set>...               tests/skips --all holds CTest's last run in the tree to the sets
#                                of tests/expected-skips
#   DEPENDS <target> <target>... the build system builds each of the others before <target>, as
#                                CMake's file API reports it
cmake_minimum_required(VERSION 3.21)

# The case sees none of the caller's own settings, which CMake would take as its defaults.
foreach(variable IN ITEMS CC CXX CFLAGS CXXFLAGS CPPFLAGS LDFLAGS CMAKE_BUILD_TYPE
    CMAKE_CONFIGURATION_TYPES CMAKE_GENERATOR CMAKE_GENERATOR_PLATFORM CMAKE_GENERATOR_TOOLSET
    CMAKE_TOOLCHAIN_FILE CMAKE_EXPORT_COMPILE_COMMANDS CMAKE_CXX_COMPILER_LAUNCHER
    CMAKE_CXX_LINKER_LAUNCHER CMAKE_INSTALL_PREFIX CTEST_PARALLEL_LEVEL)
  unset(ENV{${variable}})
endforeach()
set(tree "${SCRATCH}/tree")
string(ASCII 31 separator)  # a character no message holds

function(fail)
  string(JOIN "" text ${ARGN})
  message(FATAL_ERROR "configure case ${CASE}: ${text}\n--- What the step printed:\n${printed}")
endfunction()

# Says why the case skips, as CTest finds it, and ends it: a case its test does not mark as
# skipped fails.
function(skip why)
  message("configure case skipped: ${why}")
  message(FATAL_ERROR "The case ${CASE} cannot run here.")
endfunction()

# Checks the step that ran last against what it had to do.
function(check_result)
  if(step AND NOT step_result STREQUAL "0" AND NOT fails)
    fail("`${step}` failed (${step_result}), where it should succeed")
  elseif(step AND step_result STREQUAL "0" AND fails)
    fail("`${step}` succeeded, where it should fail")
  endif()
endfunction()

# Runs the command in the list `command`, which may hold arguments with semicolons of their own.
function(run_step)
  execute_process(COMMAND ${command} WORKING_DIRECTORY "${SOURCE_DIR}"
    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(JOIN " " text ${command})
  set(step "${text}" PARENT_SCOPE)
  set(step_result "${result}" PARENT_SCOPE)
  set(printed "${out}${err}" PARENT_SCOPE)
  set(stdout "${out}" PARENT_SCOPE)
  # What a step printed on one line, as CMake wraps a message's lines where it likes.
  string(REGEX REPLACE "[ \t\r\n]+" " " flat "${out} ${err}")
  set(flat "${flat}" PARENT_SCOPE)
  # Each warning and error as one line: its heading's text, then its message, with any semicolon
  # in it kept from splitting it into two (as `separator` while it is in the lists).
  set(warnings "")
  set(errors "")
  string(REPLACE ";" "${separator}" err_kept "${err}")
  string(REGEX MATCHALL "CMake (Warning|Deprecation Warning|Error)[^\n]*\n(\n|  [^\n]*\n)*" notes
    "${err_kept}")
  foreach(note IN LISTS notes)
    string(REGEX REPLACE "[ \t\r\n]+" " " note "${note}")
    if(note MATCHES "^CMake Error")
      list(APPEND errors "${note}")
    else()
      list(APPEND warnings "${note}")
    endif()
  endforeach()
  set(warnings "${warnings}" PARENT_SCOPE)
  set(errors "${errors}" PARENT_SCOPE)
endfunction()

# Sets <var> to the names of the targets that the build builds before <target>, from the reply of
# CMake's file API to the codemodel query.
function(target_dependencies var target)
  file(GLOB index "${tree}/.cmake/api/v1/reply/index-*.json")
  file(READ "${index}" text)
  string(JSON codemodel GET "${text}" reply codemodel-v2 jsonFile)
  file(READ "${tree}/.cmake/api/v1/reply/${codemodel}" text)
  string(JSON count LENGTH "${text}" configurations 0 targets)
  set(names "")
  set(file "")
  math(EXPR last "${count} - 1")
  foreach(i RANGE ${last})
    string(JSON id GET "${text}" configurations 0 targets ${i} id)
    string(JSON name GET "${text}" configurations 0 targets ${i} name)
    set(name_of_${id} "${name}")
    if(name STREQUAL target)
      string(JSON file GET "${text}" configurations 0 targets ${i} jsonFile)
    endif()
  endforeach()
  if(NOT file)
    fail("the build has no target ${target}")
  endif()
  file(READ "${tree}/.cmake/api/v1/reply/${file}" text)
  string(JSON count ERROR_VARIABLE none LENGTH "${text}" dependencies)
  set(found "")
  if(count)
    math(EXPR last "${count} - 1")
    foreach(i RANGE ${last})
      string(JSON id GET "${text}" dependencies ${i} id)
      list(APPEND found "${name_of_${id}}")
    endforeach()
  endif()
  set(${var} "${found}" PARENT_SCOPE)
endfunction()

# Appends to the list `command` the arguments in the list `args`, keeping their own semicolons.
macro(append_args)
  foreach(arg IN LISTS args)
    string(REPLACE ";" "\\;" arg "${arg}")
    list(APPEND command "${arg}")
  endforeach()
endmacro()

function(configure_case name)
  if(NOT name STREQUAL CASE)
    return()
  endif()
  set(found ON PARENT_SCOPE)
  set(project "${SOURCE_DIR}")
  set(generator "${GENERATOR}")
  set(configured OFF)
  set(step "")
  set(fails OFF)
  set(keywords REQUIRES REQUIRES_CMAKE PARENT FIXTURE COPY EDIT GENERATOR TREE JOBS ENVIRONMENT
    CONFIGURE BUILD CTEST INSTALL FAILS
    STATUS NO_STATUS WARNING WARNINGS ERROR OUTPUT NO_OUTPUT LOG PARTS CACHE FILE EXISTS MISSING
    RUNS TESTS SKIPS DEPENDS)
  # Each keyword is done once its arguments are all read: at the next keyword, or at the end.
  set(keyword "")
  set(args "")
  foreach(item IN LISTS ARGN ITEMS END)
    if(NOT item IN_LIST keywords AND NOT item STREQUAL "END")
      string(REPLACE ";" "\\;" item "${item}")
      list(APPEND args "${item}")
      continue()
    endif()

    if(keyword STREQUAL "REQUIRES")
      foreach(program IN LISTS args)
        if(IS_ABSOLUTE "${program}")
          set(found_program "${program}")
          if(NOT EXISTS "${program}")
            set(found_program "")
          endif()
        else()
          unset(found_program)  # a variable already set is not searched for again
          find_program(found_program ${program} PATHS /usr/lib/wine NO_CACHE)
        endif()
        if(NOT found_program)
          skip("it needs ${program}, which is not found here")
        endif()
      endforeach()
    elseif(keyword STREQUAL "REQUIRES_CMAKE" AND CMAKE_VERSION VERSION_LESS args)
      skip("it needs CMake ${args}, and this is ${CMAKE_VERSION}")
    elseif(keyword STREQUAL "PARENT")
      set(project "${SOURCE_DIR}/tests/subproject")
    elseif(keyword STREQUAL "FIXTURE")
      set(project "${CMAKE_CURRENT_LIST_DIR}/runner-fixture")
    elseif(keyword STREQUAL "COPY")
      set(project "${SCRATCH}/source")
      if(args)
        set(project "${SCRATCH}/${args}")
      endif()
      file(REMOVE_RECURSE "${project}")
      file(COPY "${SOURCE_DIR}/CMakeLists.txt" "${SOURCE_DIR}/main.cpp" "${SOURCE_DIR}/cmake"
        "${SOURCE_DIR}/tests" DESTINATION "${project}")
    elseif(keyword STREQUAL "EDIT")
      list(GET args 0 path)
      list(GET args 1 pattern)
      list(GET args 2 replacement)
      file(READ "${project}/${path}" text)
      string(REGEX REPLACE "${pattern}" "${replacement}" edited "${text}")
      if(edited STREQUAL text)
        fail("/${pattern}/ matches nothing in ${path}")
      endif()
      file(WRITE "${project}/${path}" "${edited}")
    elseif(keyword STREQUAL "GENERATOR")
      set(generator "${args}")
    elseif(keyword STREQUAL "TREE")
      set(tree "${SCRATCH}/${args}")
      set(configured OFF)
    elseif(keyword STREQUAL "ENVIRONMENT")
      string(REGEX MATCH "^([^=]*)=(.*)$" pair "${args}")
      set(ENV{${CMAKE_MATCH_1}} "${CMAKE_MATCH_2}")
    elseif(keyword MATCHES "^(CONFIGURE|BUILD|CTEST|INSTALL)$")
      check_result()
      set(fails OFF)
      if(keyword STREQUAL "CONFIGURE")
        set(command "${CMAKE_COMMAND}" -S "${project}" -B "${tree}")
        if(NOT configured)
          file(REMOVE_RECURSE "${tree}")
          # Asks for the codemodel, for DEPENDS.
          file(WRITE "${tree}/.cmake/api/v1/query/codemodel-v2" "")
          list(APPEND command -G "${generator}")
          if(NOT args MATCHES "(^|;)(--toolchain|-DCMAKE_CXX_COMPILER=)")
            list(APPEND command "-DCMAKE_CXX_COMPILER=${COMPILER}")
          endif()
          if(project STREQUAL "${SOURCE_DIR}/tests/subproject")
            list(APPEND command "-DFACTORIAL_SOURCE_DIR=${SOURCE_DIR}")
          endif()
          # Reports the parts of factorial's link, for PARTS.
          list(APPEND command
            "-DCMAKE_PROJECT_factorial_INCLUDE=${CMAKE_CURRENT_LIST_DIR}/report_parts.cmake")
          set(configured ON)
        endif()
      elseif(keyword STREQUAL "BUILD")
        set(command "${CMAKE_COMMAND}" --build "${tree}" --parallel ${JOBS})
      elseif(keyword STREQUAL "INSTALL")
        set(command "${CMAKE_COMMAND}" --install "${tree}" --prefix "${tree}/installed")
      else()
        set(command "${CMAKE_CTEST_COMMAND}" --test-dir "${tree}" --output-on-failure
          --parallel ${JOBS} -LE configure)
      endif()
      append_args()
      run_step()
    elseif(keyword STREQUAL "FAILS")
      set(fails ON)
    elseif(keyword MATCHES "^(NO_)?STATUS$")
      string(REGEX MATCHALL "(^|\n)-- ${args}(\n|$)" lines "${stdout}")
      if(keyword STREQUAL "STATUS" AND NOT lines)
        fail("no STATUS line matches /${args}/")
      elseif(keyword STREQUAL "NO_STATUS" AND lines)
        fail("a STATUS line matches /${args}/, and none should")
      endif()
    elseif(keyword MATCHES "^(WARNING|ERROR)$")
      if(keyword STREQUAL "WARNING")
        set(notes "${warnings}")
      else()
        set(notes "${errors}")
        set(fails ON)
      endif()
      set(matched OFF)
      foreach(note IN LISTS notes)
        string(REPLACE "${separator}" ";" note "${note}")
        if(note MATCHES "${args}")
          set(matched ON)
        endif()
      endforeach()
      if(NOT matched)
        string(TOLOWER "${keyword}" kind)
        fail("no ${kind} matches /${args}/")
      endif()
    elseif(keyword STREQUAL "WARNINGS")
      list(LENGTH warnings count)
      if(NOT count EQUAL args)
        fail("${count} warnings, where there should be ${args}")
      endif()
    elseif(keyword MATCHES "^(NO_)?OUTPUT$")
      if(keyword STREQUAL "OUTPUT" AND NOT flat MATCHES "${args}")
        fail("the output does not match /${args}/")
      elseif(keyword STREQUAL "NO_OUTPUT" AND flat MATCHES "${args}")
        fail("the output matches /${args}/, and should not")
      endif()
    elseif(keyword STREQUAL "LOG")
      list(GET args 0 name)
      list(GET args 1 pattern)
      if(NOT flat MATCHES "CMakeFiles/factorial-checks/${name}")
        fail("the output names no log that matches /${name}/")
      endif()
      file(GLOB_RECURSE logs "${tree}/*.log")
      list(FILTER logs INCLUDE REGEX "/CMakeFiles/factorial-checks/${name}$")
      if(NOT logs)
        fail("there is no log that matches /${name}/")
      endif()
      list(GET logs 0 log)
      file(READ "${log}" text)
      if(NOT text MATCHES "${pattern}")
        fail("${log} does not hold /${pattern}/:\n${text}")
      endif()
    elseif(keyword STREQUAL "PARTS")
      list(POP_FRONT args config)
      string(REGEX REPLACE "^-$" "" config "${config}")
      string(JOIN " " expected ${args})
      if(NOT stdout MATCHES "\n-- configure case: parts \\(${config}\\): ([^\n]*)")
        fail("no parts are reported for the configuration \"${config}\"")
      elseif(NOT CMAKE_MATCH_1 STREQUAL expected)
        fail("the parts for \"${config}\" are \"${CMAKE_MATCH_1}\", not \"${expected}\"")
      endif()
    elseif(keyword STREQUAL "CACHE")
      list(GET args 0 variable)
      list(GET args 1 pattern)
      file(STRINGS "${tree}/CMakeCache.txt" entry REGEX "^${variable}:[^=]*=")
      string(REGEX REPLACE "^[^=]*=" "" value "${entry}")
      if(NOT entry OR NOT value MATCHES "${pattern}")
        fail("the cache's ${variable} is \"${value}\", not /${pattern}/")
      endif()
    elseif(keyword STREQUAL "FILE")
      list(GET args 0 path)
      list(GET args 1 pattern)
      if(NOT EXISTS "${tree}/${path}")
        fail("there is no ${path}")
      endif()
      file(READ "${tree}/${path}" text)
      if(NOT text MATCHES "${pattern}")
        fail("${path} does not hold /${pattern}/:\n${text}")
      endif()
    elseif(keyword STREQUAL "EXISTS" AND NOT EXISTS "${tree}/${args}")
      fail("there is no ${args}")
    elseif(keyword STREQUAL "MISSING" AND EXISTS "${tree}/${args}")
      fail("there is a ${args}, and should be none")
    elseif(keyword STREQUAL "RUNS")
      list(GET args 0 path)
      list(GET args 1 pattern)
      execute_process(COMMAND "${tree}/${path}" RESULT_VARIABLE result OUTPUT_VARIABLE out
        ERROR_VARIABLE out)
      if(NOT result STREQUAL "0" OR NOT out MATCHES "${pattern}")
        fail("${path} exited with \"${result}\" after printing \"${out}\", not /${pattern}/")
      endif()
    elseif(keyword STREQUAL "DEPENDS")
      list(POP_FRONT args dependent)
      target_dependencies(dependencies "${dependent}")
      foreach(dependency IN LISTS args)
        if(NOT dependency IN_LIST dependencies)
          fail("the build does not build ${dependency} before ${dependent}, only: ${dependencies}")
        endif()
      endforeach()
    elseif(keyword STREQUAL "SKIPS")
      execute_process(COMMAND bash "${SOURCE_DIR}/tests/skips" --all "${tree}" ${args}
        RESULT_VARIABLE result OUTPUT_VARIABLE listed ERROR_VARIABLE listed)
      if(NOT result STREQUAL "0")
        fail("tests/skips --all holds the run to ${args}, and fails:\n${listed}")
      endif()
    elseif(keyword STREQUAL "TESTS")
      execute_process(COMMAND "${CMAKE_CTEST_COMMAND}" --test-dir "${tree}" -N -LE configure
        OUTPUT_VARIABLE listed RESULT_VARIABLE result)
      if(NOT listed MATCHES "\nTotal Tests: ([0-9]+)" OR NOT CMAKE_MATCH_1 EQUAL args)
        fail("CTest lists ${CMAKE_MATCH_1} tests, where there should be ${args}:\n${listed}")
      endif()
    endif()
    string(CONCAT keyword "${item}")  # not set(): it takes CACHE as its own keyword
    set(args "")
  endforeach()
  check_result()
endfunction()

if(NOT CASES)
  set(CASES cases.cmake)
endif()
function(runner_case name)
  cmake_parse_arguments(PARSE_ARGV 1 runner "" "SAYS;SKIPS_SAYING;CALLER_ENVIRONMENT" "")
  configure_case(${name} FIXTURE ${runner_UNPARSED_ARGUMENTS})
  set(found "${found}" PARENT_SCOPE)
endfunction()
include("${CMAKE_CURRENT_LIST_DIR}/${CASES}")
if(NOT found)
  message(FATAL_ERROR "There is no configure case \"${CASE}\" in ${CASES}.")
endif()
