#include <array>
#include <climits>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

// The program's own source, its main renamed, so that the tests call factorial through the one
// declaration the program has: a change to its signature is a change the tests see.
#define main factorial_main
int main();             // declared, as main itself needs no declaration and factorial_main does
#include "../main.cpp"  // NOLINT(bugprone-suspicious-include)
#undef main

static_assert(std::is_same_v<decltype(factorial), int(int)>,
              "the report line's number is an int: factorial takes and returns one");

TEST(Factorial, IsExactFromZeroToTwelve)
{
    // From published tables, not from a product like the one under test.
    const std::array<int, 13> expected = {
        1, 1, 2, 6, 24, 120, 720, 5040, 40320, 362880, 3628800, 39916800, 479001600,
    };
    for (int n = 0; n < static_cast<int>(expected.size()); ++n) {
        EXPECT_EQ(factorial(n), expected[static_cast<std::size_t>(n)]) << "factorial(" << n << ")";
    }
}

// Negatives have no factorial and 13! does not fit in an int, so every such argument gives 0. The
// spread catches a range check written for one argument, and a product that wraps: from 34 on,
// the low 32 bits of n! are all 0.
TEST(Factorial, IsZeroForEveryOtherArgument)
{
    std::vector<int> arguments = {INT_MAX, INT_MAX - 1, INT_MIN, INT_MIN + 1};
    for (int n = 13; n <= 64; ++n) {
        arguments.insert(arguments.end(), {n, -n + 12});
    }
    for (int bit = 7; bit < 31; ++bit) {
        const int power = 1 << bit;
        arguments.insert(arguments.end(), {power - 1, power, power + 1, -power - 1, -power});
    }
    for (const int n : arguments) {
        EXPECT_EQ(factorial(n), 0) << "factorial(" << n << ")";
    }
}
