# Run after each build of a program that factorial_fast_link linked (cmake -P): the program must
# have the parts of the link configure chose, as JUDGE (the check program of that link) reads them
# in its file, and must print PRINTS and exit with 0. Settings that configure's checks did not see
# can still reach a link, so where either fails the build fails too, and the program is removed,
# so that no later build takes it for up to date; so are the checks' stamps, so that a
# re-configure checks the link again.
# Takes PROGRAM, LABEL (what messages call it), PRINTS, JUDGE and PARTS (none where configure
# checked no link), RUNNER (the emulator, if any), SETTINGS (the settings configure saw), LINKED
# (the link options that reached the program), OPTION (the option that asks for the link) and
# CHECKS (where the checks are). Where GCOV_PREFIX is set, the runs' coverage data went there, and
# is removed.

function(forget_profiles)
  if(DEFINED ENV{GCOV_PREFIX})
    file(REMOVE_RECURSE "$ENV{GCOV_PREFIX}")
  endif()
endfunction()

function(fail what)
  file(REMOVE "${PROGRAM}")
  file(GLOB stamps "${CHECKS}/*.ran")
  if(stamps)
    file(REMOVE ${stamps})
  endif()
  forget_profiles()
  set(way_out "re-configure to check the link again, or configure with -D${OPTION}=OFF for the \
platform's ordinary executable")
  if(NOT JUDGE)
    set(way_out "see that it runs here, as configure checked no link")
  endif()
  message(FATAL_ERROR "${LABEL} ${what}. It was built with ${SETTINGS}, and linked with the \
options \"${LINKED}\". Something its link took was not in configure's checks (a parent \
project's target_link_options on ${LABEL}, a library's link options, or a library of this build, \
say), or they are out of date: ${way_out}.")
endfunction()

# Long enough for an emulator's first start (Wine's takes seconds); a program that never ends must
# not hold the build.
if(JUDGE)
  execute_process(COMMAND ${RUNNER} "${JUDGE}" "${PROGRAM}" ${PARTS} TIMEOUT 120
    RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE missing)
  if(NOT status STREQUAL "0" OR NOT said MATCHES "(^|\n)link: ")
    string(STRIP "${missing}" missing)
    string(REPLACE "\n" "; " missing "${missing}")
    string(REPLACE ";" ", " parts "${PARTS}")
    fail("lacks a part of the link configure chose (${parts}): ${missing} (as ${JUDGE} read it, \
and exited with \"${status}\")")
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
forget_profiles()
