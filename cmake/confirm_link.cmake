# Run after each build of a program that factorial_fast_link linked (cmake -P): the program must
# have the parts of the link configure chose, as JUDGE (the judge of that link) reads them in its
# file, and must print PRINTS and exit with 0. Settings that configure's checks did not see can
# still reach a link: where either fails, so does the build, and the program and the judge's stamp
# (<judge>.ran) are removed, so that no later build takes it for up to date and the next configure
# checks the link again. Takes PROGRAM, LABEL (what messages call it), PRINTS, JUDGE, PARTS, RUNNER
# (the emulator, if any), LINKED (the link options that reached it), OPTION (what asks for the
# link), TIMEOUT (seconds a run may take) and PROFILE, where the runs' coverage and profile data go,
# removed after them: the tests' runs alone are the user's.

function(fail what)
  file(REMOVE_RECURSE "${PROGRAM}" "${JUDGE}.ran" "${PROFILE}")
  message(FATAL_ERROR "${LABEL} ${what}. It was linked with the options \"${LINKED}\": something \
that reached its link was not in configure's checks (a parent project's target_link_options on \
${LABEL}, a library's link options, or a library of this build, say). Keep that from its link, or \
configure with -D${OPTION}=OFF for the platform's ordinary executable; the next configure checks \
the link again.")
endfunction()

file(MAKE_DIRECTORY "${PROFILE}")  # (-pg writes gmon.out where it runs, where this is none)
set(ENV{GCOV_PREFIX} "${PROFILE}")
set(ENV{LLVM_PROFILE_FILE} "${PROFILE}/%p.profraw")
set(ENV{GMON_OUT_PREFIX} "${PROFILE}/gmon.out")
execute_process(COMMAND ${RUNNER} "${JUDGE}" "${PROGRAM}" ${PARTS} TIMEOUT ${TIMEOUT}
  RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE missing)
if(NOT status STREQUAL "0" OR NOT said MATCHES "(^|\n)link: ")
  string(STRIP "${missing}" missing)
  string(REPLACE "\n" "; " missing "${missing}")
  string(REPLACE ";" ", " parts "${PARTS}")
  fail("lacks a part of the link configure chose (${parts}): ${missing} (as ${JUDGE} read it, \
and exited with \"${status}\")")
endif()
execute_process(COMMAND ${RUNNER} "${PROGRAM}" TIMEOUT ${TIMEOUT}
  RESULT_VARIABLE status OUTPUT_VARIABLE printed ERROR_VARIABLE complained)
string(REGEX REPLACE "\r?\n$" "" line "${printed}")
if(NOT status STREQUAL "0" OR NOT line STREQUAL PRINTS OR line STREQUAL printed)
  string(STRIP "${complained}" complained)
  fail("does not run as it should: it exited with \"${status}\" after printing \"${printed}\" \
and \"${complained}\" where it should print \"${PRINTS}\" and a line end, and exit with 0")
endif()
file(REMOVE_RECURSE "${PROFILE}")
