// The judge of a link. Configure builds it with each link it tries and runs it on its own file:
// it writes to std::cout as the program does, then says on a "link: " line what the file is
// ("static PIE, packed relative relocations"), and exits with 0 only if the write succeeded and
// the file has every part named after it: a linker can accept an option it then ignores, and a
// compiler driver can drop one without a word. Each build of the program then runs the same
// program, where the check ran, on the program's file.
// Usage: link_check FILE [pie|static_pie|packed_relocs|full_relro|static_runtime]...
#include <iostream>
#include <string>

#include "executable.hpp"
#include "link_parts.hpp"

// A sanitizer in the user's flags reaches the judge's link, as it does the program's, which is
// what the judge is for. What MemorySanitizer finds in the judge's use of an uninstrumented C++
// library is no part of that: it is not reported.
extern "C" const char* __msan_default_options()  // NOLINT(bugprone-reserved-identifier)
{
    return "report_umrs=0";
}

int main(int argc, char** argv)
{
    std::cout << 479001600 << std::endl;
    if (argc < 2) {
        std::cerr << "usage: " << argv[0] << " FILE [PART...]\n";
        return 2;
    }
    const std::string path = argv[1];
    const bool has_all =
        report_link(read_executable(path), path, argc, argv, 2, std::cout, std::cerr);
    return std::cout.flush() && has_all ? 0 : 1;
}
