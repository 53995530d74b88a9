// What the tests need to know of the platform they run on, and the environments they make there
// for a case: implemented with run_program.hpp, in run_program_posix.cpp and
// run_program_windows.cpp.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// The directory that holds this program, whose name on its command line is `argv0`, as the
// system names it: on Windows, whatever the narrow code page holds.
std::filesystem::path own_directory(const char* argv0);

// `path` as run_program takes an argument: as the system holds it, and on Windows in UTF-8.
std::string argument(const std::filesystem::path& path);

// The signal that ends a program writing to a pipe with no reader; 0 where there is none.
int sigpipe_signal();

// Sets this process's own SIGPIPE, where there is one, so that a test can show that a case's
// set-up does not rest on what this process happens to have.
void set_own_sigpipe(bool ignored, bool blocked);

// This process's descriptors above the standard three, of the first 1024, that a program it
// starts inherits, as the probe reports its own (" 5 9"); none on Windows, where it reports none.
std::optional<std::string> inherited_descriptors();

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
std::string add_grouping_locale(std::vector<std::string>& environment,
                                const std::filesystem::path& directory);
