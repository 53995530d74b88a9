// What the tests check in an executable file, read in its own format: ELF, PE or Mach-O.
#pragma once

#include <string>
#include <vector>

struct Executable {
    std::string format;                 // "ELF", "PE" or "Mach-O"; empty if unreadable
    bool position_independent = false;  // ELF ET_DYN, PE DYNAMIC_BASE, Mach-O MH_PIE
    bool interpreter = false;           // ELF: names a program interpreter (PT_INTERP)
    bool packed_relocations = false;    // ELF: has a DT_RELR entry
    bool relro = false;                 // ELF: has a PT_GNU_RELRO segment, read-only after start
    bool bind_now = false;  // ELF: binds every symbol at start (DF_BIND_NOW, DF_1_NOW, or nothing
                            // to bind: no dynamic section)
    std::vector<std::string> imports;  // PE: the DLLs it imports
};

// A path as the system holds it: wide on Windows, whose narrow code page need not hold it.
#if defined(_WIN32)
using NativePath = std::wstring;
#else
using NativePath = std::string;
#endif

// Reads the file at `path`, or the bytes of one. Every offset and size in them is taken as
// untrusted: a file that is short, truncated, or points outside itself is unreadable.
Executable read_executable(const NativePath& path);
Executable read_executable_bytes(const std::string& data);
