// Built by configure with the link options under test. Exits with 0 only if it writes to std::cout,
// as the program does, and has in itself every part it was built to look for: a linker can accept
// an option it then ignores, and a compiler driver can drop one without a word.
#include <iostream>

#if defined(_WIN32)
#include <windows.h>
// windows.h first: tlhelp32.h needs its types.
#include <tlhelp32.h>

#include <cwchar>
#include <string>

// Static runtimes leave no DLL to load but the system's, which all live in the Windows directory.
bool loads_only_system_dlls()
{
    std::wstring windows(MAX_PATH, L'\0');
    windows.resize(GetSystemWindowsDirectoryW(windows.data(), MAX_PATH));
    windows += L'\\';
    const HANDLE modules = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, 0);
    if (modules == INVALID_HANDLE_VALUE) {
        return false;
    }
    MODULEENTRY32W module{};
    module.dwSize = sizeof module;
    bool only_system = true;
    for (BOOL more = Module32FirstW(modules, &module); more;
         more = Module32NextW(modules, &module)) {
        if (module.hModule != GetModuleHandleW(nullptr) &&
            _wcsnicmp(module.szExePath, windows.c_str(), windows.size()) != 0) {
            std::wcerr << module.szExePath << L" is not a system DLL\n";
            only_system = false;
        }
    }
    CloseHandle(modules);
    return only_system;
}

bool has_the_parts()
{
#if defined(FACTORIAL_CHECK_STATIC_RUNTIME)
    return loads_only_system_dlls();
#else
    return true;
#endif
}

#else
#include <link.h>

#ifndef DT_RELR
#define DT_RELR 36  // packed relative relocations; C libraries before glibc 2.36 do not name it
#endif

struct Marks {
    bool interpreter = false;
    bool dynamic = false;
    bool packed_relocations = false;
};

// Reads the marks off the first object dl_iterate_phdr reports, which is the program itself.
int read_marks(dl_phdr_info* info, std::size_t /*size*/, void* data)
{
    Marks& marks = *static_cast<Marks*>(data);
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

bool has_the_parts()
{
    Marks marks;
    dl_iterate_phdr(read_marks, &marks);
    bool has_all = true;
#if defined(FACTORIAL_CHECK_STATIC_PIE)
    // A static PIE loads itself: it has a dynamic section for its own relocations, and no
    // program interpreter.
    if (marks.interpreter || !marks.dynamic) {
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
    return std::cout && has_the_parts() ? 0 : 1;
}
