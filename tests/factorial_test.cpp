#include <climits>
#include <initializer_list>

#include <gtest/gtest.h>

int factorial(int n);

TEST(Factorial, IsExactWhereIntHoldsItAndZeroEverywhereElse)
{
    struct Case {
        int n;
        int expected;
    };
    const std::initializer_list<Case> cases = {
        {0, 1}, {1, 1}, {5, 120}, {12, 479001600}, {-1, 0}, {INT_MIN, 0}, {13, 0}, {INT_MAX, 0},
    };
    for (const Case& entry : cases) {
        EXPECT_EQ(factorial(entry.n), entry.expected) << "factorial(" << entry.n << ")";
    }
}
