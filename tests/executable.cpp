#include "executable.hpp"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>

namespace {

// The file's bytes, and numbers read out of them in the file's byte order; reads past the end give
// 0, so a truncated file reads as one without the marks looked for.
struct Bytes {
    std::string data;
    bool big_endian = false;

    [[nodiscard]] std::uint64_t number(std::uint64_t where, std::uint64_t size) const
    {
        std::uint64_t value = 0;
        if (where > data.size() || size > data.size() - where) {
            return 0;
        }
        for (std::uint64_t i = 0; i < size; ++i) {
            const auto byte =
                static_cast<unsigned char>(data[where + (big_endian ? i : size - 1 - i)]);
            value = value << 8U | byte;
        }
        return value;
    }

    [[nodiscard]] std::string text(std::uint64_t where) const
    {
        return where < data.size() ? std::string(data.c_str() + where) : std::string();
    }
};

void read_elf(Bytes& bytes, Executable& executable)
{
    constexpr unsigned et_dyn = 3;
    constexpr unsigned pt_dynamic = 2;
    constexpr unsigned pt_interp = 3;
    constexpr unsigned dt_relr = 36;
    const bool wide = bytes.number(4, 1) == 2;  // ELFCLASS64; the two classes differ in layout
    bytes.big_endian = bytes.number(5, 1) == 2;
    const std::uint64_t word = wide ? 8 : 4;
    executable.format = "ELF";
    executable.position_independent = bytes.number(16, 2) == et_dyn;
    const std::uint64_t headers = bytes.number(wide ? 32 : 28, word);
    const std::uint64_t header_size = bytes.number(wide ? 54 : 42, 2);
    const std::uint64_t count = bytes.number(wide ? 56 : 44, 2);
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t header = headers + i * header_size;
        const std::uint64_t type = bytes.number(header, 4);
        executable.interpreter = executable.interpreter || type == pt_interp;
        if (type != pt_dynamic) {
            continue;
        }
        const std::uint64_t start = bytes.number(header + (wide ? 8 : 4), word);
        const std::uint64_t size = bytes.number(header + (wide ? 32 : 16), word);
        for (std::uint64_t entry = start; entry + 2 * word <= start + size; entry += 2 * word) {
            const std::uint64_t tag = bytes.number(entry, word);
            if (tag == 0) {
                break;
            }
            executable.packed_relocations = executable.packed_relocations || tag == dt_relr;
        }
    }
}

void read_pe(const Bytes& bytes, Executable& executable)
{
    constexpr unsigned dynamic_base = 0x40;
    constexpr unsigned pe32_plus = 0x20b;
    const std::uint64_t signature = bytes.number(0x3c, 4);
    if (bytes.data.compare(signature, 4, std::string("PE\0\0", 4)) != 0) {
        return;
    }
    const std::uint64_t coff = signature + 4;
    const std::uint64_t optional = coff + 20;
    executable.format = "PE";
    executable.position_independent = (bytes.number(optional + 70, 2) & dynamic_base) != 0;
    const bool plus = bytes.number(optional, 2) == pe32_plus;
    const std::uint64_t imports = bytes.number(optional + (plus ? 112 : 96) + 8, 4);

    // Maps an address in the loaded image to where it is in the file, by the section holding it.
    const std::uint64_t sections = optional + bytes.number(coff + 16, 2);
    const std::uint64_t section_count = bytes.number(coff + 2, 2);
    const auto file_offset = [&](std::uint64_t address) -> std::uint64_t {
        for (std::uint64_t i = 0; i < section_count; ++i) {
            const std::uint64_t section = sections + i * 40;
            const std::uint64_t start = bytes.number(section + 12, 4);
            const std::uint64_t size =
                std::max(bytes.number(section + 8, 4), bytes.number(section + 16, 4));
            if (address >= start && address < start + size) {
                return address - start + bytes.number(section + 20, 4);
            }
        }
        return bytes.data.size();
    };
    // One 20-byte descriptor per DLL, its name's address at 12, until one that is all zeros.
    for (std::uint64_t entry = file_offset(imports); bytes.number(entry + 12, 4) != 0;
         entry += 20) {
        executable.imports.push_back(bytes.text(file_offset(bytes.number(entry + 12, 4))));
    }
}

// A universal binary holds one Mach-O file per architecture; each must be position-independent.
void read_mach_o(Bytes& bytes, Executable& executable)
{
    constexpr std::uint64_t fat_magic = 0xcafebabe;
    constexpr std::uint64_t mh_pie = 0x200000;
    std::vector<std::uint64_t> starts = {0};
    bytes.big_endian = true;
    if (bytes.number(0, 4) == fat_magic) {
        starts.clear();
        for (std::uint64_t i = 0; i < bytes.number(4, 4); ++i) {
            starts.push_back(bytes.number(8 + i * 20 + 8, 4));
        }
    }
    executable.format = "Mach-O";
    executable.position_independent = !starts.empty();
    for (const std::uint64_t start : starts) {
        bytes.big_endian = bytes.data.compare(start, 3, "\xfe\xed\xfa") == 0;  // else little-endian
        executable.position_independent =
            executable.position_independent && (bytes.number(start + 24, 4) & mh_pie) != 0;
    }
}

}  // namespace

Executable read_executable(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    Bytes bytes{std::string(std::istreambuf_iterator<char>(file), {})};
    Executable executable;
    const std::string magic = bytes.data.substr(0, 4);
    if (magic == "\x7f"
                 "ELF") {
        read_elf(bytes, executable);
    }
    else if (magic.compare(0, 2, "MZ") == 0) {
        read_pe(bytes, executable);
    }
    else if (magic == "\xca\xfe\xba\xbe" || magic == "\xcf\xfa\xed\xfe" ||
             magic == "\xce\xfa\xed\xfe" || magic == "\xfe\xed\xfa\xcf" ||
             magic == "\xfe\xed\xfa\xce") {
        read_mach_o(bytes, executable);
    }
    return executable;
}
