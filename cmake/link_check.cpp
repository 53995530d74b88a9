// Built by configure with the link under test, and run: it writes to std::cout as the program
// does, then says on a "link: " line what it found itself to be ("static PIE, packed relative
// relocations"), read from its own image in memory, and exits with 0 only if the write succeeded
// and it has in itself every part named on its command line: a linker can accept an option it
// then ignores, and a compiler driver can drop one without a word.
// Usage: link_check [static_pie|packed_relocs|static_runtime]...
#include <cstddef>
#include <iostream>
#include <string>

#include "executable.hpp"
#include "link_parts.hpp"

#if !defined(_WIN32)
#include <link.h>
#ifndef DT_RELR
#define DT_RELR 36  // packed relative relocations; C libraries before glibc 2.36 do not name it
#endif
#endif

namespace {

#if defined(_WIN32)
// The DLLs this program imports, from its own import table.
Executable own_image(std::string& path)
{
    std::array<char, MAX_PATH + 1> self{};
    path.assign(self.data(), GetModuleFileNameA(nullptr, self.data(), MAX_PATH));
    const auto* base = reinterpret_cast<const unsigned char*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& table =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    Executable image;
    image.format = "PE";
    image.position_independent =
        (nt->OptionalHeader.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE) != 0;
    if (table.VirtualAddress != 0) {
        for (const auto* entry =
                 reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + table.VirtualAddress);
             entry->Name != 0; ++entry) {
            image.imports.emplace_back(reinterpret_cast<const char*>(base + entry->Name));
        }
    }
    return image;
}
#else
// Reads the first object dl_iterate_phdr reports, which is the program itself.
int read_image(dl_phdr_info* info, std::size_t /*size*/, void* data)
{
    Executable& image = *static_cast<Executable*>(data);
    image.format = "ELF";
    image.position_independent = info->dlpi_addr != 0;  // only a position-independent one is moved
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& header = info->dlpi_phdr[i];
        image.interpreter = image.interpreter || header.p_type == PT_INTERP;
        if (header.p_type == PT_DYNAMIC) {
            const auto* entry =
                reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + header.p_vaddr);
            for (; entry->d_tag != DT_NULL; ++entry) {
                image.packed_relocations = image.packed_relocations || entry->d_tag == DT_RELR;
            }
        }
    }
    return 1;
}

Executable own_image(std::string& /*path*/)
{
    Executable image;
    dl_iterate_phdr(read_image, &image);
    return image;
}
#endif

}  // namespace

int main(int argc, char** argv)
{
    std::cout << 479001600 << std::endl;
    std::string path;
    const Executable image = own_image(path);
    const bool has_all = report_link(image, path, argc, argv, 1);
    return std::cout.flush() && has_all ? 0 : 1;
}
