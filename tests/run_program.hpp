// Starting a program as a case asks and collecting what it did: one implementation per platform
// family (run_program_posix.cpp, run_program_windows.cpp).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Where the program's standard output goes. A gone reader is a pipe whose read end is closed.
enum class Stdout { pipe, file, full_disk, closed, gone_reader };

// SIGPIPE as the program starts, where there is one.
enum class Sigpipe { default_action, ignored, blocked };

struct Launch {
    Stdout out = Stdout::pipe;
    Sigpipe sigpipe = Sigpipe::default_action;
    std::vector<std::string> args;                        // after the program's name
    std::optional<std::vector<std::string>> environment;  // NAME=value; none: this process's own
    std::string input;                                    // all that standard input holds
    // Long enough for an emulator's first start (Wine's takes seconds), short enough that a
    // program that never ends fails its case instead of holding the run.
    std::chrono::milliseconds deadline = std::chrono::seconds(30);
};

struct Outcome {
    bool started = false;    // otherwise `err` says why not
    bool timed_out = false;  // it had not ended by the deadline, and was killed
    bool held = false;       // it ended, but something it started still held its standard output
    bool exited = false;     // with `code`; otherwise killed by `signal`
    int code = -1;
    int signal = 0;
    std::string out;  // what reached standard output, when it is a pipe or a file
    std::string err;
};

// Runs `command` (its first element a path, or a name to look up on this process's PATH) as
// `launch` says, and ends it, and everything it started, at the deadline, or as soon as it has
// exited when something it started still holds its standard output. A failure to set the
// run up is a fatal test failure; one to start the command is not, as some commands are only tried.
void run_program(const std::vector<std::string>& command, const Launch& launch, Outcome& outcome);

// Why `launch` cannot be made on this platform, or null when it can.
const char* cannot_launch(const Launch& launch);

// The signal that ends a program writing to a pipe with no reader; 0 where there is none.
int sigpipe_signal();

// Sets this process's own SIGPIPE, where there is one, so that a test can show that a case's
// set-up does not rest on what this process happens to have.
void set_own_sigpipe(bool ignored, bool blocked);

// How a line written in text mode ends on this platform.
std::string line_end();

// This process's environment, as NAME=value entries.
std::vector<std::string> own_environment();

// Sets each NAME=value of `entries` in `environment`, in place of any NAME= there already: with
// two, a program's getenv would find the first, and some emulators keep only one.
inline void set_variables(std::vector<std::string>& environment,
                          const std::vector<std::string>& entries)
{
    for (const std::string& entry : entries) {
        const std::string name = entry.substr(0, entry.find('=') + 1);
        std::vector<std::string> kept;
        for (std::string& old : environment) {
            if (old.compare(0, name.size(), name) != 0) {
                kept.push_back(std::move(old));
            }
        }
        kept.push_back(entry);
        environment = std::move(kept);
    }
}

// Adds to `environment` what makes a program's locale one that groups digits (1,000), using or
// making such a locale in `directory`, or returns why it cannot be done here.
const char* add_grouping_locale(std::vector<std::string>& environment,
                                const std::string& directory);
