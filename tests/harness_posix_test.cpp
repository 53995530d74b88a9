// The harness's tests that only POSIX systems can make: SIGPIPE, the environment and temporary
// files of this process, the locales glibc makes, and the stand-in's.
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "cases.hpp"
#include "platform.hpp"
#include "run_program.hpp"
#if defined(FACTORIAL_STAND_IN)
#include "stand_in.hpp"
#endif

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

// The runs of the tests with this process's standard descriptors closed (FACTORIAL_DESCRIPTORS_
// CLOSED) have them closed. Other runs may have them open or not, as their parent chose.
TEST(Harness, HasTheStandardDescriptorsClosedWhereItsRunSaysSo)
{
    if (std::getenv("FACTORIAL_DESCRIPTORS_CLOSED") == nullptr) {
        return;
    }
    for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        EXPECT_EQ(fcntl(descriptor, F_GETFD), -1) << "descriptor " << descriptor << " is open";
    }
}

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
