#include "run_program.hpp"

#include "platform.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

// POSIX defines it, but only some systems declare it (glibc does, macOS does not).
extern char** environ;  // NOLINT(readability-redundant-declaration)

namespace {

// Closes its descriptor when the case ends, however it ends.
struct Descriptor {
    int fd = -1;

    Descriptor() = default;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { reset(); }

    void reset()
    {
        if (fd >= 0) {
            close(fd);
        }
        fd = -1;
    }
};

// Only the descriptors a case hands the program may reach it: a read end it held would keep a
// pipe from losing its reader. Each is moved above the standard three, as this process may have
// started with them closed and been given them back by pipe or mkstemp: a descriptor handed over
// in its own place would keep its close-on-exec flag, which dup2 clears only when it moves one.
// The tests run one at a time on one thread, so no other spawn can come between the making and
// the flag, where pipe2 and mkostemp are not everywhere.
void keep_to_this_process(int& descriptor)
{
    const int moved = fcntl(descriptor, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    const int error = errno;
    close(descriptor);
    descriptor = moved;
    ASSERT_GE(moved, 0) << std::strerror(error);
}

// Takes the two ends that pipe or socketpair made, `made` saying whether it did.
void take_ends(bool made, const std::array<int, 2>& ends, Descriptor& read_end,
               Descriptor& write_end)
{
    ASSERT_TRUE(made) << std::strerror(errno);
    read_end.fd = ends[0];
    write_end.fd = ends[1];
    ASSERT_NO_FATAL_FAILURE(keep_to_this_process(read_end.fd));
    ASSERT_NO_FATAL_FAILURE(keep_to_this_process(write_end.fd));
}

void make_pipe(Descriptor& read_end, Descriptor& write_end)
{
    std::array<int, 2> ends{};
    take_ends(pipe(ends.data()) == 0, ends, read_end, write_end);
}

// A connected pair of sockets that keep each write a message, which one read takes whole.
void make_packets(Descriptor& read_end, Descriptor& write_end)
{
    std::array<int, 2> ends{};
    take_ends(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends.data()) == 0, ends, read_end, write_end);
}

// Whether this platform has them: macOS has only stream and datagram sockets of its own (unix(4)).
bool has_packets()
{
    static const bool has = [] {
        std::array<int, 2> ends{};
        if (socketpair(AF_UNIX, SOCK_SEQPACKET, 0, ends.data()) != 0) {
            return false;
        }
        close(ends[0]);
        close(ends[1]);
        return true;
    }();
    return has;
}

// An unnamed file: nothing is left behind, and the program cannot block writing to it.
void make_file(Descriptor& file)
{
    std::string name = testing::TempDir() + "factorial-XXXXXX";
    file.fd = mkstemp(name.data());
    ASSERT_GE(file.fd, 0) << name << ": " << std::strerror(errno);
    unlink(name.c_str());
    ASSERT_NO_FATAL_FAILURE(keep_to_this_process(file.fd));
}

using Clock = std::chrono::steady_clock;

// Whether `pid` has ended, leaving it unreaped, so that its process group cannot yet be reused.
bool has_ended(pid_t pid)
{
    for (;;) {
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0) {
            return info.si_pid == pid;
        }
        if (errno != EINTR) {
            ADD_FAILURE() << "waitid: " << std::strerror(errno);
            return true;
        }
    }
}

enum class Read { to_its_end, held, past_the_deadline };

// Reads what `descriptor` holds now into `text`; false once it is at its end, every writer having
// closed it.
bool read_some(int descriptor, std::string& text)
{
    std::array<char, BUFSIZ> buffer{};
    for (;;) {
        const ssize_t got = read(descriptor, buffer.data(), buffer.size());
        if (got > 0) {
            text.append(buffer.data(), static_cast<std::size_t>(got));
            return true;
        }
        if (got == 0 || errno != EINTR) {
            EXPECT_EQ(got, 0) << "read: " << std::strerror(errno);
            return false;
        }
    }
}

// Reads `descriptor` to its end, or until `deadline`, counting the reads that took something in
// `reads`. When `pid` is given and has ended, what it wrote is already in the pipe: that is read
// without waiting, and a pipe still open after it is held by something the program started.
Read read_until(int descriptor, Clock::time_point deadline, std::string& text, int& reads,
                pid_t pid = 0)
{
    // How often a read that waits looks whether the program has ended.
    const long long longest = pid != 0 ? 20 : INT_MAX;
    bool ended = false;
    for (;;) {
        const long long left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd ready{descriptor, POLLIN, 0};
        const int wait = ended ? 0 : static_cast<int>(std::clamp(left, 0LL, longest));
        const int polled = poll(&ready, 1, wait);
        if (polled > 0 && !read_some(descriptor, text)) {
            return Read::to_its_end;
        }
        reads += polled > 0 ? 1 : 0;
        if (polled < 0 && errno != EINTR) {
            ADD_FAILURE() << "poll: " << std::strerror(errno);
            return Read::to_its_end;
        }
        if (polled == 0 && ended) {
            return Read::held;
        }
        if (polled == 0 && left <= 0) {
            return Read::past_the_deadline;
        }
        if (polled == 0) {
            ended = pid != 0 && has_ended(pid);
        }
    }
}

// A file cannot keep a read waiting, so it is read with no deadline, even after the program's.
std::string read_file(int descriptor)
{
    std::string text;
    int reads = 0;
    EXPECT_EQ(lseek(descriptor, 0, SEEK_SET), 0) << std::strerror(errno);
    read_until(descriptor, Clock::time_point::max(), text, reads);
    return text;
}

// Waits until `pid` has ended, or until `deadline`, leaving it unreaped; false when the deadline
// came first.
bool ended_by(pid_t pid, Clock::time_point deadline)
{
    auto pause = std::chrono::milliseconds(1);
    while (!has_ended(pid)) {
        if (Clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(pause);
        pause = std::min(2 * pause, std::chrono::milliseconds(20));
    }
    return true;
}

// Ends `pid` and everything in its process group, then reaps it into `status`; false where it
// would not end. A spawn can return before the child has joined its group (qemu-user's does), so
// the program is ended itself too, and both again until it has, within a bound: the group's
// kill finds no group (ESRCH) until then. Unreaped, an ended program still holds its group's id.
bool end_all(pid_t pid, int& status)
{
    const Clock::time_point bound = Clock::now() + std::chrono::seconds(10);
    do {
        for (const pid_t whom : {-pid, pid}) {
            if (kill(whom, SIGKILL) != 0 && errno != ESRCH) {
                ADD_FAILURE() << "kill(" << whom << "): " << std::strerror(errno);
            }
        }
    } while (!ended_by(pid, std::min(bound, Clock::now() + std::chrono::milliseconds(50))) &&
             Clock::now() < bound);
    kill(-pid, SIGKILL);  // what it started while it was ending
    if (!has_ended(pid)) {
        ADD_FAILURE() << "process " << pid << " did not end within 10 s of SIGKILL";
        return false;
    }
    return waitpid(pid, &status, 0) == pid;
}

std::vector<char*> pointers(std::vector<std::string>& strings)
{
    std::vector<char*> list;
    list.reserve(strings.size() + 1);
    for (std::string& text : strings) {
        list.push_back(text.data());
    }
    list.push_back(nullptr);
    return list;
}

// A set of spawn actions and attributes that frees itself.
struct Spawn {
    posix_spawn_file_actions_t actions{};
    posix_spawnattr_t attributes{};

    Spawn()
    {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    Spawn(const Spawn&) = delete;
    Spawn& operator=(const Spawn&) = delete;
    ~Spawn()
    {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
};

}  // namespace

// Standard input is a pipe that holds `input`, standard error an unnamed file, and the program
// starts in a process group of its own, with no signal blocked and SIGPIPE at its default, whatever
// this process has, unless the case asks otherwise.
void run_program(const std::vector<std::string>& command, const Launch& launch, Outcome& outcome)
{
    const Clock::time_point deadline = Clock::now() + launch.deadline;
    Spawn spawn;
    Descriptor in_read;
    Descriptor in_write;
    ASSERT_NO_FATAL_FAILURE(make_pipe(in_read, in_write));
    ASSERT_LT(launch.input.size(), 512U) << "more than a pipe is sure to hold";
    ASSERT_EQ(write(in_write.fd, launch.input.data(), launch.input.size()),
              static_cast<ssize_t>(launch.input.size()))
        << std::strerror(errno);
    in_write.reset();
    posix_spawn_file_actions_adddup2(&spawn.actions, in_read.fd, STDIN_FILENO);

    Descriptor out_read;
    Descriptor out_write;
    Descriptor out_file;
    switch (launch.out) {
    case Stdout::pipe:
    case Stdout::gone_reader:
        ASSERT_NO_FATAL_FAILURE(make_pipe(out_read, out_write));
        if (launch.out == Stdout::gone_reader) {
            out_read.reset();
        }
        posix_spawn_file_actions_adddup2(&spawn.actions, out_write.fd, STDOUT_FILENO);
        break;
    case Stdout::packets:
        ASSERT_NO_FATAL_FAILURE(make_packets(out_read, out_write));
        posix_spawn_file_actions_adddup2(&spawn.actions, out_write.fd, STDOUT_FILENO);
        break;
    case Stdout::file:
        ASSERT_NO_FATAL_FAILURE(make_file(out_file));
        posix_spawn_file_actions_adddup2(&spawn.actions, out_file.fd, STDOUT_FILENO);
        break;
    case Stdout::full_disk:
        posix_spawn_file_actions_addopen(&spawn.actions, STDOUT_FILENO, "/dev/full", O_WRONLY, 0);
        break;
    case Stdout::closed:
        // Only where it is open: Darwin's posix_spawn fails the whole spawn (EBADF) for a close
        // of a descriptor that is not, where glibc's ignores it.
        if (fcntl(STDOUT_FILENO, F_GETFD) != -1) {
            posix_spawn_file_actions_addclose(&spawn.actions, STDOUT_FILENO);
        }
        break;
    }
    Descriptor err_file;
    ASSERT_NO_FATAL_FAILURE(make_file(err_file));
    posix_spawn_file_actions_adddup2(&spawn.actions, err_file.fd, STDERR_FILENO);

    sigset_t mask{};
    sigemptyset(&mask);
    if (launch.sigpipe == Sigpipe::blocked) {
        sigaddset(&mask, SIGPIPE);
    }
    posix_spawnattr_setsigmask(&spawn.attributes, &mask);
    // An ignored signal stays ignored across exec, so that case is spawned while this process
    // ignores SIGPIPE; every other case gets the default.
    sigset_t defaults{};
    sigemptyset(&defaults);
    if (launch.sigpipe != Sigpipe::ignored) {
        sigaddset(&defaults, SIGPIPE);
    }
    posix_spawnattr_setsigdefault(&spawn.attributes, &defaults);
    // A group of its own, so that the deadline ends whatever the program started as well.
    posix_spawnattr_setpgroup(&spawn.attributes, 0);
    posix_spawnattr_setflags(&spawn.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF |
                                                    POSIX_SPAWN_SETPGROUP);
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    if (launch.sigpipe == Sigpipe::ignored) {
        sigaction(SIGPIPE, &ignore, &previous);
    }

    std::vector<std::string> args = command;
    args.insert(args.end(), launch.args.begin(), launch.args.end());
    std::vector<std::string> environment =
        launch.environment ? *launch.environment : own_environment();
    const std::vector<char*> argv = pointers(args);
    const std::vector<char*> envp = pointers(environment);
    pid_t pid = 0;
    const int spawned =
        posix_spawnp(&pid, argv[0], &spawn.actions, &spawn.attributes, argv.data(), envp.data());
    if (launch.sigpipe == Sigpipe::ignored) {
        sigaction(SIGPIPE, &previous, nullptr);
    }
    if (spawned != 0) {
        outcome.err = args[0] + ": " + std::strerror(spawned);
        return;
    }
    outcome.started = true;

    // Only the program may hold the write end, or the read would never see the stream end.
    // Standard error is a file, so the program cannot stall on it while this reads the pipe.
    out_write.reset();
    int reads = 0;
    const Read read = out_read.fd < 0 ? Read::to_its_end
                                      : read_until(out_read.fd, deadline, outcome.out, reads, pid);
    if (launch.out == Stdout::packets) {
        outcome.writes = reads;
    }
    outcome.held = read == Read::held;
    outcome.timed_out = read == Read::past_the_deadline || !ended_by(pid, deadline);
    // The group outlives its leader while anything the program started is left in it.
    int status = 0;
    ASSERT_TRUE(end_all(pid, status)) << std::strerror(errno);
    outcome.exited = WIFEXITED(status);
    outcome.code = outcome.exited ? WEXITSTATUS(status) : -1;
    outcome.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    if (out_file.fd >= 0) {
        outcome.out = read_file(out_file.fd);
    }
    outcome.err = read_file(err_file.fd);
}

const char* cannot_launch(const Launch& launch)
{
    if (launch.out == Stdout::full_disk && access("/dev/full", W_OK) != 0) {
        return "this system has no /dev/full, a device that is always full";
    }
    if (launch.out == Stdout::packets && !has_packets()) {
        return "this platform has no packet sockets (SOCK_SEQPACKET), which keep each write apart";
    }
    return nullptr;
}

int sigpipe_signal() { return SIGPIPE; }

void set_own_sigpipe(bool ignored, bool blocked)
{
    struct sigaction action {};
    action.sa_handler = ignored ? SIG_IGN : SIG_DFL;
    ASSERT_EQ(sigaction(SIGPIPE, &action, nullptr), 0) << std::strerror(errno);
    sigset_t pipe{};
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    ASSERT_EQ(sigprocmask(blocked ? SIG_BLOCK : SIG_UNBLOCK, &pipe, nullptr), 0)
        << std::strerror(errno);
}

std::optional<std::string> inherited_descriptors()
{
    std::string descriptors;
    for (int descriptor = STDERR_FILENO + 1; descriptor < 1024; ++descriptor) {
        const int flags = fcntl(descriptor, F_GETFD);
        if (flags != -1 && (flags & FD_CLOEXEC) == 0) {
            descriptors += ' ';  // (not " " + ...: g++ 12 warns of that under C++20, wrongly)
            descriptors += std::to_string(descriptor);
        }
    }
    return descriptors;
}

std::string line_end() { return "\n"; }

std::vector<std::string> own_environment()
{
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        entries.emplace_back(*entry);
    }
    return entries;
}

std::filesystem::path own_directory(const char* argv0)
{
    return std::filesystem::absolute(argv0).parent_path();
}

std::string argument(const std::filesystem::path& path) { return path.string(); }

namespace {

// Whether printf(1) groups 1000 under `environment`: the locale's control, run in the very
// environment the program will get.
bool groups_digits(const std::vector<std::string>& environment)
{
    Launch launch;
    launch.environment = environment;
    Outcome grouped;
    run_program({"printf", "%'d", "1000"}, launch, grouped);
    return grouped.out == "1,000";
}

// Compiles en_US.UTF-8 into a new directory beside `directory` and moves it into place, so that
// runs at once never see half a locale; a working one another run put there first is kept. Returns
// what localedef did.
Outcome make_locale(const std::filesystem::path& directory,
                    const std::vector<std::string>& grouping)
{
    std::error_code ignored;
    std::filesystem::create_directories(directory.parent_path(), ignored);
    std::string fresh = directory.string() + ".new-XXXXXX";
    Outcome made;
    if (mkdtemp(fresh.data()) == nullptr) {
        made.err = fresh + ": " + std::strerror(errno);
        return made;
    }
    run_program({"localedef", "-i", "en_US", "-f", "UTF-8", fresh + "/en_US.UTF-8"}, {}, made);
    if (std::rename(fresh.c_str(), directory.c_str()) != 0) {
        if (!groups_digits(grouping)) {
            std::filesystem::remove_all(directory, ignored);
            std::rename(fresh.c_str(), directory.c_str());
        }
        std::filesystem::remove_all(fresh, ignored);
    }
    return made;
}

}  // namespace

// Uses the en_US.UTF-8 that an earlier run compiled into `directory`, named by LOCPATH, while it
// still groups digits; otherwise compiles it anew with localedef, since a machine need not have a
// locale that groups digits. printf(1) grouping 1000 under it shows that it does. LOCPATH is a
// list split at colons, so a directory whose path holds one is named from the working directory.
std::string add_grouping_locale(std::vector<std::string>& environment,
                                const std::filesystem::path& directory)
{
    std::string named = directory.string();
    if (named.find(':') != std::string::npos) {
        named = std::filesystem::relative(directory).string();
    }
    if (named.find(':') != std::string::npos) {
        return "LOCPATH cannot name " + directory.string() + ", as the path holds a colon";
    }
    std::vector<std::string> grouping = environment;
    set_variables(grouping, {"LOCPATH=" + named, "LANG=en_US.UTF-8", "LC_ALL=en_US.UTF-8"});
    if (!groups_digits(grouping)) {
        const Outcome made = make_locale(directory, grouping);
        std::string said = made.err.substr(0, made.err.find('\n'));
        if (!made.started) {
            return "localedef could not be run here: " + said;
        }
        if (!groups_digits(grouping)) {
            said = said.empty() ? "" : ", saying \"" + said + "\"";
            return "localedef -i en_US -f UTF-8 made no locale that groups digits here: it " +
                   (made.exited ? "exited with " + std::to_string(made.code)
                                : "was killed by signal " + std::to_string(made.signal)) +
                   said;
        }
    }
    environment = std::move(grouping);
    return {};
}
