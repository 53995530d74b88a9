// What the link check (at configure, of itself) and the inspector (after the build, of the
// program) say of an executable: what its link is, and what it lacks of each part configure can
// choose. Both judge the same way, so that a part configure found works is a part the build finds.
#pragma once

#include <string>

#include "executable.hpp"
#if defined(_WIN32)
#include "system_dll.hpp"
#endif

// What `file` is ("static PIE, packed relative relocations"); `path` is where it is.
inline std::string describe_link(const Executable& file, const std::string& path)
{
    if (file.format == "ELF") {
        std::string kind = file.interpreter ? "dynamically linked " : "static ";
        kind += file.position_independent ? "PIE" : "executable, not position-independent";
        return kind + (file.packed_relocations ? ", packed relative relocations" : "");
    }
#if defined(_WIN32)
    if (file.format == "PE") {
        for (const std::string& library : file.imports) {
            if (!is_system_library(path, library)) {
                return "runtime DLLs";
            }
        }
        return "static runtimes";
    }
#endif
    static_cast<void>(path);
    return file.format.empty() ? "not an executable that can be read" : file.format;
}

// What `file` lacks of `part`, or nothing when it has it.
inline std::string lacks_part(const Executable& file, const std::string& path,
                              const std::string& part)
{
    if (part == "static_pie") {
        const bool has = file.format == "ELF" && !file.interpreter && file.position_independent;
        return has ? "" : "not a static PIE";
    }
    if (part == "packed_relocs") {
        return file.packed_relocations ? "" : "no DT_RELR entry";
    }
#if defined(_WIN32)
    if (part == "static_runtime") {
        std::string outside;
        for (const std::string& library : file.imports) {
            if (!is_system_library(path, library)) {
                outside += (outside.empty() ? "imports " : ", ") + library;
            }
        }
        if (file.format != "PE") {
            return "not a PE file";
        }
        return outside.empty() ? "" : outside + ", which Windows does not provide";
    }
#endif
    static_cast<void>(path);
    return "no such part here: " + part;
}
