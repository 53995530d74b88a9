// The tests' own program, started as the program under test is: it reports on standard error what
// it was started with (its arguments, input, environment, locale, standard output, and on POSIX
// its SIGPIPE and its descriptors above the standard three), one line each, then writes "probe\n"
// to standard output and exits with 0 only if that write succeeded. Given only one of these, it
// ends (or not) as the tests of the harness need:
//   --forever             never ends
//   --forever-closed      closes its standard output, then never ends
//   --in-pieces           writes "probe\n" in three writes, with pauses between, and exits with 0
//   --leaving-a-child     writes "probe\n", starts a copy of itself that holds its standard output
//                         and never ends, and exits with 0
// The tests compare the report with what each case asked for, so that a way of starting the
// program that did not take effect fails a test even when the program under test is right.
#include <array>
#include <chrono>
#include <clocale>
#include <iostream>
#include <locale>
#include <sstream>
#include <string>
#include <thread>

#if defined(_WIN32)
#include "system_dll.hpp"  // windows.h, as Windows code includes it

#include <cwchar>
#else
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

// POSIX defines it, but only some systems declare it (glibc does, macOS does not).
extern char** environ;  // NOLINT(readability-redundant-declaration)
#endif

namespace {

[[noreturn]] void forever()
{
    for (;;) {
        std::this_thread::sleep_for(std::chrono::hours(1));
    }
}

// Line ends spelled out, so that the whole input fits on its line.
std::string escaped(const std::string& text)
{
    std::string out;
    for (const char character : text) {
        out += character == '\n' ? std::string("\\n") : std::string(1, character);
    }
    return out;
}

// The locale a program that took the environment's would get, by its name, or "refused" where the
// C++ library refuses it. The name is the C library's: a statically linked libstdc++ takes a
// locale's name but not its digit grouping, and libc++ names it "".
std::string own_locale()
{
    try {
        std::locale("");
    }
    catch (const std::exception&) {
        return "refused";
    }
    const char* name = std::setlocale(LC_ALL, "");
    return name != nullptr ? name : "refused";
}

#if defined(_WIN32)
// Counted in the block itself, as the tests count theirs: the C runtime's copy leaves some out.
std::size_t environment_size()
{
    std::size_t count = 0;
    wchar_t* const block = GetEnvironmentStringsW();
    for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
        ++count;
    }
    FreeEnvironmentStringsW(block);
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

void report_posix(std::ostream& /*report*/) {}

bool write_out(const std::string& text)
{
    DWORD written = 0;
    return WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text.data(), static_cast<DWORD>(text.size()),
                     &written, nullptr) &&
           written == text.size();
}

void close_out()
{
    CloseHandle(GetStdHandle(STD_OUTPUT_HANDLE));
    SetStdHandle(STD_OUTPUT_HANDLE, nullptr);
}

// A copy of this program, run --forever with this one's standard handles.
bool leave_child()
{
    std::array<wchar_t, MAX_PATH + 1> self{};
    const DWORD length = GetModuleFileNameW(nullptr, self.data(), MAX_PATH);
    std::wstring line = L"\"" + std::wstring(self.data(), length) + L"\" --forever";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    SetHandleInformation(startup.hStdOutput, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    PROCESS_INFORMATION child{};
    if (length == 0 || !CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                       nullptr, &startup, &child)) {
        return false;
    }
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return true;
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

// A socket that keeps each write a message ("packets"), or another.
const char* socket_kind()
{
    int type = 0;
    socklen_t size = sizeof type;
    const bool known = getsockopt(STDOUT_FILENO, SOL_SOCKET, SO_TYPE, &type, &size) == 0;
    return known && type == SOCK_SEQPACKET ? "packets" : "socket";
}

std::string standard_output()
{
    struct stat status {};
    if (fstat(STDOUT_FILENO, &status) != 0) {
        return "closed";
    }
    return S_ISFIFO(status.st_mode)   ? "pipe"
           : S_ISREG(status.st_mode)  ? "file"
           : S_ISCHR(status.st_mode)  ? "device"
           : S_ISSOCK(status.st_mode) ? socket_kind()
                                      : "other";
}

// Its SIGPIPE, and the descriptors above the standard three of the first 1024.
void report_posix(std::ostream& report)
{
    report << "descriptors:";
    for (int descriptor = STDERR_FILENO + 1; descriptor < 1024; ++descriptor) {
        if (fcntl(descriptor, F_GETFD) != -1) {
            report << " " << descriptor;
        }
    }
    report << "\n";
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
bool write_out(const std::string& text)
{
    return write(STDOUT_FILENO, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

void close_out() { close(STDOUT_FILENO); }

// A copy of this program, which never ends, with this one's standard output.
bool leave_child()
{
    const pid_t child = fork();
    if (child == 0) {
        forever();
    }
    return child > 0;
}
#endif

}  // namespace

// glibc loses a small buffer when it looks a locale up on LOCPATH; under LeakSanitizer (the
// sanitizer lane) that loss, not the start-up under test, would decide the probe's exit status.
// g++'s runtime names the function __argz_add_sep, clang's argz_add_sep: the pattern is found in
// either. (Declared first, as LeakSanitizer's headers would.)
extern "C" const char* __lsan_default_suppressions();  // NOLINT(bugprone-reserved-identifier)
extern "C" const char* __lsan_default_suppressions()   // NOLINT(bugprone-reserved-identifier)
{
    return "leak:argz_add_sep\n";
}

int main(int argc, char** argv)
{
    // The ways of ending that the tests of the harness need.
    const std::string mode = argc == 2 ? argv[1] : "";
    if (mode == "--forever-closed") {
        close_out();
    }
    if (mode == "--forever" || mode == "--forever-closed") {
        forever();
    }
    if (mode == "--in-pieces") {
        bool written = true;
        for (const char* piece : {"pro", "be", "\n"}) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            written = write_out(piece) && written;
        }
        return written ? 0 : 1;
    }
    if (mode == "--leaving-a-child") {
        return write_out("probe\n") && leave_child() ? 0 : 1;
    }
    std::ostringstream report;
    report << "arguments:";
    for (int i = 1; i < argc; ++i) {
        report << " [" << argv[i] << "]";
    }
    std::string input;
    for (char character = 0; std::cin.get(character);) {
        input += character;
    }
    report << "\ninput: [" << escaped(input) << "]\n";
    report << "environment: " << environment_size() << "\n";
    report << "locale: " << own_locale() << "\n";
    report << "stdout: " << standard_output() << "\n";
    report_posix(report);
    std::cerr << report.str() << std::flush;
    return write_out("probe\n") ? 0 : 1;
}
