#include "run_program.hpp"

#include "platform.hpp"

#include "system_dll.hpp"  // windows.h, as Windows code includes it

#include <algorithm>
#include <array>
#include <atomic>
#include <cwchar>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

namespace {

// Closes its handle when the case ends, however it ends.
struct Handle {
    HANDLE handle = nullptr;

    Handle() = default;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() { reset(); }

    void reset()
    {
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE) {
            CloseHandle(handle);
        }
        handle = nullptr;
    }
};

std::string last_error() { return "Windows error " + std::to_string(GetLastError()); }

// Handles are made uninheritable, and only those a case hands the program are marked inheritable
// just before it starts: a read end it held would keep a pipe from losing its reader. The tests
// run one at a time on one thread, so no other program can start in between.
void make_pipe(Handle& read_end, Handle& write_end)
{
    ASSERT_TRUE(CreatePipe(&read_end.handle, &write_end.handle, nullptr, 0)) << last_error();
}

// A file deleted once the last handle to it closes: nothing is left behind, and the program cannot
// block writing to it. (Wide, as the temporary directory's path need not fit the ANSI code page.)
void make_file(Handle& file)
{
    std::array<wchar_t, MAX_PATH + 1> directory{};
    std::array<wchar_t, MAX_PATH + 1> name{};
    ASSERT_NE(GetTempPathW(static_cast<DWORD>(directory.size()), directory.data()), 0U)
        << last_error();
    ASSERT_NE(GetTempFileNameW(directory.data(), L"fac", 0, name.data()), 0U) << last_error();
    file.handle =
        CreateFileW(name.data(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_ALWAYS,
                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    ASSERT_NE(file.handle, INVALID_HANDLE_VALUE) << last_error();
}

void hand_over(const Handle& handle)
{
    ASSERT_TRUE(SetHandleInformation(handle.handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT))
        << last_error();
}

// Reads to the end: of a file, where a read gives nothing; of a pipe, where it fails as broken
// once its last writer has closed it. Any other failure is the test's.
std::string read_to_end(HANDLE handle)
{
    std::string text;
    std::array<char, 4096> buffer{};
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(handle, buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr)) {
            const DWORD error = GetLastError();
            EXPECT_EQ(error, static_cast<DWORD>(ERROR_BROKEN_PIPE)) << "Windows error " << error;
            return text;
        }
        if (got == 0) {
            return text;
        }
        text.append(buffer.data(), got);
    }
}

std::string read_file(const Handle& file)
{
    EXPECT_NE(SetFilePointer(file.handle, 0, nullptr, FILE_BEGIN), INVALID_SET_FILE_POINTER)
        << last_error();
    return read_to_end(file.handle);
}

// Quotes `arg` so that the program's C runtime reads it back as it is: backslashes are literal
// except before a quote, where they and the quote are escaped.
std::string quoted(const std::string& arg)
{
    std::string text = "\"";
    std::size_t backslashes = 0;
    for (const char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        text.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        text += c;
        backslashes = 0;
    }
    text.append(2 * backslashes, '\\');
    return text + "\"";
}

// `text`, UTF-8, as Windows' wide calls take it.
std::wstring widened(const std::string& text)
{
    const int length = static_cast<int>(text.size());
    std::wstring wide(
        static_cast<std::size_t>(MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0)),
        L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(),
                        static_cast<int>(wide.size()));
    return wide;
}

// `text`, as Windows' wide calls give it, in UTF-8.
std::string narrowed(const std::wstring& text)
{
    const int length = static_cast<int>(text.size());
    std::string narrow(static_cast<std::size_t>(WideCharToMultiByte(CP_UTF8, 0, text.data(), length,
                                                                    nullptr, 0, nullptr, nullptr)),
                       '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(),
                        static_cast<int>(narrow.size()), nullptr, nullptr);
    return narrow;
}

// Milliseconds from now until `deadline`, none once it has passed.
DWORD until(std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<DWORD>(left.count()) : 0;
}

}  // namespace

// Standard input is a pipe that holds `input`, and standard error a file. The program runs in a
// job of its own, so that the deadline ends whatever it started as well.
void run_program(const std::vector<std::string>& command, const Launch& launch, Outcome& outcome)
{
    const auto deadline = std::chrono::steady_clock::now() + launch.deadline;
    Handle in_read;
    Handle in_write;
    ASSERT_NO_FATAL_FAILURE(make_pipe(in_read, in_write));
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(in_write.handle, launch.input.data(),
                          static_cast<DWORD>(launch.input.size()), &written, nullptr))
        << last_error();
    in_write.reset();

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in_read.handle;
    Handle out_read;
    Handle out_write;
    Handle out_file;
    switch (launch.out) {
    case Stdout::pipe:
    case Stdout::gone_reader:
        ASSERT_NO_FATAL_FAILURE(make_pipe(out_read, out_write));
        if (launch.out == Stdout::gone_reader) {
            out_read.reset();
        }
        startup.hStdOutput = out_write.handle;
        break;
    case Stdout::file:
        ASSERT_NO_FATAL_FAILURE(make_file(out_file));
        startup.hStdOutput = out_file.handle;
        break;
    case Stdout::closed:
        startup.hStdOutput = nullptr;
        break;
    case Stdout::full_disk:
        FAIL() << "Windows has no device that is always full";
    case Stdout::packets:
        FAIL() << "Windows has no socket that keeps each write apart for a program's output";
    }
    Handle err_file;
    ASSERT_NO_FATAL_FAILURE(make_file(err_file));
    startup.hStdError = err_file.handle;
    for (const Handle* handle : {&in_read, &out_write, &out_file, &err_file}) {
        if (handle->handle != nullptr) {
            ASSERT_NO_FATAL_FAILURE(hand_over(*handle));
        }
    }

    std::wstring line;
    for (const std::string& arg : command) {
        line += widened(quoted(arg)) + L" ";
    }
    for (const std::string& arg : launch.args) {
        line += widened(quoted(arg)) + L" ";
    }
    // NAME=value entries, each ended by a NUL, and a NUL after the last. Wide, as the ANSI call
    // refuses an environment of more than 32,767 characters.
    std::wstring block;
    if (launch.environment) {
        for (const std::string& entry : *launch.environment) {
            block += widened(entry) + L'\0';
        }
        block += L'\0';
        block += L'\0';
    }
    Handle job;
    job.handle = CreateJobObjectA(nullptr, nullptr);
    ASSERT_NE(job.handle, nullptr) << last_error();
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE,
                        CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT,
                        launch.environment ? block.data() : nullptr, nullptr, &startup, &process)) {
        outcome.err = command[0] + ": " + last_error();
        return;
    }
    Handle program;
    program.handle = process.hProcess;
    Handle thread;
    thread.handle = process.hThread;
    if (!AssignProcessToJobObject(job.handle, program.handle)) {
        TerminateProcess(program.handle, 1);
        FAIL() << "AssignProcessToJobObject: " << last_error();
    }
    outcome.started = true;
    ASSERT_NE(ResumeThread(thread.handle), static_cast<DWORD>(-1)) << last_error();

    // Only the program may hold the write end, or the read would never see the stream end.
    // Standard error is a file, so the program cannot stall on it while this reads the pipe. A
    // watchdog ends the job, which closes the pipe for the read, at the deadline, or soon after the
    // program has ended if the pipe is still open then: something it started holds it.
    out_write.reset();
    std::atomic<bool> ended_by_watchdog{false};
    std::atomic<bool> held{false};
    if (out_read.handle != nullptr) {
        Handle done;
        done.handle = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        ASSERT_NE(done.handle, nullptr) << last_error();
        std::thread watchdog([&] {
            const std::array<HANDLE, 2> ends{done.handle, program.handle};
            const DWORD first = WaitForMultipleObjects(2, ends.data(), FALSE, until(deadline));
            // Time for the read to take what the program wrote before it ended.
            const auto grace =
                std::min(deadline, std::chrono::steady_clock::now() + std::chrono::seconds(1));
            if (first == WAIT_OBJECT_0 + 1 &&
                WaitForSingleObject(done.handle, until(grace)) == WAIT_TIMEOUT) {
                held = true;
                TerminateJobObject(job.handle, 1);
            }
            else if (first == WAIT_TIMEOUT) {
                ended_by_watchdog = true;
                TerminateJobObject(job.handle, 1);
            }
        });
        outcome.out = read_to_end(out_read.handle);
        SetEvent(done.handle);
        watchdog.join();
    }
    const DWORD waited = WaitForSingleObject(program.handle, until(deadline));
    outcome.held = held;
    outcome.timed_out = ended_by_watchdog || waited == WAIT_TIMEOUT;
    // Whatever the program started ends with it.
    TerminateJobObject(job.handle, 1);
    ASSERT_EQ(WaitForSingleObject(program.handle, INFINITE), WAIT_OBJECT_0) << last_error();
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(program.handle, &code)) << last_error();
    outcome.exited = true;
    outcome.code = static_cast<int>(code);
    if (out_file.handle != nullptr) {
        outcome.out = read_file(out_file);
    }
    outcome.err = read_file(err_file);
}

const char* cannot_launch(const Launch& launch)
{
    if (launch.out == Stdout::full_disk) {
        return "Windows has no device that is always full";
    }
    if (launch.out == Stdout::packets) {
        return "Windows has no socket that keeps each write apart for a program's output";
    }
    if (launch.sigpipe != Sigpipe::default_action) {
        return "Windows has no SIGPIPE to ignore or block";
    }
    return nullptr;
}

int sigpipe_signal() { return 0; }

void set_own_sigpipe(bool /*ignored*/, bool /*blocked*/) {}

std::optional<std::string> inherited_descriptors() { return std::nullopt; }

std::string line_end() { return "\r\n"; }

// In UTF-8, which run_program widens again whole. (GetEnvironmentStringsA is not declared where
// UNICODE is defined, and the ANSI code page cannot hold every name.)
std::vector<std::string> own_environment()
{
    std::vector<std::string> entries;
    wchar_t* const block = GetEnvironmentStringsW();
    for (const wchar_t* entry = block; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
        entries.push_back(narrowed(entry));
    }
    FreeEnvironmentStringsW(block);
    return entries;
}

// The program's own file as Windows names it, wide: argv[0] is in the ANSI code page, which need
// not hold every character of its path.
std::filesystem::path own_directory(const char* /*argv0*/)
{
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, name.data(), static_cast<DWORD>(name.size()));
        if (length < name.size()) {
            name.resize(length);
            return std::filesystem::path(name).parent_path();
        }
        name.resize(2 * name.size());
    }
}

std::string argument(const std::filesystem::path& path) { return narrowed(path.wstring()); }

std::string add_grouping_locale(std::vector<std::string>& /*environment*/,
                                const std::filesystem::path& /*directory*/)
{
    return "a Windows program takes its locale from the user's settings, not its environment";
}
