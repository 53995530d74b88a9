// Built by configure with the link options under test. It writes to std::cout, as the program does,
// then a line that says what it found itself to be ("link: static PIE, packed relative
// relocations"), and exits with 0 only if it has in itself every part it was built to look for: a
// linker can accept an option it then ignores, and a compiler driver can drop one without a word.
#include <iostream>
#include <string>

#if defined(_WIN32)
#include "system_dll.hpp"
// windows.h (from system_dll.hpp) first: tlhelp32.h needs its types.
#include <tlhelp32.h>

// The DLLs this process loaded from outside the Windows directory, one per line.
std::wstring non_system_dlls()
{
    const HANDLE modules = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0);
    if (modules == INVALID_HANDLE_VALUE) {
        return L"(the loaded DLLs could not be listed)\n";
    }
    std::wstring found;
    MODULEENTRY32W module{};
    module.dwSize = sizeof module;
    for (BOOL more = Module32FirstW(modules, &module); more;
         more = Module32NextW(modules, &module)) {
        if (module.hModule != GetModuleHandleW(nullptr) && !is_system_dll(module.szExePath)) {
            found += std::wstring(module.szExePath) + L"\n";
        }
    }
    CloseHandle(modules);
    return found;
}

bool describe_and_check()
{
    const std::wstring outside = non_system_dlls();
    std::cout << "link: " << (outside.empty() ? "static runtimes" : "runtime DLLs") << "\n";
#if defined(FACTORIAL_CHECK_STATIC_RUNTIME)
    if (!outside.empty()) {
        std::wcerr << L"loads DLLs from outside the Windows directory:\n" << outside;
        return false;
    }
#endif
    return true;
}

#else
#include <link.h>

#ifndef DT_RELR
#define DT_RELR 36  // packed relative relocations; C libraries before glibc 2.36 do not name it
#endif

struct Marks {
    bool interpreter = false;
    bool dynamic = false;
    bool relocated = false;
    bool packed_relocations = false;
};

// Reads the marks off the first object dl_iterate_phdr reports, which is the program itself.
int read_marks(dl_phdr_info* info, std::size_t /*size*/, void* data)
{
    Marks& marks = *static_cast<Marks*>(data);
    marks.relocated = info->dlpi_addr != 0;  // only a position-independent program is moved
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        marks.interpreter = marks.interpreter || header.p_type == PT_INTERP;
        if (header.p_type == PT_DYNAMIC) {
            marks.dynamic = true;
            const auto* entry =
                reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + header.p_vaddr);
            for (; entry->d_tag != DT_NULL; ++entry) {
                marks.packed_relocations = marks.packed_relocations || entry->d_tag == DT_RELR;
            }
        }
    }
    return 1;
}

bool describe_and_check()
{
    Marks marks;
    dl_iterate_phdr(read_marks, &marks);
    std::string kind = marks.interpreter ? "dynamically linked " : "static ";
    kind += marks.relocated ? "PIE" : "executable, not position-independent";
    std::cout << "link: " << kind
              << (marks.packed_relocations ? ", packed relative relocations" : "") << "\n";
    bool has_all = true;
#if defined(FACTORIAL_CHECK_STATIC_PIE)
    // A static PIE loads itself: it has a dynamic section for its own relocations, and no program
    // interpreter.
    if (marks.interpreter || !marks.dynamic || !marks.relocated) {
        std::cerr << "not a static PIE\n";
        has_all = false;
    }
#endif
#if defined(FACTORIAL_CHECK_PACKED_RELOCS)
    if (!marks.packed_relocations) {
        std::cerr << "no DT_RELR entry\n";
        has_all = false;
    }
#endif
    return has_all;
}
#endif

int main()
{
    std::cout << 479001600 << std::endl;
    const bool has_all = describe_and_check();
    return std::cout.flush() && has_all ? 0 : 1;
}
