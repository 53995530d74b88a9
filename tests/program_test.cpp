#include <filesystem>
#include <iostream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "executable.hpp"
#include "run_program.hpp"

namespace {

// The program under test: the one this build made, unless the command line names another.
std::string& program()
{
    static std::string path = FACTORIAL_PROGRAM;
    return path;
}

// What starts it: the emulator a cross build runs its programs with, if any. A Windows program
// starts Windows programs itself, even when an emulator (Wine) runs this one.
std::vector<std::string> program_command()
{
    std::vector<std::string> command;
#if !defined(_WIN32)
    for (const char* part : {FACTORIAL_RUNNER}) {
        if (*part != '\0') {
            command.emplace_back(part);
        }
    }
#endif
    command.push_back(program());
    return command;
}

std::string report() { return "The factorial of 12 == 479001600" + line_end(); }

Launch to(Stdout out, Sigpipe sigpipe = Sigpipe::default_action)
{
    Launch launch;
    launch.out = out;
    launch.sigpipe = sigpipe;
    return launch;
}

Launch with_args(std::vector<std::string> args)
{
    Launch launch;
    launch.args = std::move(args);
    return launch;
}

Launch with_input(std::string input)
{
    Launch launch;
    launch.input = std::move(input);
    return launch;
}

enum class Environment { own, empty, crowded, grouping_locale, unknown_locale };

struct Case {
    const char* name;
    Launch launch;
    Environment environment;
};

void PrintTo(const Case& test_case, std::ostream* out) { *out << test_case.name; }

std::string name_of(const testing::TestParamInfo<Case>& info) { return info.param.name; }

// Names a program could take its number from, and enough others to crowd the environment.
std::vector<std::string> crowded_environment()
{
    std::vector<std::string> environment = own_environment();
    for (const char* name : {"N", "NUMBER", "FACTORIAL", "FACTORIAL_N", "ARG", "INPUT", "VALUE"}) {
        environment.push_back(std::string(name) + "=5");
    }
    for (int i = 0; i < 300; ++i) {
        environment.push_back("FILLER_" + std::to_string(i) + "=" + std::string(40, 'x'));
    }
    return environment;
}

// Runs the program as `test_case` says; skips the test, with the reason, where that cannot be done.
void run(const Case& test_case, Outcome& outcome)
{
    Launch launch = test_case.launch;
    switch (test_case.environment) {
    case Environment::own:
        break;
    case Environment::empty:
        launch.environment.emplace();
        break;
    case Environment::crowded:
        launch.environment = crowded_environment();
        break;
    case Environment::unknown_locale:
        // A program that took its locale from the environment would fail here: std::locale("")
        // throws for a name the system does not know.
        launch.environment = own_environment();
        launch.environment->insert(launch.environment->end(),
                                   {"LANG=xx_XX.UTF-8", "LC_ALL=xx_XX.UTF-8"});
        break;
    case Environment::grouping_locale:
        launch.environment = own_environment();
        if (const char* why = add_grouping_locale(*launch.environment)) {
            GTEST_SKIP() << why;
        }
        break;
    }
    if (const char* why = cannot_launch(launch)) {
        GTEST_SKIP() << why;
    }
    ASSERT_NO_FATAL_FAILURE(run_program(program_command(), launch, outcome));
    ASSERT_TRUE(outcome.started) << outcome.err;
}

bool link_has(const std::string& part)
{
    return ("," + std::string(FACTORIAL_LINK) + ",").find("," + part + ",") != std::string::npos;
}

}  // namespace

// The program reads no arguments, input, environment or locale: under each it writes the same line.
class WritesTheLine : public testing::TestWithParam<Case> {};

TEST_P(WritesTheLine, AndSucceeds)
{
    Outcome outcome;
    ASSERT_NO_FATAL_FAILURE(run(GetParam(), outcome));
    if (IsSkipped()) {
        return;
    }
    EXPECT_EQ(outcome.out, report());
    EXPECT_EQ(outcome.err, "");
    EXPECT_TRUE(outcome.exited) << "killed by signal " << outcome.signal;
    EXPECT_EQ(outcome.code, EXIT_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(
    Program, WritesTheLine,
    testing::Values(
        Case{"on_a_pipe", to(Stdout::pipe), Environment::own},
        Case{"on_a_file", to(Stdout::file), Environment::own},
        Case{"with_arguments", with_args({"5", "0", "-1", "-n", "13", "--help"}), Environment::own},
        Case{"with_input", with_input("5\n0\n-1\n"), Environment::own},
        Case{"with_no_environment", to(Stdout::pipe), Environment::empty},
        Case{"with_a_crowded_environment", to(Stdout::pipe), Environment::crowded},
        Case{"in_a_locale_that_groups_digits", to(Stdout::pipe), Environment::grouping_locale},
        Case{"in_a_locale_that_does_not_exist", to(Stdout::pipe), Environment::unknown_locale}),
    name_of);

// Standard output is the program's only output, so a failure to write it shows only in the status.
class FailsQuietly : public testing::TestWithParam<Case> {};

TEST_P(FailsQuietly, WhenTheLineCannotBeWritten)
{
    Outcome outcome;
    ASSERT_NO_FATAL_FAILURE(run(GetParam(), outcome));
    if (IsSkipped()) {
        return;
    }
    EXPECT_EQ(outcome.err, "");
    EXPECT_TRUE(outcome.exited) << "killed by signal " << outcome.signal;
    EXPECT_EQ(outcome.code, EXIT_FAILURE);
}

INSTANTIATE_TEST_SUITE_P(
    Program, FailsQuietly,
    testing::Values(Case{"on_a_full_disk", to(Stdout::full_disk), Environment::own},
                    Case{"with_standard_output_closed", to(Stdout::closed), Environment::own},
                    Case{"on_a_pipe_with_no_reader_and_sigpipe_ignored",
                         to(Stdout::gone_reader, Sigpipe::ignored), Environment::own},
                    Case{"on_a_pipe_with_no_reader_and_sigpipe_blocked",
                         to(Stdout::gone_reader, Sigpipe::blocked), Environment::own}),
    name_of);

// As with other Unix tools, a pipeline whose reader has gone ends the program by SIGPIPE. Where
// there is no SIGPIPE (Windows), the write fails, and so does the program, quietly.
TEST(Program, StopsWhenThePipeHasNoReader)
{
    Outcome outcome;
    ASSERT_NO_FATAL_FAILURE(run({"no_reader", to(Stdout::gone_reader), Environment::own}, outcome));
    if (IsSkipped()) {
        return;
    }
    EXPECT_EQ(outcome.err, "");
    if (sigpipe_signal() != 0) {
        EXPECT_FALSE(outcome.exited) << "exited with " << outcome.code;
        EXPECT_EQ(outcome.signal, sigpipe_signal());
    }
    else {
        EXPECT_TRUE(outcome.exited);
        EXPECT_EQ(outcome.code, EXIT_FAILURE);
    }
}

// Address randomisation needs a position-independent executable, however the program is linked.
TEST(Program, IsPositionIndependent)
{
    const Executable executable = read_executable(program());
    ASSERT_NE(executable.format, "") << program() << " is not an executable this test can read";
    EXPECT_TRUE(executable.position_independent) << executable.format;
}

// The build hands over the parts of the link it chose, so a program linked otherwise fails here.
// Section garbage collection leaves no mark to look for.
TEST(Program, HasTheLinkTheBuildChose)
{
    if (std::string(FACTORIAL_LINK).empty()) {
        GTEST_SKIP() << "the build chose the platform's ordinary link";
    }
    const Executable executable = read_executable(program());
    ASSERT_NE(executable.format, "") << program() << " is not an executable this test can read";
    if (link_has("static-pie")) {
        EXPECT_FALSE(executable.interpreter) << "a static PIE names no program interpreter";
    }
    if (link_has("packed-relocs")) {
        EXPECT_TRUE(executable.packed_relocations) << "packed relocations need a DT_RELR entry";
    }
    if (link_has("static-runtime")) {
        EXPECT_FALSE(executable.imports.empty()) << "every Windows program imports a system DLL";
        for (const std::string& library : executable.imports) {
            EXPECT_TRUE(is_system_library(library)) << library << " is not a system DLL";
        }
    }
}

// Usage: factorial_test [GoogleTest options] [PROGRAM], PROGRAM being the program to test (an
// installed copy, say) in place of the one this build made.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (argc > 2) {
        std::cerr << "usage: " << argv[0] << " [GoogleTest options] [PROGRAM]\n";
        return 2;
    }
    if (argc == 2) {
        program() = std::filesystem::absolute(argv[1]).string();
    }
    return RUN_ALL_TESTS();
}
