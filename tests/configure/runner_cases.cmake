# The configure cases' runner's own cases, on tests/configure/runner-fixture: a check that holds
# must pass, and one that does not must fail, saying why. Each is a CTest test,
# configure-runner.<name>, that passes only where the runner printed what the case says after
# SAYS (nothing: it passed), or, after SKIPS_SAYING, the reason it skipped for.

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
runner_case(fails_on_a_status_line_it_only_begins SAYS "no STATUS line matches /fixture: config/"
  CONFIGURE STATUS "fixture: config")
runner_case(counts_a_deprecation_warning SAYS ""
  CONFIGURE -DFIXTURE_DEPRECATION=ON WARNINGS 2 WARNING "deprecated, as asked")
runner_case(fails_on_parts_too_few SAYS "the parts for \"Release\" are \"a b c\", not \"a b\""
  CONFIGURE -DFIXTURE_PARTS=ON PARTS Release a b)
runner_case(fails_on_parts_where_none_should_be
  SAYS "the parts for \"Release\" are \"a b c\", not \"\""
  CONFIGURE -DFIXTURE_PARTS=ON PARTS Release)
runner_case(fails_on_a_test_count_not_listed SAYS "CTest lists 1 tests, where there should be 2"
  CONFIGURE -DFIXTURE_TESTS=ON TESTS 2)
runner_case(fails_on_a_test_that_should_have_skipped
  SAYS "tests/skips --all holds the run to passes, and fails"
  CONFIGURE -DFIXTURE_TESTS=ON CTEST SKIPS passes)
runner_case(fails_on_a_file_that_should_be_missing SAYS "there is a fails.sh, and should be none"
  CONFIGURE MISSING fails.sh)
runner_case(fails_on_an_edit_that_matches_nothing
  SAYS "/no such text/ matches nothing in CMakeLists.txt"
  COPY EDIT CMakeLists.txt "no such text" "x")
runner_case(takes_each_tree_afresh SAYS ""
  CONFIGURE -DFIXTURE_FAILS=ON FAILS TREE tree CONFIGURE)
runner_case(skips_where_a_program_is_missing
  SKIPS_SAYING "it needs no-such-program, which is not found"
  REQUIRES cmake no-such-program CONFIGURE)
runner_case(clears_the_callers_settings SAYS ""
  CALLER_ENVIRONMENT "CC=from-the-caller;CXX=from-the-caller;CFLAGS=from-the-caller;\
CXXFLAGS=from-the-caller;CPPFLAGS=from-the-caller;LDFLAGS=from-the-caller;\
CMAKE_BUILD_TYPE=from-the-caller;CMAKE_CONFIGURATION_TYPES=from-the-caller;\
CMAKE_GENERATOR_PLATFORM=from-the-caller;CMAKE_GENERATOR_TOOLSET=from-the-caller;\
CMAKE_EXPORT_COMPILE_COMMANDS=from-the-caller;CMAKE_CXX_COMPILER_LAUNCHER=from-the-caller;\
CMAKE_CXX_LINKER_LAUNCHER=from-the-caller;CMAKE_INSTALL_PREFIX=from-the-caller;\
CTEST_PARALLEL_LEVEL=from-the-caller"
  CONFIGURE STATUS "fixture: the caller's \\[\\]")
