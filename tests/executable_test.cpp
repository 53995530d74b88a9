#include <cstdint>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "executable.hpp"
#include "link_parts.hpp"

namespace {

// `size` zero bytes with each part written over them at its offset.
std::string file_of(std::size_t size, const std::vector<std::pair<std::size_t, std::string>>& parts)
{
    std::string bytes(size, '\0');
    for (const auto& [offset, part] : parts) {
        bytes.replace(offset, part.size(), part);
    }
    return bytes;
}

// `value` in `size` bytes, least significant first unless `big`.
std::string number(std::uint64_t value, std::size_t size, bool big = false)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[big ? size - 1 - i : i] = static_cast<char>((value >> (8 * i)) & 0xffU);
    }
    return bytes;
}

// The first bytes of e_ident: the magic, the class (1, 32-bit; 2, 64-bit) and the byte order (1,
// little-endian; 2, big-endian).
std::string elf_ident(char elf_class, char order)
{
    return std::string("\177ELF") + elf_class + order;
}

const std::string elf64 = elf_ident(2, 1);

// An ELF64 PIE with program headers at `headers`: one of type `first` (a program interpreter,
// unless it says otherwise) and a dynamic section at `dynamic` whose one entry is `tag` (DT_RELR,
// unless it says otherwise) with `value`, ended by a DT_NULL unless its `size` leaves that out.
std::string elf_with(std::uint64_t headers, std::uint64_t dynamic, std::uint64_t first = 3,
                     std::uint64_t tag = 36, std::uint64_t value = 0, std::uint64_t size = 32)
{
    return file_of(208, {{0, elf64},
                         {16, number(3, 2)},
                         {32, number(headers, 8)},
                         {54, number(56, 2)},
                         {56, number(2, 2)},
                         {64, number(first, 4)},
                         {120, number(2, 4)},
                         {128, number(dynamic, 8)},
                         {152, number(size, 8)},
                         {176, number(tag, 8)},
                         {184, number(value, 8)}});
}

std::string elf_with_dynamic_at(std::uint64_t dynamic) { return elf_with(64, dynamic); }

constexpr std::uint64_t near_the_end_of_2_to_the_64 = 0xfffffffffffffff8;

// A PE32+ with DYNAMIC_BASE, no sections and its import table at `imports`.
std::string pe_with_imports_at(std::uint64_t imports)
{
    return file_of(256, {{0, "MZ"},
                         {0x3c, number(64, 4)},
                         {64, std::string("PE\0\0", 4)},
                         {84, number(240, 2)},
                         {88, number(0x20b, 2)},
                         {88 + 70, number(0x40, 2)},
                         {88 + 120, number(imports, 4)}});
}

// A PE32+ (a PE32 where `plus` says not) with DYNAMIC_BASE and one section, 0x200 bytes at 0x1000
// in the image and 0x200 in the file, which holds its import table (at `imports`) and the names of
// the DLLs it imports, KERNEL32.dll and VCRUNTIME140.dll, each ended by the zeros that follow it;
// `size` bytes in all.
std::string pe_importing_the_visual_cpp_runtime(std::uint64_t imports = 0x1000,
                                                std::size_t size = 0x400, bool plus = true)
{
    return file_of(size, {{0, "MZ"},
                          {0x3c, number(64, 4)},
                          {64, std::string("PE\0\0", 4)},
                          {70, number(1, 2)},
                          {84, number(240, 2)},
                          {88, number(plus ? 0x20b : 0x10b, 2)},
                          {88 + 70, number(0x40, 2)},
                          {88 + (plus ? 120 : 104), number(imports, 4)},
                          {328 + 8, number(0x200, 4)},
                          {328 + 12, number(0x1000, 4)},
                          {328 + 16, number(0x200, 4)},
                          {328 + 20, number(0x200, 4)},
                          {0x200 + 12, number(0x1100, 4)},
                          {0x200 + 20 + 12, number(0x1110, 4)},
                          {0x300, "KERNEL32.dll"},
                          {0x310, "VCRUNTIME140.dll"}});
}

struct Sample {
    const char* name;
    std::string bytes;
    std::string format;  // empty: unreadable
    bool position_independent;
    bool interpreter;
    bool packed_relocations;
};

}  // namespace

// The readers take every offset and size in a file as untrusted: a short, truncated or lying file
// is unreadable, never a read outside it or an exception, and a sound one is read as it is.
TEST(Executable, IsReadOnlyWithinTheFile)
{
    const std::string elf_pie_header =
        file_of(64, {{0, elf64}, {16, number(3, 2)}, {32, number(64, 8)}, {54, number(56, 2)}});
    const std::vector<Sample> samples = {
        {"an empty file", "", "", false, false, false},
        {"an ELF64 PIE with no program headers", elf_pie_header, "ELF", true, false, false},
        {"an ELF64 executable that is not position-independent (ET_EXEC)",
         file_of(64, {{0, elf64}, {16, number(2, 2)}, {32, number(64, 8)}, {54, number(56, 2)}}),
         "ELF", false, false, false},
        {"an ELF64 PIE with an interpreter and a DT_RELR", elf_with_dynamic_at(176), "ELF", true,
         true, true},
        {"a big-endian ELF32 PIE",
         file_of(52, {{0, elf_ident(1, 2)},
                      {16, number(3, 2, true)},
                      {28, number(52, 4, true)},
                      {42, number(32, 2, true)}}),
         "ELF", true, false, false},
        {"an ELF cut off inside its header", elf_with_dynamic_at(176).substr(0, 20), "", false,
         false, false},
        {"an ELF of no known class", file_of(64, {{0, elf_ident(3, 1)}}), "", false, false, false},
        {"an ELF64 PIE but for its byte order, 3 (none)",
         file_of(
             64,
             {{0, elf_ident(2, 3)}, {16, number(3, 2)}, {32, number(64, 8)}, {54, number(56, 2)}}),
         "", false, false, false},
        {"an ELF64 PIE whose dynamic section ends at its DT_RELR, with no DT_NULL",
         elf_with(64, 176, 3, 36, 0, 16), "ELF", true, true, true},
        {"an ELF32 PIE but for its class, 0 (none)",
         file_of(
             52,
             {{0, elf_ident(0, 1)}, {16, number(3, 2)}, {28, number(52, 4)}, {42, number(32, 2)}}),
         "", false, false, false},
        {"an ELF32 PIE whose dynamic section, a DT_RELR, is larger in memory than in the file",
         file_of(100, {{0, elf_ident(1, 1)},
                       {16, number(3, 2)},
                       {28, number(52, 4)},
                       {42, number(32, 2)},
                       {44, number(1, 2)},
                       {52, number(2, 4)},
                       {52 + 4, number(84, 4)},
                       {52 + 16, number(16, 4)},
                       {52 + 20, number(0x10000, 4)},
                       {84, number(36, 4)}}),
         "ELF", true, false, true},
        {"an ELF whose program headers lie past its end",
         file_of(64,
                 {{0, elf64}, {32, number(0x10000, 8)}, {54, number(56, 2)}, {56, number(1, 2)}}),
         "", false, false, false},
        {"an ELF whose dynamic section lies past its end", elf_with_dynamic_at(0x10000), "", false,
         false, false},
        {"an ELF whose program headers' offset wraps past 2^64",
         elf_with(near_the_end_of_2_to_the_64, 176), "", false, false, false},
        {"an ELF whose dynamic section's offset wraps past 2^64",
         elf_with_dynamic_at(near_the_end_of_2_to_the_64), "", false, false, false},
        {"a PE whose import table is where its one section ends, with more of the file after it",
         pe_importing_the_visual_cpp_runtime(0x1200, 0x500), "", false, false, false},
        {"an MZ file whose PE header lies past its end",
         file_of(64, {{0, "MZ"}, {0x3c, number(0x10000, 4)}}), "", false, false, false},
        {"a PE with no imports", pe_with_imports_at(0), "PE", true, false, false},
        {"a PE whose import table no section holds", pe_with_imports_at(0x1000), "", false, false,
         false},
        {"a PE whose last DLL's name runs to the end of the file, unended",
         pe_importing_the_visual_cpp_runtime(0x1000, 0x310 + 16), "", false, false, false},
        {"a 64-bit Mach-O PIE", file_of(32, {{0, "\xcf\xfa\xed\xfe"}, {24, number(0x200085, 4)}}),
         "Mach-O", true, false, false},
        {"a 32-bit Mach-O PIE", file_of(28, {{0, "\xce\xfa\xed\xfe"}, {24, number(0x200085, 4)}}),
         "Mach-O", true, false, false},
        {"a universal Mach-O of no slices", file_of(8, {{0, "\xca\xfe\xba\xbe"}}), "Mach-O", false,
         false, false},
        {"a universal Mach-O whose one slice lies past its end",
         file_of(
             32,
             {{0, "\xca\xfe\xba\xbe"}, {4, number(1, 4, true)}, {16, number(0x10000, 4, true)}}),
         "", false, false, false},
        {"a universal Mach-O whose second slice is cut off inside its header, after one that is "
         "not position-independent",
         file_of(96, {{0, "\xca\xfe\xba\xbe"},
                      {4, number(2, 4, true)},
                      {16, number(64, 4, true)},
                      {36, number(80, 4, true)},
                      {64, "\xcf\xfa\xed\xfe"},
                      {80, "\xcf\xfa\xed\xfe"}}),
         "", false, false, false},
        {"a universal Mach-O that claims 4294967295 slices",
         file_of(32, {{0, "\xca\xfe\xba\xbe"}, {4, number(0xffffffff, 4, true)}}), "", false, false,
         false},
    };
    for (const Sample& sample : samples) {
        SCOPED_TRACE(sample.name);
        const Executable executable = read_executable_bytes(sample.bytes);
        EXPECT_EQ(executable.format, sample.format);
        EXPECT_EQ(executable.position_independent, sample.position_independent);
        EXPECT_EQ(executable.interpreter, sample.interpreter);
        EXPECT_EQ(executable.packed_relocations, sample.packed_relocations);
    }
}

// A Windows program's static runtimes are judged by the DLLs it imports: the reader names them, and
// those of the Visual C++ runtime are never the system's, though Visual Studio installs them in
// System32.
TEST(Executable, NamesTheDllsItImports)
{
    for (const bool plus : {true, false}) {
        const Executable executable =
            read_executable_bytes(pe_importing_the_visual_cpp_runtime(0x1000, 0x400, plus));
        EXPECT_EQ(executable.format, "PE") << (plus ? "PE32+" : "PE32");
        EXPECT_EQ(executable.imports,
                  (std::vector<std::string>{"KERNEL32.dll", "VCRUNTIME140.dll"}))
            << (plus ? "PE32+" : "PE32");
    }
    const Executable executable = read_executable_bytes(pe_importing_the_visual_cpp_runtime());
    EXPECT_FALSE(is_visual_cpp_runtime(executable.imports.at(0)));
    EXPECT_TRUE(is_visual_cpp_runtime(executable.imports.at(1)));
    for (const char* runtime : {"vcruntime140_1.dll", "MSVCP140D.dll", "concrt140.dll",
                                "vccorlib140.dll", "ucrtbased.dll"}) {
        EXPECT_TRUE(is_visual_cpp_runtime(runtime)) << runtime;
    }
    // The rest are judged by where the loader finds them: MinGW's C runtime is Windows' own
    // msvcrt.dll, the Universal CRT's API sets are Windows' own, MinGW's libstdc++ is in no
    // Windows directory.
    for (const char* other :
         {"msvcrt.dll", "api-ms-win-crt-runtime-l1-1-0.dll", "USER32.dll", "libstdc++-6.dll"}) {
        EXPECT_FALSE(is_visual_cpp_runtime(other)) << other;
    }
#if defined(_WIN32)
    // However the system holds it: Wine's System32 has a VCRUNTIME140.dll, say.
    EXPECT_NE(lacks_part(executable, L"C:\\program.exe", "static_runtime").find("VCRUNTIME140.dll"),
              std::string::npos);
#endif
}

// Full RELRO is a PT_GNU_RELRO segment and every symbol bound at start: DF_BIND_NOW in DT_FLAGS or
// DF_1_NOW in DT_FLAGS_1, or no dynamic section at all, where nothing is bound late.
TEST(Executable, ReadsRelroAndBindNow)
{
    constexpr std::uint64_t relro = 0x6474e552;
    struct Relro {
        const char* name;
        std::string bytes;
        bool relro;
        bool bind_now;
    };
    const std::vector<Relro> samples = {
        {"RELRO, DT_FLAGS BIND_NOW", elf_with(64, 176, relro, 30, 0x8), true, true},
        {"RELRO, DT_FLAGS_1 NOW", elf_with(64, 176, relro, 0x6ffffffb, 0x1), true, true},
        {"RELRO, DT_FLAGS without BIND_NOW", elf_with(64, 176, relro, 30, 0x2), true, false},
        {"an interpreter, DT_FLAGS BIND_NOW", elf_with(64, 176, 3, 30, 0x8), false, true},
        {"no dynamic section",
         file_of(64, {{0, elf64}, {16, number(3, 2)}, {32, number(64, 8)}, {54, number(56, 2)}}),
         false, true},
    };
    for (const Relro& sample : samples) {
        SCOPED_TRACE(sample.name);
        const Executable executable = read_executable_bytes(sample.bytes);
        ASSERT_EQ(executable.format, "ELF");
        EXPECT_EQ(executable.relro, sample.relro);
        EXPECT_EQ(executable.bind_now, sample.bind_now);
        EXPECT_EQ(lacks_part(executable, {}, "full_relro").empty(),
                  sample.relro && sample.bind_now);
    }
}

// The judge holds a file to every part it is given, the first as much as the last, and says what
// it lacks of each.
TEST(Executable, IsJudgedOnEveryPartGiven)
{
    Executable file;
    file.format = "ELF";
    file.position_independent = true;
    file.interpreter = true;  // a dynamically linked PIE
    std::vector<std::string> args = {"judge", "FILE",          "static_pie",
                                     "pie",   "packed_relocs", "gc_sections"};
    std::vector<char*> argv;
    argv.reserve(args.size());
    for (std::string& arg : args) {
        argv.push_back(arg.data());
    }
    std::ostringstream said;
    std::ostringstream lacks;
    EXPECT_FALSE(report_link(file, {}, static_cast<int>(argv.size()), argv.data(), 2, said, lacks));
    EXPECT_EQ(said.str(), "link: dynamically linked PIE\n");
    EXPECT_EQ(lacks.str(), "not a static PIE\nno DT_RELR entry\n");
    EXPECT_EQ(lacks_part(file, {}, "packed_relocs"), "no DT_RELR entry");
    Executable static_executable = file;  // static, but not position-independent
    static_executable.interpreter = false;
    static_executable.position_independent = false;
    EXPECT_EQ(lacks_part(static_executable, {}, "static_pie"), "not a static PIE");
    EXPECT_EQ(lacks_part(static_executable, {}, "pie"), "not position-independent");
    EXPECT_EQ(lacks_part(file, {}, "no_such_part"), "no such part here: no_such_part");
}
