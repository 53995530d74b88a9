#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <elf.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {

const std::string report = "The factorial of 12 == 479001600\n";

enum class Stdout { pipe, file, full_disk, closed };

struct Case {
    Stdout target;
    const char* name;
};

struct Outcome {
    int status = -1;  // as waitpid reports it
    std::string out;  // what reached standard output, when it is a pipe or a file
    std::string err;
};

std::string read_all(int descriptor)
{
    std::string text;
    std::array<char, BUFSIZ> buffer{};
    ssize_t got = 0;
    while ((got = read(descriptor, buffer.data(), buffer.size())) > 0) {
        text.append(buffer.data(), static_cast<std::size_t>(got));
    }
    return text;
}

// Runs the built program with standard output on `target` and standard error on a pipe.
Outcome run_program(Stdout target)
{
    std::array<int, 2> out_pipe{};
    std::array<int, 2> err_pipe{};
    EXPECT_EQ(pipe2(out_pipe.data(), O_CLOEXEC), 0);
    EXPECT_EQ(pipe2(err_pipe.data(), O_CLOEXEC), 0);
    std::string file_name = testing::TempDir() + "factorial-XXXXXX";
    const int file = mkostemp(file_name.data(), O_CLOEXEC);
    EXPECT_NE(file, -1) << file_name;
    unlink(file_name.c_str());

    posix_spawn_file_actions_t actions{};
    posix_spawn_file_actions_init(&actions);
    switch (target) {
    case Stdout::pipe:
        posix_spawn_file_actions_adddup2(&actions, out_pipe[1], STDOUT_FILENO);
        break;
    case Stdout::file:
        posix_spawn_file_actions_adddup2(&actions, file, STDOUT_FILENO);
        break;
    case Stdout::full_disk:
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/full", O_WRONLY, 0);
        break;
    case Stdout::closed:
        posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
        break;
    }
    posix_spawn_file_actions_adddup2(&actions, err_pipe[1], STDERR_FILENO);

    std::string program = FACTORIAL_PROGRAM;
    std::array<char*, 2> argv = {program.data(), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    EXPECT_EQ(spawned, 0) << program;
    posix_spawn_file_actions_destroy(&actions);
    close(out_pipe[1]);
    close(err_pipe[1]);

    Outcome outcome;
    outcome.out = read_all(out_pipe[0]);
    outcome.err = read_all(err_pipe[0]);
    if (spawned == 0) {
        EXPECT_EQ(waitpid(pid, &outcome.status, 0), pid);
    }
    if (target == Stdout::file) {
        lseek(file, 0, SEEK_SET);
        outcome.out = read_all(file);
    }
    close(out_pipe[0]);
    close(err_pipe[0]);
    close(file);
    return outcome;
}

}  // namespace

TEST(Program, WritesExactlyTheReportLineAndSucceeds)
{
    for (const Case& entry : {Case{Stdout::pipe, "on a pipe"}, Case{Stdout::file, "on a file"}}) {
        SCOPED_TRACE(entry.name);
        const Outcome outcome = run_program(entry.target);
        EXPECT_EQ(outcome.out, report);
        EXPECT_EQ(outcome.err, "");
        EXPECT_TRUE(WIFEXITED(outcome.status));
        EXPECT_EQ(WEXITSTATUS(outcome.status), EXIT_SUCCESS);
    }
}

// Standard output is the program's only output, so a failure to write it shows only in the status.
TEST(Program, FailsQuietlyWhenTheLineCannotBeWritten)
{
    for (const Case& entry :
         {Case{Stdout::full_disk, "on /dev/full"}, Case{Stdout::closed, "closed"}}) {
        SCOPED_TRACE(entry.name);
        const Outcome outcome = run_program(entry.target);
        EXPECT_EQ(outcome.err, "");
        EXPECT_TRUE(WIFEXITED(outcome.status));
        EXPECT_EQ(WEXITSTATUS(outcome.status), EXIT_FAILURE);
    }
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
