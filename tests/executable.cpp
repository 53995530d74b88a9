/*
 * Reads a few facts about how a program was linked out of the bytes of its ELF, PE or Mach-O file.
 * The leading magic bytes choose one of three readers, which fills an Executable through a shared
 * Bytes. That object carries the byte order, which a reader sets before the fields that depend on
 * it, and a flag that stays false once a read has failed. Readers may go on with zeros after a
 * failure, since the flag is checked last and a failed file gives a default Executable.
 */
#include "executable.hpp"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <utility>

namespace {

// The file's bytes, and numbers and names read out of them in the file's byte order. A read that
// reaches outside the file gives 0 or nothing, and marks the whole file unreadable.
struct Bytes {
    std::string data;
    bool big_endian = false;
    bool inside = true;  // no read has reached outside the file

    // Once the flag is false, each later call fails too. Subtracting avoids where + size, which
    // can wrap: in a 208-byte file, 112 bytes at 0xfffffffffffffff8 would add up to 104 and seem
    // to fit. The first test keeps the subtraction from going below zero. Size 0 is accepted right
    // at the end of the data.
    [[nodiscard]] bool holds(std::uint64_t where, std::uint64_t size)
    {
        inside = inside && where <= data.size() && size <= data.size() - where;
        return inside;
    }

    [[nodiscard]] std::uint64_t number(std::uint64_t where, std::uint64_t size)
    {
        std::uint64_t value = 0;
        if (!holds(where, size)) {
            return 0;
        }
        for (std::uint64_t i = 0; i < size; ++i) {
            // Takes the most significant byte first in either order: little-endian 0b 02 is read
            // from its last byte back, 0x02 and then 0x0b, giving 0x20b.
            const auto offset = static_cast<std::size_t>(where + (big_endian ? i : size - 1 - i));
            value = value << 8U | static_cast<unsigned char>(data[offset]);
        }
        return value;
    }

    [[nodiscard]] bool matches(std::uint64_t where, const std::string& text)
    {
        return holds(where, text.size()) &&
               data.compare(static_cast<std::size_t>(where), text.size(), text) == 0;
    }

    // A NUL-terminated name, which must end inside the file.
    [[nodiscard]] std::string name(std::uint64_t where)
    {
        if (!holds(where, 1)) {
            return {};
        }
        const auto start = static_cast<std::size_t>(where);
        const std::size_t end = data.find('\0', start);
        inside = inside && end != std::string::npos;
        return inside ? data.substr(start, end - start) : std::string();
    }
};

void read_elf(Bytes& bytes, Executable& executable)
{
    constexpr unsigned et_dyn = 3;
    constexpr unsigned pt_dynamic = 2;
    constexpr unsigned pt_interp = 3;
    constexpr unsigned dt_relr = 36;
    const std::uint64_t elf_class = bytes.number(4, 1);  // the two classes differ in layout
    const std::uint64_t order = bytes.number(5, 1);
    if ((elf_class != 1 && elf_class != 2) || (order != 1 && order != 2)) {
        bytes.inside = false;
        return;
    }
    const bool wide = elf_class == 2;
    // Needed before the first field of two bytes or more; the class and order above are single
    // bytes, which no order affects.
    bytes.big_endian = order == 2;
    const std::uint64_t word = wide ? 8 : 4;
    executable.format = "ELF";
    executable.position_independent = bytes.number(16, 2) == et_dyn;
    const std::uint64_t headers = bytes.number(wide ? 32 : 28, word);
    const std::uint64_t header_size = bytes.number(wide ? 54 : 42, 2);
    const std::uint64_t count = bytes.number(wide ? 56 : 44, 2);
    // Both factors are 16-bit, so their product cannot overflow 64 bits.
    if (!bytes.holds(headers, count * header_size)) {
        return;
    }
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t header = headers + i * header_size;
        const std::uint64_t type = bytes.number(header, 4);
        executable.interpreter = executable.interpreter || type == pt_interp;
        if (type != pt_dynamic) {
            continue;
        }
        const std::uint64_t start = bytes.number(header + (wide ? 8 : 4), word);
        const std::uint64_t size = bytes.number(header + (wide ? 32 : 16), word);
        if (!bytes.holds(start, size)) {
            return;
        }
        // The bytes left never drop below zero, as a step is taken only after a whole entry was
        // seen to fit. With 8-byte words and a size of 32, entries at 0 and 16 are read, then 0
        // bytes remain and the loop ends.
        for (std::uint64_t entry = start; size - (entry - start) >= 2 * word; entry += 2 * word) {
            const std::uint64_t tag = bytes.number(entry, word);
            if (tag == 0) {
                break;
            }
            executable.packed_relocations = executable.packed_relocations || tag == dt_relr;
        }
    }
}

void read_pe(Bytes& bytes, Executable& executable)
{
    constexpr unsigned dynamic_base = 0x40;
    constexpr unsigned pe32_plus = 0x20b;
    const std::uint64_t signature = bytes.number(0x3c, 4);
    if (!bytes.matches(signature, std::string("PE\0\0", 4))) {
        bytes.inside = false;
        return;
    }
    const std::uint64_t coff = signature + 4;
    const std::uint64_t optional = coff + 20;
    executable.format = "PE";
    executable.position_independent = (bytes.number(optional + 70, 2) & dynamic_base) != 0;
    const bool plus = bytes.number(optional, 2) == pe32_plus;
    const std::uint64_t imports = bytes.number(optional + (plus ? 112 : 96) + 8, 4);

    // Maps an address in the loaded image to where it is in the file, by the section holding it;
    // an address no section holds maps past the end.
    const std::uint64_t sections = optional + bytes.number(coff + 16, 2);
    const std::uint64_t section_count = bytes.number(coff + 2, 2);
    const auto file_offset = [&](std::uint64_t address) -> std::uint64_t {
        for (std::uint64_t i = 0; i < section_count && bytes.inside; ++i) {
            const std::uint64_t section = sections + i * 40;
            const std::uint64_t start = bytes.number(section + 12, 4);
            const std::uint64_t size =
                std::max(bytes.number(section + 8, 4), bytes.number(section + 16, 4));
            // Testing the start first keeps the subtraction from wrapping. With a section at
            // 0x1000 in the image and 0x200 in the file, address 0x1100 gives 0x100 + 0x200 =
            // 0x300.
            if (address >= start && address - start < size) {
                return address - start + bytes.number(section + 20, 4);
            }
        }
        return bytes.data.size();
    };
    // Without this, address 0 would be looked up like a real table, and if no section held it the
    // file would be marked unreadable.
    if (imports == 0) {
        return;
    }
    // One 20-byte descriptor per DLL, its name's address at 12, until one that is all zeros.
    for (std::uint64_t entry = file_offset(imports); bytes.inside; entry += 20) {
        const std::uint64_t name = bytes.number(entry + 12, 4);
        if (name == 0) {
            break;
        }
        executable.imports.push_back(bytes.name(file_offset(name)));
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
        const std::uint64_t count = bytes.number(4, 4);
        // The count comes from the file and may be as large as 4294967295; the first entry outside
        // the data ends the loop.
        for (std::uint64_t i = 0; i < count && bytes.inside; ++i) {
            starts.push_back(bytes.number(8 + i * 20 + 8, 4));
        }
    }
    executable.format = "Mach-O";
    executable.position_independent = !starts.empty();
    for (const std::uint64_t start : starts) {
        bytes.big_endian = bytes.matches(start, "\xfe\xed\xfa");  // else little-endian
        // Checks up to the end of the flags even when an earlier slice lacked mh_pie, as the &&
        // below then skips reading them. A slice at 80 in a 96-byte file would otherwise go
        // unnoticed.
        bytes.inside = bytes.inside && bytes.holds(start, 28);
        executable.position_independent =
            executable.position_independent && (bytes.number(start + 24, 4) & mh_pie) != 0;
    }
}

}  // namespace

Executable read_executable_bytes(std::string data)
{
    Bytes bytes{std::move(data)};
    const auto starts_with = [&bytes](const std::string& magic) {
        // compare takes what there is when the data is shorter than the magic, so a short or empty
        // file simply differs.
        return bytes.data.compare(0, magic.size(), magic) == 0;
    };
    Executable executable;
    if (starts_with("\x7f"
                    "ELF")) {
        read_elf(bytes, executable);
    }
    else if (starts_with("MZ")) {
        read_pe(bytes, executable);
    }
    else if (starts_with("\xca\xfe\xba\xbe") || starts_with("\xcf\xfa\xed\xfe") ||
             starts_with("\xce\xfa\xed\xfe") || starts_with("\xfe\xed\xfa\xcf") ||
             starts_with("\xfe\xed\xfa\xce")) {
        read_mach_o(bytes, executable);
    }
    return bytes.inside ? executable : Executable{};
}

Executable read_executable(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    // A file that cannot be opened gives no characters, and so a default Executable.
    return read_executable_bytes(std::string(std::istreambuf_iterator<char>(file), {}));
}
