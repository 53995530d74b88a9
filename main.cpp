#include <cstdlib>
#include <iostream>

int factorial(int n);

int main()
{
    const int n = 12;
    std::cout << "The factorial of " << n << " == " << factorial(n) << '\n';
    // The line is the program's only result, so a full disk or a closed standard output must show
    // in the exit status: flush while main can still report the failure.
    std::cout.flush();
    return std::cout ? EXIT_SUCCESS : EXIT_FAILURE;
}

// n! for 0 <= n <= 12, the arguments whose factorial fits in int; 0 for every other argument,
// since negatives have no factorial and 13! overflows. No factorial is 0, so callers can tell,
// and the range is checked before multiplying, so no argument can overflow.
int factorial(int n)
{
    constexpr int largest = 12;
    if (n < 0 || n > largest) {
        return 0;
    }
    int product = 1;
    for (int k = 2; k <= n; ++k) {
        product *= k;
    }
    return product;
}
