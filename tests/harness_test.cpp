#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "cases.hpp"
#include "platform.hpp"
#include "run_program.hpp"

namespace {

// What the probe must report when started as `test_case` says, line by line: the lines of its
// report that a case sets. The probe's locale line is expected only where the case sets the
// locale, as this machine's own decides it elsewhere; the grouping case's locale is known to group
// digits, as add_grouping_locale showed before it was used.
std::map<std::string, std::string> expected_report(const Case& test_case, const Launch& launch)
{
    std::map<std::string, std::string> lines;
    std::string arguments;
    for (const std::string& arg : test_case.launch.args) {
        arguments += " [" + arg + "]";
    }
    lines["arguments"] = arguments;
    std::string input = test_case.launch.input;
    for (std::size_t end = input.find('\n'); end != std::string::npos;
         end = input.find('\n', end)) {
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
        lines["locale"] = " en_US.UTF-8";
    }
    if (test_case.environment == Environment::unknown_locale) {
        lines["locale"] = " refused";
    }
    const std::map<Stdout, const char*> kinds = {
        {Stdout::pipe, " pipe"},     {Stdout::file, " file"},        {Stdout::full_disk, " device"},
        {Stdout::closed, " closed"}, {Stdout::gone_reader, " pipe"}, {Stdout::packets, " packets"}};
    lines["stdout"] = kinds.at(test_case.launch.out);
    // Only what this process may hand down reaches the program: none of the harness's own ends.
    if (const std::optional<std::string> descriptors = inherited_descriptors()) {
        lines["descriptors"] = *descriptors;
    }
    if (sigpipe_signal() != 0) {
        const Sigpipe sigpipe = test_case.launch.sigpipe;
        lines["sigpipe"] = sigpipe == Sigpipe::ignored   ? " ignored, unblocked"
                           : sigpipe == Sigpipe::blocked ? " default, blocked"
                                                         : " default, unblocked";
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

}  // namespace

// Starts the probe, in place of the program, as each case starts the program. This process's own
// SIGPIPE is set against what the case asks for first, so that a set-up the harness failed to
// make shows in the probe's report rather than passing on what this process happened to have.
// Outside the anonymous namespace, as ProgramRun is.
class StartsTheProbe : public testing::TestWithParam<Case> {
  protected:
    void SetUp() override
    {
        const Sigpipe asked = GetParam().launch.sigpipe;
        ASSERT_NO_FATAL_FAILURE(
            set_own_sigpipe(asked != Sigpipe::ignored, asked != Sigpipe::blocked));
        start(probe(), GetParam(), launch, outcome);
        set_own_sigpipe(false, false);
    }

    Launch launch;
    Outcome outcome;
};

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
    const Stdout out = GetParam().launch.out;
    if (out == Stdout::pipe || out == Stdout::file || out == Stdout::packets) {
        EXPECT_EQ(outcome.out, "probe\n");
        EXPECT_TRUE(outcome.exited && outcome.code == 0)
            << "exited: " << outcome.exited << ", code " << outcome.code;
    }
    else if (out == Stdout::gone_reader && GetParam().launch.sigpipe == Sigpipe::default_action &&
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
    launch.deadline = std::chrono::milliseconds(50);
    Outcome outcome;
    ASSERT_NO_FATAL_FAILURE(run_program(command_for(probe()), launch, outcome));
    ASSERT_TRUE(outcome.started) << outcome.err;
    EXPECT_TRUE(outcome.timed_out);
}

namespace {

// Starts the probe in `mode` as a case would start the program.
void start_probe_in(const char* mode, std::chrono::milliseconds deadline)
{
    Case test_case = Case{"mode"}.with_arguments({mode});
    test_case.launch.deadline = deadline;
    Launch launch;
    Outcome outcome;
    start(probe(), test_case, launch, outcome);
}

}  // namespace

// A program that never ends fails its case at the deadline, and one that exits leaving something
// it started holding its standard output fails its case at once.
TEST(Harness, FailsTheCaseOfAProgramThatDoesNotEnd)
{
    EXPECT_FATAL_FAILURE(start_probe_in("--forever", std::chrono::milliseconds(50)),
                         "had not ended after 50 ms, and was killed");
    EXPECT_FATAL_FAILURE(start_probe_in("--leaving-a-child", std::chrono::seconds(30)),
                         "something it started still held its standard output");
}

// The harness reads all that a program writes, and waits for it no longer than it must: not past
// the deadline, and not past its end for something it started and left holding its output.
TEST(Harness, WaitsAsLongAsTheProgramRuns)
{
    struct Ending {
        const char* name;
        const char* mode;  // the probe's
        std::chrono::milliseconds deadline;
        const char* out;
        bool timed_out;
        bool held;
        Stdout where = Stdout::pipe;
        int writes = 0;  // with packets
    };
    const std::vector<Ending> endings = {
        {"a program that closes its output and never ends", "--forever-closed",
         std::chrono::milliseconds(50), "", true, false},
        {"a program that writes in pieces, with pauses", "--in-pieces", std::chrono::seconds(30),
         "probe\n", false, false},
        {"a program that writes in pieces, to packets", "--in-pieces", std::chrono::seconds(30),
         "probe\n", false, false, Stdout::packets, 3},
        {"a program that exits leaving a child that holds its output", "--leaving-a-child",
         std::chrono::seconds(30), "probe\n", false, true},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        Launch launch;
        launch.args = {ending.mode};
        launch.deadline = ending.deadline;
        launch.out = ending.where;
        if (cannot_launch(launch) != nullptr) {
            continue;
        }
        Outcome outcome;
        const auto start = std::chrono::steady_clock::now();
        ASSERT_NO_FATAL_FAILURE(run_program(command_for(probe()), launch, outcome));
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - start);
        ASSERT_TRUE(outcome.started) << outcome.err;
        EXPECT_EQ(outcome.out, ending.out);
        EXPECT_EQ(outcome.timed_out, ending.timed_out);
        EXPECT_EQ(outcome.held, ending.held);
        EXPECT_EQ(outcome.writes, ending.writes);
        if (!ending.timed_out) {
            EXPECT_LT(waited.count(), ending.deadline.count() / 2)
                << "ms: the harness waited for its deadline, not for the program";
            EXPECT_TRUE(outcome.exited && outcome.code == 0)
                << "exited: " << outcome.exited << ", code " << outcome.code;
        }
    }
}

// The cases start the program on a pipe with no reader with SIGPIPE at its default, ignored and
// blocked.
TEST(Harness, StartsAProgramWithEachSigpipe)
{
    std::set<Sigpipe> started;
    for (const Case& test_case : every_case()) {
        if (test_case.launch.out == Stdout::gone_reader) {
            started.insert(test_case.launch.sigpipe);
        }
    }
    EXPECT_EQ(started,
              (std::set<Sigpipe>{Sigpipe::default_action, Sigpipe::ignored, Sigpipe::blocked}));
}

// The harness's own controls: a variable set in an environment replaces that variable alone (not
// one whose name begins with its name), and this process's SIGPIPE is set as asked.
TEST(Harness, SetsAVariableAlone)
{
    std::vector<std::string> environment = {"LANG=C", "LANGUAGE=en", "LC_ALL=x", "PATH=/bin"};
    set_variables(environment, {"LANG=de_DE.UTF-8", "LC_ALL=y"});
    EXPECT_EQ(environment, (std::vector<std::string>{"LANGUAGE=en", "PATH=/bin", "LANG=de_DE.UTF-8",
                                                     "LC_ALL=y"}));
}
