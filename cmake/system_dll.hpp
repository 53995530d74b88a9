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
// program's own directory first, then the system's. Wide, as a path need not fit the ANSI code
// page; a DLL's name in an import table is ASCII.
inline bool found_in_windows_directory(const std::wstring& program, const std::string& name)
{
    std::array<wchar_t, MAX_PATH + 1> system{};
    std::array<wchar_t, MAX_PATH + 1> windows{};
    const UINT windows_size =
        GetSystemWindowsDirectoryW(windows.data(), static_cast<UINT>(windows.size()));
    if (windows_size == 0 || windows_size >= windows.size() ||
        GetSystemDirectoryW(system.data(), static_cast<UINT>(system.size())) == 0) {
        return false;
    }
    const std::wstring directory = program.substr(0, program.find_last_of(L"\\/") + 1);
    const std::wstring search = directory + L";" + system.data() + L";" + windows.data();
    std::wstring wide_name;
    for (const char c : name) {
        wide_name += static_cast<wchar_t>(static_cast<unsigned char>(c));
    }
    std::array<wchar_t, MAX_PATH + 1> found{};
    const DWORD length = SearchPathW(search.c_str(), wide_name.c_str(), nullptr,
                                     static_cast<DWORD>(found.size()), found.data(), nullptr);
    if (length == 0 || length >= found.size()) {
        return false;
    }
    std::wstring root(windows.data(), windows_size);
    if (root.back() != L'\\') {
        root += L'\\';
    }
    return length > root.size() && _wcsnicmp(found.data(), root.c_str(), root.size()) == 0;
}
