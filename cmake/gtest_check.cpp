// Built by configure against GoogleTest as the tests are: GoogleTest is usable only if this links
// and passes. It catches an exception, as the tests do, which flags such as -fno-exceptions forbid.
#include <stdexcept>

#include <gtest/gtest.h>

TEST(GoogleTest, Runs)
{
    EXPECT_EQ(::testing::UnitTest::GetInstance()->total_test_count(), 1);
    EXPECT_THROW(throw std::runtime_error("caught"), std::runtime_error);
}
