// Built by configure against GoogleTest as the tests are: GoogleTest is usable only if this links
// and passes.
#include <gtest/gtest.h>

TEST(GoogleTest, Runs) { EXPECT_EQ(::testing::UnitTest::GetInstance()->total_test_count(), 1); }
