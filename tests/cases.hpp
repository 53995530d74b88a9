// The ways the tests start a program, shared by the program's tests and the harness's own: each
// case is plain data, and start() makes what it asks for, skipping where that cannot be done here.
#pragma once

#include <filesystem>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform.hpp"
#include "run_program.hpp"

// The directory that holds the tests and the programs they start, which the build puts beside
// them (a copy of that directory runs anywhere, a cross build's on its target), as the system
// names it (own_directory).
inline std::filesystem::path& test_directory()
{
    static std::filesystem::path directory;
    return directory;
}

// The program under test: the one this build made, unless the command line names another.
inline std::filesystem::path& program()
{
    static std::filesystem::path path = test_directory() / FACTORIAL_PROGRAM;
    return path;
}

// The tests' own program, which reports how it was started.
inline std::filesystem::path probe() { return test_directory() / FACTORIAL_PROBE; }

// The judge of a link (cmake/link_check.cpp), as configure and each build run it.
inline std::filesystem::path judge() { return test_directory() / FACTORIAL_JUDGE; }

// What starts a program of this build: the emulator a cross build runs its programs with, if any.
// A Windows program starts Windows programs itself, even when an emulator (Wine) runs this one.
inline std::vector<std::string> command_for(const std::filesystem::path& path)
{
    std::vector<std::string> command;
#if !defined(_WIN32)
    for (const char* part : {FACTORIAL_RUNNER}) {
        if (*part != '\0') {
            command.emplace_back(part);
        }
    }
#endif
    command.push_back(argument(path));
    return command;
}

inline std::string report() { return "The factorial of 12 == 479001600" + line_end(); }

// The probe's report (or any report of "name: value" lines), by name.
inline std::map<std::string, std::string> lines_of(const std::string& report)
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

enum class Environment { own, empty, crowded, grouping_locale, unknown_locale };

// One way to start the program, as plain data: how it is launched, and the environment it is
// given. Each field defaults to the ordinary run, and each setter, named for what it sets, sets
// one, so that any set-up can be put together from them.
struct Case {
    const char* name = "";
    Launch launch{};
    Environment environment = Environment::own;  // made into launch.environment as it starts

    [[nodiscard]] Case writing_to(Stdout where, Sigpipe how = Sigpipe::default_action) const
    {
        Case changed = *this;
        changed.launch.out = where;
        changed.launch.sigpipe = how;
        return changed;
    }
    [[nodiscard]] Case with_arguments(std::vector<std::string> arguments) const
    {
        Case changed = *this;
        changed.launch.args = std::move(arguments);
        return changed;
    }
    [[nodiscard]] Case with_input(std::string standard_input) const
    {
        Case changed = *this;
        changed.launch.input = std::move(standard_input);
        return changed;
    }
    [[nodiscard]] Case in(Environment kind) const
    {
        Case changed = *this;
        changed.environment = kind;
        return changed;
    }
};

inline void PrintTo(const Case& test_case, std::ostream* out) { *out << test_case.name; }

inline std::string name_of(const testing::TestParamInfo<Case>& info) { return info.param.name; }

// Under each of these the program reads nothing, so it writes the same line.
inline std::vector<Case> writing_cases()
{
    return {
        Case{"on_a_pipe"},
        Case{"on_a_file"}.writing_to(Stdout::file),
        Case{"in_one_write"}.writing_to(Stdout::packets),
        Case{"with_arguments"}.with_arguments(
            {"5", "0", "-1", "-n", "13", "--help", "a \"quoted\" word", "C:\\dir\\"}),
        Case{"with_input"}.with_input("5\n0\n-1\n"),
        Case{"with_no_environment"}.in(Environment::empty),
        Case{"with_a_crowded_environment"}.in(Environment::crowded),
        Case{"in_a_locale_that_groups_digits"}.in(Environment::grouping_locale),
        Case{"in_a_locale_that_does_not_exist"}.in(Environment::unknown_locale),
    };
}

// Under each of these the line cannot be written.
inline std::vector<Case> failing_cases()
{
    return {
        Case{"on_a_full_disk"}.writing_to(Stdout::full_disk),
        Case{"with_standard_output_closed"}.writing_to(Stdout::closed),
        Case{"on_a_pipe_with_no_reader_and_sigpipe_ignored"}.writing_to(Stdout::gone_reader,
                                                                        Sigpipe::ignored),
        Case{"on_a_pipe_with_no_reader_and_sigpipe_blocked"}.writing_to(Stdout::gone_reader,
                                                                        Sigpipe::blocked),
    };
}

inline Case no_reader() { return Case{"on_a_pipe_with_no_reader"}.writing_to(Stdout::gone_reader); }

// Names a program could take its number from, and enough others to crowd the environment.
inline std::vector<std::string> crowded_environment()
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
inline void launch_for(const Case& test_case, Launch& launch)
{
    launch = test_case.launch;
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
#if defined(_MSVC_STL_VERSION)
        GTEST_SKIP() << "Microsoft's STL takes std::locale(\"\") from the user's settings "
                        "(GetUserDefaultLocaleName), never from LANG or LC_ALL";
#else
        // A program that took its locale from the environment would fail here: std::locale("")
        // throws for a name the system does not know.
        launch.environment = own_environment();
        set_variables(*launch.environment, {"LANG=xx_XX.UTF-8", "LC_ALL=xx_XX.UTF-8"});
        break;
#endif
    case Environment::grouping_locale:
        // Where the program links libstdc++ statically (the static PIE), std::locale("") takes
        // the locale's name but not its digit grouping, so this case cannot see a program that
        // imbues it there; the unknown locale's still can, and this one does in a dynamic build.
        launch.environment = own_environment();
        if (const std::string why =
                add_grouping_locale(*launch.environment, test_directory() / FACTORIAL_LOCALE_DIR);
            !why.empty()) {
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
inline void start(const std::filesystem::path& path, const Case& test_case, Launch& launch,
                  Outcome& outcome)
{
    launch_for(test_case, launch);
    if (testing::Test::IsSkipped()) {
        return;
    }
    ASSERT_NO_FATAL_FAILURE(run_program(command_for(path), launch, outcome));
    ASSERT_TRUE(outcome.started) << outcome.err;
    ASSERT_FALSE(outcome.timed_out) << argument(path) << " had not ended after "
                                    << launch.deadline.count() << " ms, and was killed";
    ASSERT_FALSE(outcome.held) << argument(path)
                               << " exited, but something it started still held its standard "
                                  "output, and was killed";
}
