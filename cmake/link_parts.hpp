// What the link check (at configure, of itself; after each build, of the program) and the tests
// say of an executable: what its link is, and what it lacks of each part configure can choose.
// All judge the same way, so that a part configure found works is a part the build finds.
#pragma once

#include <cctype>
#include <ostream>
#include <string>

#include "executable.hpp"
#if defined(_WIN32)
#include "system_dll.hpp"
#endif

// Whether `name` is a DLL of the Visual C++ runtime, which /MD links and /MT does not:
// vcruntime140.dll, msvcp140.dll, concrt140.dll, vccorlib140.dll, ucrtbase.dll and their debug
// builds. Visual Studio and its redistributable install them in System32, among the system's own.
inline bool is_visual_cpp_runtime(const std::string& name)
{
    std::string lower;
    for (const char c : name) {
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    for (const char* prefix : {"vcruntime", "msvcp", "concrt", "vccorlib", "ucrtbase"}) {
        if (lower.rfind(prefix, 0) == 0) {
            return true;
        }
    }
    return false;
}

#if defined(_WIN32)
// The DLLs that `file`, at `path`, imports and Windows does not provide ("a.dll, b.dll"): those the
// loader does not find in the Windows directory, and the Visual C++ runtime's.
inline std::string imports_outside_windows(const Executable& file, const NativePath& path)
{
    std::string outside;
    for (const std::string& library : file.imports) {
        if (is_visual_cpp_runtime(library) || !found_in_windows_directory(path, library)) {
            outside += (outside.empty() ? "" : ", ") + library;
        }
    }
    return outside;
}
#endif

// What `file` is ("static PIE, packed relative relocations"); `path` is where it is.
inline std::string describe_link(const Executable& file, const NativePath& path)
{
    if (file.format == "ELF") {
        std::string kind = file.interpreter ? "dynamically linked " : "static ";
        kind += file.position_independent ? "PIE" : "executable, not position-independent";
        kind += file.packed_relocations ? ", packed relative relocations" : "";
        return kind + (file.relro && file.bind_now ? ", full RELRO" : "");
    }
#if defined(_WIN32)
    if (file.format == "PE") {
        return imports_outside_windows(file, path).empty() ? "static runtimes" : "runtime DLLs";
    }
#endif
    static_cast<void>(path);
    return file.format.empty() ? "not an executable that can be read" : file.format;
}

// What `file` lacks of `part`, or nothing when it has it.
inline std::string lacks_part(const Executable& file, const NativePath& path,
                              const std::string& part)
{
    if (part == "pie") {
        return file.position_independent ? "" : "not position-independent";
    }
    if (part == "static_pie") {
        const bool has = file.format == "ELF" && !file.interpreter && file.position_independent;
        return has ? "" : "not a static PIE";
    }
    if (part == "packed_relocs") {
        return file.packed_relocations ? "" : "no DT_RELR entry";
    }
    if (part == "full_relro") {
        if (!file.relro) {
            return "no PT_GNU_RELRO segment";
        }
        return file.bind_now ? "" : "no BIND_NOW, so what is bound late stays writable";
    }
#if defined(_WIN32)
    if (part == "static_runtime") {
        if (file.format != "PE") {
            return "not a PE file";
        }
        const std::string outside = imports_outside_windows(file, path);
        return outside.empty() ? "" : "imports " + outside + ", which Windows does not provide";
    }
#endif
    static_cast<void>(path);
    if (part == "gc_sections") {
        return "";  // section garbage collection leaves no mark to look for
    }
    return "no such part here: " + part;
}

// Says what `file` is on a "link: " line of `out`, and each of the parts named in argv[first]
// onwards that it lacks on `err`; true when it lacks none.
inline bool report_link(const Executable& file, const NativePath& path, int argc, char** argv,
                        int first, std::ostream& out, std::ostream& err)
{
    out << "link: " << describe_link(file, path) << "\n";
    bool has_all = true;
    for (int i = first; i < argc; ++i) {
        const std::string missing = lacks_part(file, path, argv[i]);
        if (!missing.empty()) {
            err << missing << "\n";
            has_all = false;
        }
    }
    return has_all;
}
