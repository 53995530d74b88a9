#include "executable.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// The file's bytes, and numbers and names read out of them in the file's byte order. A read that
// reaches outside the file gives 0 or nothing, and marks the whole file unreadable.
struct Bytes {
    const std::string& data;
    bool big_endian = false;
    bool inside = true;  // no read has reached outside the file

    bool holds(std::uint64_t where, std::uint64_t size)
    {
        inside = inside && where <= data.size() && size <= data.size() - where;
        return inside;
    }

    std::uint64_t number(std::uint64_t where, unsigned size)
    {
        if (!holds(where, size)) {
            return 0;
        }
        constexpr unsigned byte = 8;
        const char* bytes = data.data() + where;
        std::uint64_t value = 0;
        for (unsigned i = 0; i < size; ++i) {
            value =
                value << byte | static_cast<unsigned char>(bytes[big_endian ? i : size - 1 - i]);
        }
        return value;
    }

    bool matches(std::uint64_t where, const char* text, std::size_t size)
    {
        return holds(where, size) && std::memcmp(data.data() + where, text, size) == 0;
    }

    // A NUL-terminated name, which must end inside the file.
    std::string name(std::uint64_t where)
    {
        if (!holds(where, 1)) {
            return {};
        }
        const auto start = data.begin() + static_cast<std::ptrdiff_t>(where);
        const auto end = std::find(start, data.end(), '\0');
        inside = end != data.end();
        return inside ? std::string(start, end) : std::string();
    }
};

// The fields read, named as in each format's own definition, by their offset in the structure
// that holds them. ELF's differ between its 32- and 64-bit classes: [0] and [1].
namespace elf {
constexpr unsigned ei_class = 4;  // e_ident[EI_CLASS]: 1, 32-bit; 2, 64-bit
constexpr unsigned ei_data = 5;   // e_ident[EI_DATA]: 1, little-endian; 2, big-endian
constexpr unsigned e_type = 16;
constexpr std::array<unsigned, 2> e_phoff = {28, 32};
constexpr std::array<unsigned, 2> e_phentsize = {42, 54};
constexpr std::array<unsigned, 2> e_phnum = {44, 56};
constexpr std::array<unsigned, 2> p_offset = {4, 8};
constexpr std::array<unsigned, 2> p_filesz = {16, 32};
constexpr unsigned et_dyn = 3;  // a shared object, as a PIE is
constexpr unsigned pt_dynamic = 2;
constexpr unsigned pt_interp = 3;
constexpr std::uint64_t pt_gnu_relro = 0x6474e552;
constexpr unsigned dt_flags = 30;
constexpr std::uint64_t df_bind_now = 0x8;
constexpr unsigned dt_relr = 36;  // packed relative relocations
constexpr std::uint64_t dt_flags_1 = 0x6ffffffb;
constexpr std::uint64_t df_1_now = 0x1;
}  // namespace elf

namespace pe {
constexpr unsigned e_lfanew = 0x3c;  // in the MS-DOS header: where the PE signature is
constexpr unsigned coff_header = 4;  // after the signature
constexpr unsigned number_of_sections = 2;
constexpr unsigned size_of_optional_header = 16;
constexpr unsigned optional_header = 24;  // after the signature: a COFF header is 20 bytes
constexpr unsigned magic = 0;
constexpr unsigned pe32_plus = 0x20b;  // else PE32
constexpr unsigned dll_characteristics = 70;
constexpr unsigned dynamic_base = 0x40;
constexpr std::array<unsigned, 2> import_table = {104, 120};  // PE32/PE32+: second data directory
constexpr unsigned section_header_size = 40;
constexpr unsigned virtual_size = 8;
constexpr unsigned virtual_address = 12;
constexpr unsigned size_of_raw_data = 16;
constexpr unsigned pointer_to_raw_data = 20;
constexpr unsigned import_descriptor_size = 20;
constexpr unsigned import_name = 12;
}  // namespace pe

namespace mach_o {
constexpr std::uint64_t fat_magic = 0xcafebabe;  // a universal binary, big-endian
constexpr unsigned nfat_arch = 4;
constexpr unsigned fat_arch_first = 8;
constexpr unsigned fat_arch_size = 20;
constexpr unsigned fat_arch_offset = 8;
constexpr unsigned flags = 24;
constexpr std::uint64_t mh_pie = 0x200000;
}  // namespace mach_o

void read_elf(Bytes& bytes, Executable& executable)
{
    using namespace elf;
    const std::uint64_t elf_class = bytes.number(ei_class, 1);
    const std::uint64_t order = bytes.number(ei_data, 1);
    if ((elf_class != 1 && elf_class != 2) || (order != 1 && order != 2)) {
        bytes.inside = false;
        return;
    }
    const std::size_t wide = elf_class == 2 ? 1 : 0;
    const unsigned word = wide != 0 ? 8 : 4;
    bytes.big_endian = order == 2;
    executable.format = "ELF";
    executable.position_independent = bytes.number(e_type, 2) == et_dyn;
    const std::uint64_t headers = bytes.number(e_phoff[wide], word);
    const std::uint64_t header_size = bytes.number(e_phentsize[wide], 2);
    const std::uint64_t count = bytes.number(e_phnum[wide], 2);
    if (!bytes.holds(headers, count * header_size)) {
        return;
    }
    bool dynamic = false;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint64_t header = headers + i * header_size;
        const std::uint64_t type = bytes.number(header, 4);  // p_type
        executable.interpreter = executable.interpreter || type == pt_interp;
        executable.relro = executable.relro || type == pt_gnu_relro;
        if (type != pt_dynamic) {
            continue;
        }
        dynamic = true;
        const std::uint64_t start = bytes.number(header + p_offset[wide], word);
        const std::uint64_t size = bytes.number(header + p_filesz[wide], word);
        if (!bytes.holds(start, size)) {
            return;
        }
        // Each entry is a tag and a value, a word each, until one tagged DT_NULL (0).
        const std::uint64_t entry_size = 2ULL * word;
        for (std::uint64_t entry = start; size - (entry - start) >= entry_size;
             entry += entry_size) {
            const std::uint64_t tag = bytes.number(entry, word);
            if (tag == 0) {
                break;
            }
            const std::uint64_t value = bytes.number(entry + word, word);
            executable.packed_relocations = executable.packed_relocations || tag == dt_relr;
            executable.bind_now = executable.bind_now ||
                                  (tag == dt_flags && (value & df_bind_now) != 0) ||
                                  (tag == dt_flags_1 && (value & df_1_now) != 0);
        }
    }
    executable.bind_now = executable.bind_now || !dynamic;
}

void read_pe(Bytes& bytes, Executable& executable)
{
    using namespace pe;
    const std::uint64_t signature = bytes.number(e_lfanew, 4);
    if (!bytes.matches(signature, "PE\0\0", 4)) {
        bytes.inside = false;
        return;
    }
    const std::uint64_t coff = signature + coff_header;
    const std::uint64_t optional = signature + optional_header;
    executable.format = "PE";
    executable.position_independent =
        (bytes.number(optional + dll_characteristics, 2) & dynamic_base) != 0;
    const std::size_t plus = bytes.number(optional + magic, 2) == pe32_plus ? 1 : 0;
    const std::uint64_t imports = bytes.number(optional + import_table[plus], 4);

    // Maps an address in the loaded image to where it is in the file, by the section holding it;
    // an address no section holds maps past the end.
    const std::uint64_t sections = optional + bytes.number(coff + size_of_optional_header, 2);
    const std::uint64_t section_count = bytes.number(coff + number_of_sections, 2);
    const auto file_offset = [&](std::uint64_t address) -> std::uint64_t {
        for (std::uint64_t i = 0; i < section_count && bytes.inside; ++i) {
            const std::uint64_t section = sections + i * section_header_size;
            const std::uint64_t start = bytes.number(section + virtual_address, 4);
            std::uint64_t size = bytes.number(section + virtual_size, 4);
            size = std::max(size, bytes.number(section + size_of_raw_data, 4));
            if (address >= start && address - start < size) {
                return address - start + bytes.number(section + pointer_to_raw_data, 4);
            }
        }
        return bytes.data.size();
    };
    if (imports == 0) {
        return;
    }
    // One descriptor per DLL, until one that is all zeros.
    for (std::uint64_t entry = file_offset(imports); bytes.inside;
         entry += import_descriptor_size) {
        const std::uint64_t name = bytes.number(entry + import_name, 4);
        if (name == 0) {
            break;
        }
        executable.imports.push_back(bytes.name(file_offset(name)));
    }
}

// A universal binary holds one Mach-O file per architecture; each must be position-independent.
void read_mach_o(Bytes& bytes, Executable& executable)
{
    using namespace mach_o;
    std::vector<std::uint64_t> starts = {0};
    bytes.big_endian = true;
    if (bytes.number(0, 4) == fat_magic) {
        starts.clear();
        const std::uint64_t count = bytes.number(nfat_arch, 4);
        for (std::uint64_t i = 0; i < count && bytes.inside; ++i) {
            starts.push_back(bytes.number(fat_arch_first + i * fat_arch_size + fat_arch_offset, 4));
        }
    }
    executable.format = "Mach-O";
    executable.position_independent = !starts.empty();
    for (const std::uint64_t start : starts) {
        bytes.big_endian = bytes.matches(start, "\xfe\xed\xfa", 3);  // else little-endian
        // Read for every file, the last field of its header, so that a cut header is noticed.
        const bool pie = (bytes.number(start + flags, 4) & mh_pie) != 0;
        executable.position_independent = executable.position_independent && pie;
    }
}

}  // namespace

Executable read_executable_bytes(const std::string& data)
{
    Bytes bytes{data};
    Executable executable;
    if (bytes.matches(0, "\177ELF", 4)) {
        read_elf(bytes, executable);
    }
    else if (bytes.matches(0, "MZ", 2)) {
        read_pe(bytes, executable);
    }
    else {
        for (const char* magic : {"\xca\xfe\xba\xbe", "\xcf\xfa\xed\xfe", "\xce\xfa\xed\xfe",
                                  "\xfe\xed\xfa\xcf", "\xfe\xed\xfa\xce"}) {
            if (bytes.matches(0, magic, 4)) {
                read_mach_o(bytes, executable);
                break;
            }
        }
    }
    return bytes.inside ? executable : Executable{};
}

Executable read_executable(const NativePath& path)
{
    constexpr std::size_t chunk = 65536;
    std::string data;
    std::FILE* file = nullptr;
#if defined(_MSC_VER)
    _wfopen_s(&file, path.c_str(), L"rb");  // MSVC deprecates _wfopen (C4996)
#elif defined(_WIN32)
    file = _wfopen(path.c_str(), L"rb");
#else
    file = std::fopen(path.c_str(), "rb");
#endif
    if (file != nullptr) {
        std::array<char, chunk> buffer{};
        for (std::size_t got = 0; (got = std::fread(buffer.data(), 1, buffer.size(), file)) > 0;) {
            data.append(buffer.data(), got);
        }
        std::fclose(file);
    }
    return read_executable_bytes(data);
}
