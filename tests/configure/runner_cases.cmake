# The configure cases' runner's own cases, on tests/configure/runner-fixture: a check that holds
# must pass, and one that does not must fail, saying why. Each is a CTest test,
# configure-runner.<name>, that passes only where the runner printed what the case says after
# SAYS (nothing: it passed).

runner_case(counts_a_warning_with_a_semicolon_once SAYS ""
  CONFIGURE WARNINGS 1 WARNING "warns once\; with a semicolon")
runner_case(fails_on_a_program_that_exits_with_an_error SAYS "fails.sh exited with .3."
  CONFIGURE RUNS fails.sh "as asked")
runner_case(fails_on_a_warning_too_many SAYS "1 warnings, where there should be 0"
  CONFIGURE WARNINGS 0)
runner_case(fails_on_a_warning_too_few SAYS "1 warnings, where there should be 2"
  CONFIGURE WARNINGS 2)
runner_case(fails_on_a_warning_not_printed SAYS "no warning matches /warns twice/"
  CONFIGURE WARNING "warns twice")
runner_case(fails_on_a_log_not_named SAYS "the output names no log that matches /fixture\\\\.log/"
  CONFIGURE -DFIXTURE_LOG=ON LOG "fixture\\.log" "what the fixture said")
runner_case(reads_a_log_named SAYS ""
  CONFIGURE -DFIXTURE_LOG=ON -DFIXTURE_NAMES_LOG=ON LOG "fixture\\.log" "what the fixture said")
runner_case(fails_on_a_step_that_should_fail_but_succeeds SAYS ".*succeeded, where it should fail"
  CONFIGURE FAILS)
runner_case(fails_on_a_step_that_fails SAYS ".*failed \\(1\\), where it should succeed"
  CONFIGURE -DFIXTURE_FAILS=ON)
runner_case(fails_on_an_error_not_printed SAYS "no error matches /something else/"
  CONFIGURE -DFIXTURE_FAILS=ON ERROR "something else")
runner_case(fails_on_a_status_not_printed SAYS "no STATUS line matches /fixture: other/"
  CONFIGURE STATUS "fixture: other")
runner_case(clears_the_callers_build_type SAYS "" CALLER_ENVIRONMENT CMAKE_BUILD_TYPE=Debug
  CONFIGURE STATUS "fixture: build type \\[\\]")
