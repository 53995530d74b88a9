// <windows.h>, as Windows code includes it (WIN32_LEAN_AND_MEAN, NOMINMAX), and where the loader
// finds a DLL a program imports: for the link check (at configure and after the build) and the
// tests, which judge a program's import table.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <array>
#include <string>

// Whether the loader finds `name`, a DLL that the program at `program` imports, in the Windows
// directory, where System32 and the side-by-side store live. It looks as the loader does: in the
// program's own directory first, then the system's.
inline bool found_in_windows_directory(const std::string& program, const std::string& name)
{
    std::array<char, MAX_PATH + 1> system{};
    std::array<char, MAX_PATH + 1> windows{};
    const UINT windows_size =
        GetSystemWindowsDirectoryA(windows.data(), static_cast<UINT>(windows.size()));
    if (windows_size == 0 || windows_size >= windows.size() ||
        GetSystemDirectoryA(system.data(), static_cast<UINT>(system.size())) == 0) {
        return false;
    }
    const std::string directory = program.substr(0, program.find_last_of("\\/") + 1);
    const std::string search = directory + ";" + system.data() + ";" + windows.data();
    std::array<char, MAX_PATH + 1> found{};
    const DWORD length = SearchPathA(search.c_str(), name.c_str(), nullptr,
                                     static_cast<DWORD>(found.size()), found.data(), nullptr);
    if (length == 0 || length >= found.size()) {
        return false;
    }
    std::string root(windows.data(), windows_size);
    if (root.back() != '\\') {
        root += '\\';
    }
    return length > root.size() && _strnicmp(found.data(), root.c_str(), root.size()) == 0;
}
