#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "cases.hpp"
#include "executable.hpp"
#include "link_parts.hpp"
#include "platform.hpp"
#include "run_program.hpp"

// Starts the program as the case says before each test, so that a test body holds only what it
// expects. Not in an anonymous namespace: GoogleTest's test classes derive from it, which a unity
// build would warn of (-Wsubobject-linkage).
class ProgramRun : public testing::TestWithParam<Case> {
  protected:
    void SetUp() override { start(program(), GetParam(), launch, outcome); }

    Launch launch;
    Outcome outcome;
};

// The program reads no arguments, input, environment or locale: under each it writes the same line.
class WritesTheLine : public ProgramRun {};

TEST_P(WritesTheLine, AndSucceeds)
{
    EXPECT_EQ(outcome.out, report());
    // One write, so that copies of the program sharing a pipe never interleave their lines.
    if (GetParam().launch.out == Stdout::packets) {
        EXPECT_EQ(outcome.writes, 1);
    }
    EXPECT_EQ(outcome.err, "");
    EXPECT_TRUE(outcome.exited) << "killed by signal " << outcome.signal;
    EXPECT_EQ(outcome.code, EXIT_SUCCESS);
}

INSTANTIATE_TEST_SUITE_P(Program, WritesTheLine, testing::ValuesIn(writing_cases()), name_of);

// Standard output is the program's only output, so a failure to write it shows only in the status.
class FailsQuietly : public ProgramRun {};

TEST_P(FailsQuietly, WhenTheLineCannotBeWritten)
{
    EXPECT_EQ(outcome.err, "");
    EXPECT_TRUE(outcome.exited) << "killed by signal " << outcome.signal;
    EXPECT_EQ(outcome.code, EXIT_FAILURE);
}

INSTANTIATE_TEST_SUITE_P(Program, FailsQuietly, testing::ValuesIn(failing_cases()), name_of);

// As with other Unix tools, a pipeline whose reader has gone ends the program by SIGPIPE. Where
// there is no SIGPIPE (Windows), the write fails, and so does the program, quietly.
TEST(Program, StopsWhenThePipeHasNoReader)
{
    Launch launch;
    Outcome outcome;
    ASSERT_NO_FATAL_FAILURE(start(program(), no_reader(), launch, outcome));
    if (IsSkipped()) {
        return;
    }
    EXPECT_EQ(outcome.err, "");
    if (sigpipe_signal() != 0) {
        EXPECT_FALSE(outcome.exited) << "exited with " << outcome.code;
        EXPECT_EQ(outcome.signal, sigpipe_signal());
    }
    else {
        EXPECT_TRUE(outcome.exited);
        EXPECT_EQ(outcome.code, EXIT_FAILURE);
    }
}

// The build hands over the parts of the link it chose, and the test judges the program as the
// build's own confirmation does, so a program linked otherwise fails here.
TEST(Program, HasTheLinkTheBuildChose)
{
    const std::vector<std::string> chosen{FACTORIAL_LINK_PARTS};
    if (chosen.empty()) {
        GTEST_SKIP() << "the build chose the platform's ordinary link";
    }
    const Executable executable = read_executable(program().native());
    ASSERT_NE(executable.format, "")
        << argument(program()) << " is not an executable this test can read";
    for (const std::string& part : chosen) {
        EXPECT_EQ(lacks_part(executable, program().native(), part), "") << part;
    }
}

// Address randomisation needs a position-independent executable, however the build links it.
TEST(Program, IsPositionIndependent)
{
    // An ELF link the build chose without a PIE is the user's choice (-no-pie or -static).
    const std::vector<std::string> chosen{FACTORIAL_LINK_PARTS};
    const bool elf_link = std::any_of(chosen.begin(), chosen.end(), [](const std::string& part) {
        return part != "static_runtime";
    });
    if (elf_link && std::find(chosen.begin(), chosen.end(), "pie") == chosen.end()) {
        GTEST_SKIP()
            << "the user's settings ask for an executable that is not position-independent";
    }
    const Executable executable = read_executable(program().native());
    ASSERT_NE(executable.format, "")
        << argument(program()) << " is not an executable this test can read";
    EXPECT_TRUE(executable.position_independent) << executable.format;
}

// The judge that configure and each build run passes the program only where it has every part
// named and the judge's own line reached its output, as the program's must.
TEST(Judge, PassesOnlyAProgramWithEveryPartAndItsLineWritten)
{
    struct Verdict {
        const char* name;
        std::vector<std::string> parts;
        Stdout out;
        int code;
    };
    const std::vector<std::string> chosen{FACTORIAL_LINK_PARTS};
    const std::vector<Verdict> verdicts = {
        {"the parts the build chose", chosen, Stdout::pipe, 0},
        {"a part that is not there", {"no_such_part"}, Stdout::pipe, 1},
        {"the parts the build chose, on a full disk", chosen, Stdout::full_disk, 1},
    };
    for (const Verdict& verdict : verdicts) {
        SCOPED_TRACE(verdict.name);
        Launch launch;
        launch.out = verdict.out;
        launch.args = {argument(program())};
        launch.args.insert(launch.args.end(), verdict.parts.begin(), verdict.parts.end());
        if (cannot_launch(launch) != nullptr) {
            continue;
        }
        Outcome outcome;
        ASSERT_NO_FATAL_FAILURE(run_program(command_for(judge()), launch, outcome));
        ASSERT_TRUE(outcome.started) << outcome.err;
        EXPECT_TRUE(outcome.exited && outcome.code == verdict.code)
            << "exited: " << outcome.exited << ", code " << outcome.code << ": " << outcome.err;
        if (verdict.code == 0) {
            EXPECT_EQ(outcome.out.rfind("479001600" + line_end() + "link: ", 0), 0U) << outcome.out;
        }
    }
}

// Usage: factorial_test [GoogleTest options] [PROGRAM], PROGRAM being the program to test (an
// installed copy, say) in place of the one this build made.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    test_directory() = own_directory(argv[0]);
    if (argc > 2) {
        std::cerr << "usage: " << argv[0] << " [GoogleTest options] [PROGRAM]\n";
        return 2;
    }
    if (argc == 2) {
        program() = std::filesystem::absolute(argv[1]);
    }
    return RUN_ALL_TESTS();
}
