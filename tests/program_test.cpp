#include <filesystem>
#include <iostream>
#include <map>
#include <ostream>
#include <sstream>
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

// What starts a program of this build: the emulator a cross build runs its programs with, if any.
// A Windows program starts Windows programs itself, even when an emulator (Wine) runs this one.
std::vector<std::string> command_for(const std::string& path)
{
    std::vector<std::string> command;
#if !defined(_WIN32)
    for (const char* part : {FACTORIAL_RUNNER}) {
        if (*part != '\0') {
            command.emplace_back(part);
        }
    }
#endif
    command.push_back(path);
    return command;
}

std::string report() { return "The factorial of 12 == 479001600" + line_end(); }

enum class Environment { own, empty, crowded, grouping_locale, unknown_locale };

// One way to start the program, as plain data: each field defaults to the ordinary run, and each
// `with` sets one, so that any set-up can be put together from them.
struct Case {
    const char* name = "";
    Stdout out = Stdout::pipe;
    Sigpipe sigpipe = Sigpipe::default_action;
    std::vector<std::string> args{};
    std::string input{};
    Environment environment = Environment::own;

    [[nodiscard]] Case with(Stdout where, Sigpipe how = Sigpipe::default_action) const
    {
        Case changed = *this;
        changed.out = where;
        changed.sigpipe = how;
        return changed;
    }
    [[nodiscard]] Case with(std::vector<std::string> arguments) const
    {
        Case changed = *this;
        changed.args = std::move(arguments);
        return changed;
    }
    [[nodiscard]] Case with(std::string standard_input) const
    {
        Case changed = *this;
        changed.input = std::move(standard_input);
        return changed;
    }
    [[nodiscard]] Case with(Environment kind) const
    {
        Case changed = *this;
        changed.environment = kind;
        return changed;
    }
};

void PrintTo(const Case& test_case, std::ostream* out) { *out << test_case.name; }

std::string name_of(const testing::TestParamInfo<Case>& info) { return info.param.name; }

// Under each of these the program reads nothing, so it writes the same line.
std::vector<Case> writing_cases()
{
    return {
        Case{"on_a_pipe"},
        Case{"on_a_file"}.with(Stdout::file),
        Case{"with_arguments"}.with(std::vector<std::string>{"5", "0", "-1", "-n", "13", "--help"}),
        Case{"with_input"}.with(std::string("5\n0\n-1\n")),
        Case{"with_no_environment"}.with(Environment::empty),
        Case{"with_a_crowded_environment"}.with(Environment::crowded),
        Case{"in_a_locale_that_groups_digits"}.with(Environment::grouping_locale),
        Case{"in_a_locale_that_does_not_exist"}.with(Environment::unknown_locale),
    };
}

// Under each of these the line cannot be written.
std::vector<Case> failing_cases()
{
    return {
        Case{"on_a_full_disk"}.with(Stdout::full_disk),
        Case{"with_standard_output_closed"}.with(Stdout::closed),
        Case{"on_a_pipe_with_no_reader_and_sigpipe_ignored"}.with(Stdout::gone_reader,
                                                                  Sigpipe::ignored),
        Case{"on_a_pipe_with_no_reader_and_sigpipe_blocked"}.with(Stdout::gone_reader,
                                                                  Sigpipe::blocked),
    };
}

Case no_reader() { return Case{"on_a_pipe_with_no_reader"}.with(Stdout::gone_reader); }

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

// Makes `launch` what `test_case` asks for; skips the test, with the reason, where that cannot be
// done here.
void launch_for(const Case& test_case, Launch& launch)
{
    launch.out = test_case.out;
    launch.sigpipe = test_case.sigpipe;
    launch.args = test_case.args;
    launch.input = test_case.input;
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
        set_variables(*launch.environment, {"LANG=xx_XX.UTF-8", "LC_ALL=xx_XX.UTF-8"});
        break;
    case Environment::grouping_locale:
        // Where the program links libstdc++ statically (the static PIE), std::locale("") takes
        // the locale's name but not its digit grouping, so this case cannot see a program that
        // imbues it there; the unknown locale's still can, and this one does in a dynamic build.
        launch.environment = own_environment();
        if (const char* why = add_grouping_locale(*launch.environment, FACTORIAL_LOCALE_DIR)) {
            GTEST_SKIP() << why;
        }
        break;
    }
    if (const char* why = cannot_launch(launch)) {
        GTEST_SKIP() << why;
    }
}

// Starts `path` as `test_case` says and waits for it; skips where the case cannot be made here,
// and fails when it cannot start or does not end by the deadline.
void start(const std::string& path, const Case& test_case, Launch& launch, Outcome& outcome)
{
    launch_for(test_case, launch);
    if (testing::Test::IsSkipped()) {
        return;
    }
    ASSERT_NO_FATAL_FAILURE(run_program(command_for(path), launch, outcome));
    ASSERT_TRUE(outcome.started) << outcome.err;
    ASSERT_FALSE(outcome.timed_out) << path << " had not ended after "
                                    << launch.deadline.count() << " ms, and was killed";
}

// Starts the program as the case says before each test, so that a test body holds only what it
// expects.
class ProgramRun : public testing::TestWithParam<Case> {
protected:
    void SetUp() override { start(program(), GetParam(), launch, outcome); }

    Launch launch;
    Outcome outcome;
};

}  // namespace

// The program reads no arguments, input, environment or locale: under each it writes the same line.
class WritesTheLine : public ProgramRun {};

TEST_P(WritesTheLine, AndSucceeds)
{
    EXPECT_EQ(outcome.out, report());
    EXPECT_EQ(outcome.err, "");
    EXPECT_TRUE(outcome.exited) << "killed by signal " << outcome.signal;
    EXPECT_EQ(outcome.code, EXIT_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(Program, WritesTheLine, testing::ValuesIn(writing_cases()), name_of);

// Standard output is the program's only output, so a failure to write it shows only in the status.
class FailsQuietly : public ProgramRun {};

TEST_P(FailsQuietly, WhenTheLineCannotBeWritten)
{
    EXPECT_EQ(outcome.err, "");
    EXPECT_TRUE(outcome.exited) << "killed by signal " << outcome.signal;
    EXPECT_EQ(outcome.code, EXIT_FAILURE);
}

INSTANTIATE_TEST_SUITE_P(Program, FailsQuietly, testing::ValuesIn(failing_cases()), name_of);

// As with other Unix tools, a pipeline whose reader has gone ends the program by SIGPIPE. Where
// there is no SIGPIPE (Windows), the write fails, and so does the program, quietly.
TEST(Program, StopsWhenThePipeHasNoReader)
{
    Launch launch;
    Outcome outcome;
    ASSERT_NO_FATAL_FAILURE(start(program(), no_reader(), launch, outcome));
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

namespace {

// The parts of the fast link, as the build names them: a part it names that is not here fails to
// compile, and one here that the test below does not handle is a compiler warning (-Wswitch).
enum LinkPart { static_pie, packed_relocs, gc_sections, static_runtime };

}  // namespace

// The build hands over the parts of the link it chose, so a program linked otherwise fails here.
TEST(Program, HasTheLinkTheBuildChose)
{
    const std::vector<LinkPart> chosen{FACTORIAL_LINK_PARTS};
    if (chosen.empty()) {
        GTEST_SKIP() << "the build chose the platform's ordinary link";
    }
    const Executable executable = read_executable(program());
    ASSERT_NE(executable.format, "") << program() << " is not an executable this test can read";
    for (const LinkPart part : chosen) {
        switch (part) {
        case static_pie:
            EXPECT_FALSE(executable.interpreter) << "a static PIE names no program interpreter";
            break;
        case packed_relocs:
            EXPECT_TRUE(executable.packed_relocations) << "packed relocations need a DT_RELR entry";
            break;
        case gc_sections:
            break;  // section garbage collection leaves no mark to look for
        case static_runtime:
            EXPECT_FALSE(executable.imports.empty()) << "every Windows program imports a system DLL";
            for (const std::string& library : executable.imports) {
                EXPECT_TRUE(is_system_library(program(), library))
                    << library << " is not a system DLL";
            }
            break;
        }
    }
}

namespace {

// What the probe must report when started as `test_case` says, line by line: the lines of its
// report that a case sets. The probe's locale line is expected only where the case sets the
// locale, as this machine's own decides it elsewhere.
std::map<std::string, std::string> expected_report(const Case& test_case, const Launch& launch)
{
    std::map<std::string, std::string> lines;
    std::string arguments;
    for (const std::string& arg : test_case.args) {
        arguments += " [" + arg + "]";
    }
    lines["arguments"] = arguments;
    std::string input = test_case.input;
    for (std::size_t end = input.find('\n'); end != std::string::npos; end = input.find('\n', end)) {
        input.replace(end, 1, "\\n");
    }
    lines["input"] = " [" + input + "]";
    // An empty environment is checked apart, as a system may add its own to it.
    if (test_case.environment != Environment::empty) {
        const std::size_t size =
            launch.environment ? launch.environment->size() : own_environment().size();
        lines["environment"] = " " + std::to_string(size);
    }
    if (test_case.environment == Environment::grouping_locale) {
        lines["locale"] = " 1,000";
    }
    if (test_case.environment == Environment::unknown_locale) {
        lines["locale"] = " refused";
    }
    const std::map<Stdout, const char*> kinds = {{Stdout::pipe, " pipe"},
                                                 {Stdout::file, " file"},
                                                 {Stdout::full_disk, " device"},
                                                 {Stdout::closed, " closed"},
                                                 {Stdout::gone_reader, " pipe"}};
    lines["stdout"] = kinds.at(test_case.out);
    if (sigpipe_signal() != 0) {
        lines["sigpipe"] = test_case.sigpipe == Sigpipe::ignored   ? " ignored, unblocked"
                           : test_case.sigpipe == Sigpipe::blocked ? " default, blocked"
                                                                   : " default, unblocked";
    }
    return lines;
}

std::map<std::string, std::string> lines_of(const std::string& report)
{
    std::map<std::string, std::string> lines;
    std::istringstream text(report);
    for (std::string line; std::getline(text, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();  // standard error in text mode
        }
        const std::size_t colon = line.find(':');
        lines[line.substr(0, colon)] = colon == std::string::npos ? "" : line.substr(colon + 1);
    }
    return lines;
}

std::vector<Case> every_case()
{
    std::vector<Case> cases = writing_cases();
    for (const Case& test_case : failing_cases()) {
        cases.push_back(test_case);
    }
    cases.push_back(no_reader());
    return cases;
}

// Starts the probe, in place of the program, as each case starts the program. This process's own
// SIGPIPE is set against what the case asks for first, so that a set-up the harness failed to
// make shows in the probe's report rather than passing on what this process happened to have.
class StartsTheProbe : public testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        const Sigpipe asked = GetParam().sigpipe;
        ASSERT_NO_FATAL_FAILURE(
            set_own_sigpipe(asked != Sigpipe::ignored, asked != Sigpipe::blocked));
        start(FACTORIAL_PROBE, GetParam(), launch, outcome);
        set_own_sigpipe(false, false);
    }

    Launch launch;
    Outcome outcome;
};

}  // namespace

// The harness: each way the tests start the program takes effect. The probe reports what it got,
// and the report, output and status must be what the case asked for; a set-up the harness dropped
// fails here even though the program under test is right.
TEST_P(StartsTheProbe, AsTheCaseSays)
{
    const std::map<std::string, std::string> said = lines_of(outcome.err);
    for (const auto& [line, expected] : expected_report(GetParam(), launch)) {
        const auto found = said.find(line);
        EXPECT_EQ(found == said.end() ? "(no such line)" : found->second, expected)
            << "the probe's \"" << line << "\" line; it reported:\n"
            << outcome.err;
    }
    // None of this process's environment, though the system may add its own: Wine puts nine
    // entries of its own in an empty one.
    if (GetParam().environment == Environment::empty) {
        const auto found = said.find("environment");
        ASSERT_NE(found, said.end()) << outcome.err;
        const std::size_t size = std::stoul(found->second);
        EXPECT_TRUE(size == 0 || size < own_environment().size())
            << "the probe had " << size << " environment entries, this process "
            << own_environment().size();
    }
    const Stdout out = GetParam().out;
    if (out == Stdout::pipe || out == Stdout::file) {
        EXPECT_EQ(outcome.out, "probe\n");
        EXPECT_TRUE(outcome.exited && outcome.code == 0)
            << "exited: " << outcome.exited << ", code " << outcome.code;
    }
    else if (out == Stdout::gone_reader && GetParam().sigpipe == Sigpipe::default_action &&
             sigpipe_signal() != 0) {
        EXPECT_FALSE(outcome.exited) << "exited with " << outcome.code;
        EXPECT_EQ(outcome.signal, sigpipe_signal());
    }
    else {
        EXPECT_EQ(outcome.out, "");
        EXPECT_TRUE(outcome.exited && outcome.code == 1)
            << "exited: " << outcome.exited << ", code " << outcome.code;
    }
}

INSTANTIATE_TEST_SUITE_P(Harness, StartsTheProbe, testing::ValuesIn(every_case()), name_of);

// A program that does not end is killed at the deadline, and the case fails rather than waits.
TEST(Harness, EndsAProgramAtTheDeadline)
{
    Launch launch;
    launch.args = {"--forever"};
    launch.deadline = std::chrono::milliseconds(100);
    Outcome outcome;
    ASSERT_NO_FATAL_FAILURE(run_program(command_for(FACTORIAL_PROBE), launch, outcome));
    ASSERT_TRUE(outcome.started) << outcome.err;
    EXPECT_TRUE(outcome.timed_out);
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
