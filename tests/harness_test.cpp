#include <chrono>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#if !defined(_WIN32)
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "cases.hpp"
#include "platform.hpp"
#include "run_program.hpp"
#if defined(FACTORIAL_STAND_IN)
#include "stand_in.hpp"
#endif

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

#if !defined(_WIN32)
TEST(Harness, SetsItsOwnSigpipe)
{
    const auto state = [] {
        struct sigaction action {};
        sigaction(SIGPIPE, nullptr, &action);
        sigset_t mask{};
        sigprocmask(SIG_BLOCK, nullptr, &mask);
        return std::make_pair(action.sa_handler == SIG_IGN, sigismember(&mask, SIGPIPE) == 1);
    };
    for (const auto& [ignored, blocked] :
         {std::make_pair(true, false), std::make_pair(false, true), std::make_pair(true, true)}) {
        ASSERT_NO_FATAL_FAILURE(set_own_sigpipe(ignored, blocked));
        EXPECT_EQ(state(), std::make_pair(ignored, blocked));
    }
    ASSERT_NO_FATAL_FAILURE(set_own_sigpipe(false, false));
    EXPECT_EQ(state(), std::make_pair(false, false));
}

// Sets this process's variable as `entry` (NAME=value) says until the scope ends, for the
// harness's own use of it.
struct ScopedVariable {
    std::string name;
    std::optional<std::string> was;

    explicit ScopedVariable(const std::string& entry) : name(entry.substr(0, entry.find('=')))
    {
        if (const char* old = std::getenv(name.c_str())) {
            was = old;
        }
        setenv(name.c_str(), entry.substr(name.size() + 1).c_str(), 1);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;
    ~ScopedVariable()
    {
        if (was) {
            setenv(name.c_str(), was->c_str(), 1);
        }
        else {
            unsetenv(name.c_str());
        }
    }
};

// A new, empty directory of this test's own, removed when the scope ends.
struct ScopedDirectory {
    std::string path = testing::TempDir() + "factorial-test-XXXXXX";

    ScopedDirectory() { EXPECT_NE(mkdtemp(path.data()), nullptr) << std::strerror(errno); }
    ScopedDirectory(const ScopedDirectory&) = delete;
    ScopedDirectory& operator=(const ScopedDirectory&) = delete;
    ~ScopedDirectory()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

// The files the harness hands a program are unnamed: a run leaves nothing in the temporary
// directory.
TEST(Harness, LeavesNoFileBehind)
{
    const ScopedDirectory temporary;
    Outcome outcome;
    {
        const ScopedVariable directory("TEST_TMPDIR=" + temporary.path);  // before TMPDIR
        Launch launch;
        launch.out = Stdout::file;
        ASSERT_NO_FATAL_FAILURE(run_program(command_for(probe()), launch, outcome));
    }
    ASSERT_TRUE(outcome.started) << outcome.err;
    EXPECT_EQ(outcome.out, "probe\n");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(temporary.path)) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{});
}

// A case's locale is the program's whatever locale this process has: the case sets every
// variable that could decide it.
TEST(Harness, SetsTheLocaleOverThisProcesss)
{
    // Where no locale that groups digits can be made, the grouping cases skip, and say why.
    std::vector<std::string> plain = own_environment();
    const bool grouping =
        add_grouping_locale(plain, test_directory() / FACTORIAL_LOCALE_DIR).empty();
    for (const char* own : {"LC_ALL=C.UTF-8", "LANG=C.UTF-8", "LC_NUMERIC=C.UTF-8"}) {
        const ScopedVariable variable(own);
        for (const auto& [kind, locale] :
             {std::make_pair(Environment::unknown_locale, " refused"),
              std::make_pair(Environment::grouping_locale, " en_US.UTF-8")}) {
            if (kind == Environment::grouping_locale && !grouping) {
                continue;
            }
            SCOPED_TRACE(std::string(own) + locale);
            Launch launch;
            Outcome outcome;
            ASSERT_NO_FATAL_FAILURE(start(probe(), Case{"locale"}.in(kind), launch, outcome));
            ASSERT_FALSE(IsSkipped()) << "the case could not be made under this process's own";
            EXPECT_EQ(lines_of(outcome.err)["locale"], locale) << outcome.err;
        }
    }
}

// A case's SIGPIPE is the program's whatever SIGPIPE this process has: ignored, blocked, both or
// neither.
TEST(Harness, SetsSigpipeOverThisProcesss)
{
    const std::map<Sigpipe, const char*> reports = {
        {Sigpipe::default_action, " default, unblocked"},
        {Sigpipe::ignored, " ignored, unblocked"},
        {Sigpipe::blocked, " default, blocked"}};
    for (const bool ignored : {false, true}) {
        for (const bool blocked : {false, true}) {
            for (const auto& [how, report] : reports) {
                SCOPED_TRACE(report);
                ASSERT_NO_FATAL_FAILURE(set_own_sigpipe(ignored, blocked));
                Launch launch;
                Outcome outcome;
                start(probe(), Case{"sigpipe"}.writing_to(Stdout::pipe, how), launch, outcome);
                set_own_sigpipe(false, false);
                EXPECT_EQ(lines_of(outcome.err)["sigpipe"], report)
                    << "with this process's SIGPIPE " << (ignored ? "ignored" : "default")
                    << (blocked ? ", blocked" : "");
            }
        }
    }
}

#if defined(__GLIBC__)
// Where localedef runs but makes no locale, the grouping cases skip, giving what localedef said,
// rather than run in a locale that does not group digits. (glibc's: its LOCPATH keeps the
// system's locales out.)
TEST(Harness, SaysWhyALocaleCannotBeMade)
{
    const ScopedDirectory made;
    const std::string bin = made.path + "/bin";
    std::filesystem::create_directory(bin);
    std::ofstream(bin + "/localedef") << "#!/bin/sh\necho 'no locale, as asked' >&2\nexit 4\n";
    std::filesystem::permissions(bin + "/localedef", std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    const ScopedVariable stand_in("PATH=" + bin + ":" + (path != nullptr ? path : "/usr/bin:/bin"));
    std::vector<std::string> environment = own_environment();
    const std::string why = add_grouping_locale(environment, made.path + "/locale");
    EXPECT_NE(why.find("made no locale that groups digits here: it exited with 4, saying \"no "
                       "locale, as asked\""),
              std::string::npos)
        << why;
}
#endif

#if defined(FACTORIAL_STAND_IN)
// The deadline ends a program that has not yet joined the process group it was spawned into, as
// a spawn under qemu-user can leave it, and one that never joins it: the harness ends the program
// itself, as well as its group, and at once. The stand-in shows that it made each spawn so.
TEST(Harness, UnderALateGroup)
{
    for (const char* word : {"late-group", "no-group"}) {
        SCOPED_TRACE(word);
        const ScopedVariable asked(std::string("FACTORIAL_STAND_IN=") + word);
        const int before = spawns_stood_in(word);
        Launch launch;
        launch.args = {"--forever"};
        launch.deadline = std::chrono::milliseconds(50);
        Outcome outcome;
        const auto start = std::chrono::steady_clock::now();
        ASSERT_NO_FATAL_FAILURE(run_program(command_for(probe()), launch, outcome));
        const auto waited = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(spawns_stood_in(word), before + 1) << "the stand-in did not make the spawn";
        ASSERT_TRUE(outcome.started) << outcome.err;
        EXPECT_TRUE(outcome.timed_out);
        EXPECT_LT(waited, launch.deadline + std::chrono::milliseconds(500))
            << "the program outlived its deadline, as if only its group had been ended";
    }
}

// The stand-in leaves a child that asked for a process group of its own in this one, for a second
// or for good, as the harness's deadline then finds it.
TEST(Harness, MeetsALateGroupHere)
{
    for (const char* word : {"late-group", "no-group"}) {
        SCOPED_TRACE(word);
        const ScopedVariable asked(std::string("FACTORIAL_STAND_IN=") + word);
        posix_spawnattr_t attributes{};
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawn_file_actions_t actions{};  // none of this process's output held once it ends
        posix_spawn_file_actions_init(&actions);
        for (const int descriptor : {STDOUT_FILENO, STDERR_FILENO}) {
            posix_spawn_file_actions_addopen(&actions, descriptor, "/dev/null", O_WRONLY, 0);
        }
        std::string path = argument(probe());
        std::string forever = "--forever";
        std::array<char*, 3> argv = {path.data(), forever.data(), nullptr};
        std::array<char*, 1> no_environment = {nullptr};
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv.data(),
                                        no_environment.data());
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        ASSERT_EQ(spawned, 0) << std::strerror(spawned);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // long enough to have joined
        EXPECT_EQ(getpgid(pid), getpgrp());
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

// The stand-in acts in this process: a spawn whose file actions close a descriptor that is not
// open fails whole, as Darwin's does, where glibc's would ignore the close.
TEST(Harness, MeetsDarwinsSpawnHere)
{
    std::array<int, 2> ends{};
    ASSERT_EQ(pipe(ends.data()), 0) << std::strerror(errno);
    close(ends[0]);
    close(ends[1]);
    posix_spawn_file_actions_t actions{};
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    std::string name = "true";
    std::array<char*, 2> argv = {name.data(), nullptr};
    std::array<char*, 1> no_environment = {nullptr};
    pid_t pid = 0;
    const int spawned =
        posix_spawnp(&pid, name.c_str(), &actions, nullptr, argv.data(), no_environment.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned == 0) {
        waitpid(pid, nullptr, 0);
    }
    EXPECT_EQ(spawned, EBADF);
}
#endif
#endif
