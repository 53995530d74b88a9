// What counts as a DLL that Windows itself provides, for the configure check (the DLLs the check
// program loaded) and the tests (the DLLs the program imports): a file under the Windows directory,
// where System32 and the side-by-side store live. The toolchain's runtime DLLs never are.
#pragma once

#include <windows.h>

#include <cwchar>
#include <string>

inline bool is_system_dll(const std::wstring& path)
{
    std::wstring windows(MAX_PATH, L'\0');
    windows.resize(GetSystemWindowsDirectoryW(windows.data(), MAX_PATH));
    if (windows.empty()) {
        return false;
    }
    if (windows.back() != L'\\') {
        windows += L'\\';
    }
    return path.size() > windows.size() &&
           _wcsnicmp(path.c_str(), windows.c_str(), windows.size()) == 0;
}
