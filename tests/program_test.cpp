#include <array>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include <elf.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

const std::string report = "The factorial of 12 == 479001600\n";

// Where the program's standard output goes. A gone reader is a pipe whose read end is closed.
enum class Stdout { pipe, file, full_disk, closed, gone_reader, gone_reader_sigpipe_ignored };

struct Case {
    Stdout target;
    const char* name;
};

struct Outcome {
    int status = -1;  // as waitpid reports it
    std::string out;  // what reached standard output, when it is a pipe or a file
    std::string err;
};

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

void make_pipe(Descriptor& read_end, Descriptor& write_end)
{
    std::array<int, 2> ends{};
    ASSERT_EQ(pipe2(ends.data(), O_CLOEXEC), 0) << std::strerror(errno);
    read_end.fd = ends[0];
    write_end.fd = ends[1];
}

struct Stream {
    int fd;
    std::string* text;
};

// Reads every stream to its end, all together: reading one to its end first would stall for good
// once the program filled another (a sanitizer report can be longer than a pipe holds).
void read_to_ends(const std::vector<Stream>& streams)
{
    std::vector<pollfd> waiting;
    std::size_t open = 0;
    for (const Stream& stream : streams) {
        waiting.push_back({stream.fd, POLLIN, 0});
        open += stream.fd >= 0 ? 1 : 0;
    }
    std::array<char, BUFSIZ> buffer{};
    while (open > 0) {
        if (poll(waiting.data(), waiting.size(), -1) < 0) {
            ASSERT_EQ(errno, EINTR) << std::strerror(errno);
            continue;
        }
        for (std::size_t i = 0; i < waiting.size(); ++i) {
            if (waiting[i].fd < 0 || waiting[i].revents == 0) {
                continue;
            }
            const ssize_t got = read(waiting[i].fd, buffer.data(), buffer.size());
            if (got > 0) {
                streams[i].text->append(buffer.data(), static_cast<std::size_t>(got));
            }
            else if (got == 0 || errno != EINTR) {
                ASSERT_EQ(got, 0) << std::strerror(errno);
                waiting[i].fd = -1;  // at its end; poll skips negative descriptors
                --open;
            }
        }
    }
}

// Runs the built program with standard output on `target`, standard error on a pipe, and SIGPIPE
// at its default unless the case ignores it.
void run_program(Stdout target, Outcome& outcome)
{
    Descriptor out_read;
    Descriptor out_write;
    Descriptor err_read;
    Descriptor err_write;
    Descriptor file;
    ASSERT_NO_FATAL_FAILURE(make_pipe(err_read, err_write));
    if (target == Stdout::pipe || target == Stdout::gone_reader ||
        target == Stdout::gone_reader_sigpipe_ignored) {
        ASSERT_NO_FATAL_FAILURE(make_pipe(out_read, out_write));
        if (target != Stdout::pipe) {
            out_read.reset();
        }
    }
    if (target == Stdout::file) {
        std::string name = testing::TempDir() + "factorial-XXXXXX";
        file.fd = mkostemp(name.data(), O_CLOEXEC);
        ASSERT_GE(file.fd, 0) << name << ": " << std::strerror(errno);
        unlink(name.c_str());
    }

    posix_spawn_file_actions_t actions{};
    posix_spawn_file_actions_init(&actions);
    switch (target) {
    case Stdout::file:
        posix_spawn_file_actions_adddup2(&actions, file.fd, STDOUT_FILENO);
        break;
    case Stdout::full_disk:
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/full", O_WRONLY, 0);
        break;
    case Stdout::closed:
        posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
        break;
    case Stdout::pipe:
    case Stdout::gone_reader:
    case Stdout::gone_reader_sigpipe_ignored:
        posix_spawn_file_actions_adddup2(&actions, out_write.fd, STDOUT_FILENO);
        break;
    }
    posix_spawn_file_actions_adddup2(&actions, err_write.fd, STDERR_FILENO);

    // An ignored signal stays ignored across exec, so that case is spawned while this process
    // ignores SIGPIPE; every other case gets the default, whatever this process has.
    const bool ignore_sigpipe = target == Stdout::gone_reader_sigpipe_ignored;
    posix_spawnattr_t attributes{};
    posix_spawnattr_init(&attributes);
    sigset_t defaults{};
    sigemptyset(&defaults);
    if (!ignore_sigpipe) {
        sigaddset(&defaults, SIGPIPE);
    }
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    struct sigaction ignore {};
    struct sigaction previous {};
    ignore.sa_handler = SIG_IGN;
    if (ignore_sigpipe) {
        sigaction(SIGPIPE, &ignore, &previous);
    }

    std::string program = FACTORIAL_PROGRAM;
    std::array<char*, 2> argv = {program.data(), nullptr};
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    if (ignore_sigpipe) {
        sigaction(SIGPIPE, &previous, nullptr);
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0) << program << ": " << std::strerror(spawned);

    // Only the program may hold the write ends, or the reads would never see the streams end.
    out_write.reset();
    err_write.reset();
    // Reaped even when a read fails, so that no case leaves the program behind.
    read_to_ends({{out_read.fd, &outcome.out}, {err_read.fd, &outcome.err}});
    ASSERT_EQ(waitpid(pid, &outcome.status, 0), pid) << std::strerror(errno);
    if (target == Stdout::file) {
        ASSERT_EQ(lseek(file.fd, 0, SEEK_SET), 0) << std::strerror(errno);
        read_to_ends({{file.fd, &outcome.out}});
    }
}

}  // namespace

TEST(Program, WritesExactlyTheReportLineAndSucceeds)
{
    for (const Case& entry : {Case{Stdout::pipe, "on a pipe"}, Case{Stdout::file, "on a file"}}) {
        SCOPED_TRACE(entry.name);
        Outcome outcome;
        ASSERT_NO_FATAL_FAILURE(run_program(entry.target, outcome));
        EXPECT_EQ(outcome.out, report);
        EXPECT_EQ(outcome.err, "");
        EXPECT_TRUE(WIFEXITED(outcome.status));
        EXPECT_EQ(WEXITSTATUS(outcome.status), EXIT_SUCCESS);
    }
}

// Standard output is the program's only output, so a failure to write it shows only in the status.
TEST(Program, FailsQuietlyWhenTheLineCannotBeWritten)
{
    const std::initializer_list<Case> cases = {
        {Stdout::full_disk, "on /dev/full"},
        {Stdout::closed, "closed"},
        {Stdout::gone_reader_sigpipe_ignored, "on a pipe with no reader, SIGPIPE ignored"},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        Outcome outcome;
        ASSERT_NO_FATAL_FAILURE(run_program(entry.target, outcome));
        EXPECT_EQ(outcome.err, "");
        EXPECT_TRUE(WIFEXITED(outcome.status));
        EXPECT_EQ(WEXITSTATUS(outcome.status), EXIT_FAILURE);
    }
}

// As with other Unix tools, a pipeline whose reader has gone ends the program by SIGPIPE.
TEST(Program, DiesOfSigpipeWhenThePipeHasNoReader)
{
    Outcome outcome;
    ASSERT_NO_FATAL_FAILURE(run_program(Stdout::gone_reader, outcome));
    EXPECT_EQ(outcome.err, "");
    ASSERT_TRUE(WIFSIGNALED(outcome.status)) << "status " << outcome.status;
    EXPECT_EQ(WTERMSIG(outcome.status), SIGPIPE);
}

// Address randomisation needs a position-independent executable, however the program is linked.
TEST(Program, IsPositionIndependent)
{
    std::ifstream program(FACTORIAL_PROGRAM, std::ios::binary);
    Elf64_Ehdr header{};
    program.read(reinterpret_cast<char*>(&header), sizeof header);
    ASSERT_TRUE(program) << FACTORIAL_PROGRAM;
    EXPECT_EQ(header.e_type, ET_DYN);
}
