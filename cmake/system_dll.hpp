// Which DLLs a Windows program may import and still have its runtimes linked in: those Windows
// itself provides. The link check (at configure and after the build) and the tests judge a
// program's import table by it. A DLL is the system's when the loader finds it in the Windows
// directory, where System32 and the side-by-side store live, and it is not the Visual C++
// runtime's: Visual Studio and its redistributable install those in System32 too.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <array>
#include <cstring>
#include <string>

// The DLLs of the Visual C++ runtime, which /MD links and /MT does not: vcruntime140.dll,
// msvcp140.dll, concrt140.dll, vccorlib140.dll, ucrtbase.dll and their debug builds.
inline bool is_visual_cpp_runtime(const std::string& name)
{
    for (const char* prefix : {"vcruntime", "msvcp", "concrt", "vccorlib", "ucrtbase"}) {
        if (_strnicmp(name.c_str(), prefix, std::strlen(prefix)) == 0) {
            return true;
        }
    }
    return false;
}

// Whether `name`, a DLL that the program at `program` imports, is the system's. It is looked up as
// the loader looks: in the program's own directory first, then the system's.
inline bool is_system_library(const std::string& program, const std::string& name)
{
    if (is_visual_cpp_runtime(name)) {
        return false;
    }
    std::array<char, MAX_PATH + 1> system{};
    std::array<char, MAX_PATH + 1> windows{};
    const UINT windows_size =
        GetSystemWindowsDirectoryA(windows.data(), static_cast<UINT>(windows.size()));
    if (windows_size == 0 || windows_size >= windows.size() ||
        GetSystemDirectoryA(system.data(), static_cast<UINT>(system.size())) == 0) {
        return false;
    }
    std::string directory = program.substr(0, program.find_last_of("\\/") + 1);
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
