// Starting a program as a case asks and collecting what it did: one implementation per platform
// family (run_program_posix.cpp, run_program_windows.cpp), which also implements platform.hpp.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// Where the program's standard output goes. A gone reader is a pipe whose read end is closed;
// packets, a socket that keeps each write a message of its own, so that the writes can be counted.
enum class Stdout { pipe, file, full_disk, closed, gone_reader, packets };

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
    std::string out;  // what reached standard output, when it is a pipe, a file or packets
    int writes = 0;   // with packets: how many writes it came in
    std::string err;
};

// Runs `command` (its first element a path, or a name to look up on this process's PATH) as
// `launch` says, and ends it, and everything it started, at the deadline, or as soon as it has
// exited when something it started still holds its standard output. A failure to set the
// run up is a fatal test failure; one to start the command is not, as some commands are only tried.
void run_program(const std::vector<std::string>& command, const Launch& launch, Outcome& outcome);

// Why `launch` cannot be made on this platform, or null when it can.
const char* cannot_launch(const Launch& launch);
