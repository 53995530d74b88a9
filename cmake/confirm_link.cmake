# Run after each build of a program that factorial_fast_link linked (cmake -P): the program must
# have the parts of the link configure chose, as INSPECTOR reads them in its file, and must print
# PRINTS and exit with 0. Settings that configure's checks did not see can still reach a link, so
# where either fails the build fails too, and the program is removed, so that no later build takes
# it for up to date; so are the checks' programs, so that a re-configure checks the link again.
# Takes PROGRAM, LABEL (what messages call it), PRINTS, INSPECTOR and PARTS (none where configure
# chose the ordinary link), RUNNER (the emulator, if any), SETTINGS (the settings configure saw),
# LINKED (the link options that reached the program), OPTION (the option that asks for the link)
# and CHECKS (where the checks' programs are).

function(fail what)
  file(REMOVE "${PROGRAM}")
  file(GLOB checks "${CHECKS}/link_*")
  list(FILTER checks EXCLUDE REGEX "[.]log$")
  if(checks)
    file(REMOVE ${checks})
  endif()
  message(FATAL_ERROR "${LABEL} ${what}. It was built with ${SETTINGS}, and linked with the \
options \"${LINKED}\". Something its link took was not in configure's checks (a parent \
project's target_link_options on ${LABEL}, its link_libraries, or a library's link options, say), \
or they are out of date: re-configure to check the link again, or configure with -D${OPTION}=OFF \
for the platform's ordinary executable.")
endfunction()

# Long enough for an emulator's first start (Wine's takes seconds); a program that never ends must
# not hold the build.
if(INSPECTOR)
  execute_process(COMMAND ${RUNNER} "${INSPECTOR}" "${PROGRAM}" ${PARTS} TIMEOUT 120
    RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE missing)
  if(NOT status STREQUAL "0")
    string(STRIP "${missing}" missing)
    string(REPLACE "\n" "; " missing "${missing}")
    string(REPLACE ";" ", " parts "${PARTS}")
    fail("lacks a part of the link configure chose (${parts}): ${missing} (as ${INSPECTOR} \
read it, and exited with \"${status}\")")
  endif()
endif()

execute_process(COMMAND ${RUNNER} "${PROGRAM}" TIMEOUT 120
  RESULT_VARIABLE status OUTPUT_VARIABLE printed ERROR_VARIABLE complained)
string(REGEX REPLACE "\r?\n$" "" line "${printed}")
if(NOT status STREQUAL "0" OR NOT line STREQUAL PRINTS OR line STREQUAL printed)
  string(STRIP "${complained}" complained)
  fail("does not run as it should: it exited with \"${status}\" after printing \"${printed}\" \
and \"${complained}\" where it should print \"${PRINTS}\" and a line end, and exit with 0")
endif()
