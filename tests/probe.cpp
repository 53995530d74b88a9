// The tests' own program, started as the program under test is: it reports on standard error what
// it was started with (its arguments, input, environment, standard output and SIGPIPE), one line
// each, then writes "probe\n" to standard output and exits with 0 only if that write succeeded;
// given only --forever, it never ends.
// The tests compare the report with what each case asked for, so that a way of starting the
// program that did not take effect fails a test even when the program under test is right.
#include <chrono>
#include <iostream>
#include <iterator>
#include <locale>
#include <sstream>
#include <string>
#include <thread>

#if defined(_WIN32)
#include <windows.h>
#else
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

// POSIX defines it, but only some systems declare it (glibc does, macOS does not).
extern char** environ;  // NOLINT(readability-redundant-declaration)
#endif

namespace {

// Line ends spelled out, so that the whole input fits on its line.
std::string escaped(const std::string& text)
{
    std::string out;
    for (const char character : text) {
        out += character == '\n' ? std::string("\\n") : std::string(1, character);
    }
    return out;
}

// 1000 as a program that imbued the environment's locale would print it.
std::string in_own_locale()
{
    try {
        std::ostringstream out;
        out.imbue(std::locale(""));
        out << 1000;
        return out.str();
    }
    catch (const std::exception&) {
        return "refused";
    }
}

#if defined(_WIN32)
// Counted in the block itself, as the tests count theirs: the C runtime's copy leaves some out.
std::size_t environment_size()
{
    std::size_t count = 0;
    char* const block = GetEnvironmentStringsA();
    for (const char* entry = block; *entry != '\0'; entry += std::string(entry).size() + 1) {
        ++count;
    }
    FreeEnvironmentStringsA(block);
    return count;
}

std::string standard_output()
{
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out == nullptr || out == INVALID_HANDLE_VALUE) {
        return "closed";
    }
    switch (GetFileType(out)) {
    case FILE_TYPE_PIPE:
        return "pipe";
    case FILE_TYPE_DISK:
        return "file";
    case FILE_TYPE_CHAR:
        return "device";
    default:
        return "other";
    }
}

void report_signals(std::ostream& /*report*/) {}

bool write_out()
{
    DWORD written = 0;
    return WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), "probe\n", 6, &written, nullptr) &&
           written == 6;
}
#else
std::size_t environment_size()
{
    std::size_t count = 0;
    while (environ[count] != nullptr) {
        ++count;
    }
    return count;
}

std::string standard_output()
{
    struct stat status {};
    if (fstat(STDOUT_FILENO, &status) != 0) {
        return "closed";
    }
    return S_ISFIFO(status.st_mode)  ? "pipe"
           : S_ISREG(status.st_mode) ? "file"
           : S_ISCHR(status.st_mode) ? "device"
                                     : "other";
}

void report_signals(std::ostream& report)
{
    struct sigaction action {};
    sigaction(SIGPIPE, nullptr, &action);
    sigset_t mask{};
    sigprocmask(SIG_BLOCK, nullptr, &mask);
    report << "sigpipe: "
           << (action.sa_handler == SIG_IGN   ? "ignored"
               : action.sa_handler == SIG_DFL ? "default"
                                              : "handled")
           << (sigismember(&mask, SIGPIPE) == 1 ? ", blocked" : ", unblocked") << "\n";
}

// Last, as it may end the probe by SIGPIPE.
bool write_out() { return write(STDOUT_FILENO, "probe\n", 6) == 6; }
#endif

}  // namespace

// glibc loses a small buffer when it looks a locale up on LOCPATH; under LeakSanitizer (the
// sanitizer lane) that loss, not the start-up under test, would decide the probe's exit status.
extern "C" const char* __lsan_default_suppressions()  // NOLINT(bugprone-reserved-identifier)
{
    return "leak:__argz_add_sep\n";
}

int main(int argc, char** argv)
{
    // A program that never ends, for the tests of the deadline.
    if (argc == 2 && std::string(argv[1]) == "--forever") {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::hours(1));
        }
    }
    std::ostringstream report;
    report << "arguments:";
    for (int i = 1; i < argc; ++i) {
        report << " [" << argv[i] << "]";
    }
    const std::string input(std::istreambuf_iterator<char>(std::cin), {});
    report << "\ninput: [" << escaped(input) << "]\n";
    report << "environment: " << environment_size() << "\n";
    report << "locale: " << in_own_locale() << "\n";
    report << "stdout: " << standard_output() << "\n";
    report_signals(report);
    std::cerr << report.str() << std::flush;
    return write_out() ? 0 : 1;
}
