// Built by configure against GoogleTest as the tests are: GoogleTest is usable only if this links
// and passes. It catches an exception, as the tests do, which flags such as -fno-exceptions
// forbid, and instantiates parameterised tests from a vector, as theirs are: a GoogleTest built
// for another mode of the standard library (-D_GLIBCXX_DEBUG) lists them wrong, or crashes.
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

TEST(GoogleTest, Runs)
{
    EXPECT_EQ(::testing::UnitTest::GetInstance()->total_test_count(), 3);
    EXPECT_THROW(throw std::runtime_error("caught"), std::runtime_error);
}

class Parameterised : public testing::TestWithParam<std::string> {};

TEST_P(Parameterised, Runs) { EXPECT_FALSE(GetParam().empty()); }

INSTANTIATE_TEST_SUITE_P(GoogleTest, Parameterised,
                         testing::ValuesIn(std::vector<std::string>{"one", "two"}));
