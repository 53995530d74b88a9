// Built with the program, and run after each link of it: reads an executable file and says on a
// "link: " line what its link is, then names each part after it that the file lacks, and exits
// with 0 only if it lacks none. It reads the file as the tests do.
// Usage: factorial_inspect FILE [static_pie|packed_relocs|static_runtime]...
#include <iostream>
#include <string>

#include "executable.hpp"
#include "link_parts.hpp"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: " << argv[0] << " FILE [PART...]\n";
        return 2;
    }
    const std::string path = argv[1];
    const bool has_all = report_link(read_executable(path), path, argc, argv, 2);
    return std::cout.flush() && has_all ? 0 : 1;
}
