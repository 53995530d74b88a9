// The judge of a link, which configure builds with each link it tries and runs on its own file,
// and each build runs on the program's: it writes to std::cout as the program does, says on a
// "link: " line what the file is, and exits with 0 only if the write succeeded and the file has
// every part named after it, as a linker can ignore an option and a driver can drop one unsaid.
// Usage: link_check FILE [pie|static_pie|packed_relocs|full_relro|static_runtime]...
#include <iostream>
#include <string>

#include "executable.hpp"
#include "link_parts.hpp"
#if defined(_WIN32)
#include <shellapi.h>  // CommandLineToArgvW, in shell32, which MinGW-w64 links unasked
#if defined(_MSC_VER)
#pragma comment(lib, "shell32")
#endif
#endif

// The user's sanitizer reaches the judge's link, as it does the program's. What MemorySanitizer
// would find in heap memory an uninstrumented C++ library wrote is no part of the judge's question,
// so the heap is not poisoned; what it finds elsewhere stops the check, with its report.
extern "C" const char* __msan_default_options();  // NOLINT(bugprone-reserved-identifier)
extern "C" const char* __msan_default_options()   // NOLINT(bugprone-reserved-identifier)
{
    return "poison_in_malloc=0";
}

int main(int argc, char** argv)
{
    std::cout << 479001600 << std::endl;  // NOLINT(readability-magic-numbers): as the program does
    if (argc < 2) {
        std::cerr << "usage: " << argv[0] << " FILE [PART...]\n";
        return 2;
    }
#if defined(_WIN32)
    // As the command line holds it: argv is in the ANSI code page, which need not hold every
    // character of a path.
    int count = 0;
    wchar_t** const wide = CommandLineToArgvW(GetCommandLineW(), &count);
    const NativePath path = wide != nullptr && count > 1 ? wide[1] : L"";
#else
    const NativePath path = argv[1];
#endif
    const bool has_all =
        report_link(read_executable(path), path, argc, argv, 2, std::cout, std::cerr);
    return std::cout.flush() && has_all ? 0 : 1;
}
