// Built by configure as the tests are, before they are: the tests catch exceptions (the probe
// takes a locale that may not exist, for one), which the program never needs and flags such as
// -fno-exceptions forbid.
#include <stdexcept>

int main()
{
    try {
        throw std::runtime_error("caught");
    }
    catch (const std::exception&) {
        return 0;
    }
}
