// The Linux build's executables are static: no program interpreter and no
// shared library needed, so each runs on any Linux of its architecture.
#include "process.hpp"
#include "test_main.hpp"

#include <cstdint>
#include <elf.h>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <string_view>

std::vector<Operand> const usage = {
    {"EXECUTABLE", "a Linux executable, e.g. build/dev/libexec/parite/parite", Kind::path},
    {"EXECUTABLE", "more of them", Kind::path, true},
};

namespace {

struct Linking {
    bool has_interpreter = false;
    std::size_t needed_libraries = 0;
};

template <typename T> T read_at(std::ifstream& file, std::uint64_t offset)
{
    T value{};
    file.seekg(static_cast<std::streamoff>(offset));
    file.read(reinterpret_cast<char*>(&value), sizeof value);
    if (!file) {
        throw process::SetupError("test setup: cannot read the ELF file");
    }
    return value;
}

// From the program headers of a 64-bit ELF file.
Linking linking_of(std::string const& path)
{
    std::ifstream file(path, std::ios::binary);
    auto const header = read_at<Elf64_Ehdr>(file, 0);
    if (std::string_view(reinterpret_cast<char const*>(header.e_ident), SELFMAG) != ELFMAG ||
        header.e_ident[EI_CLASS] != ELFCLASS64) {
        throw process::SetupError("test setup: not a 64-bit ELF file: " + path);
    }
    Linking linking;
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        auto const segment =
            read_at<Elf64_Phdr>(file, header.e_phoff + std::uint64_t{i} * header.e_phentsize);
        if (segment.p_type == PT_INTERP) {
            linking.has_interpreter = true;
        } else if (segment.p_type == PT_DYNAMIC) {
            for (std::uint64_t at = 0; at + sizeof(Elf64_Dyn) <= segment.p_filesz; at += sizeof(Elf64_Dyn)) {
                auto const entry = read_at<Elf64_Dyn>(file, segment.p_offset + at);
                if (entry.d_tag == DT_NULL) {
                    break;
                }
                linking.needed_libraries += entry.d_tag == DT_NEEDED ? 1 : 0;
            }
        }
    }
    return linking;
}

TEST(LinuxBinary, EachExecutableIsStatic)
{
    for (auto const& path : operands()) {
        SCOPED_TRACE(path);
        Linking const linking = linking_of(path);
        EXPECT_FALSE(linking.has_interpreter) << "it names a program interpreter";
        EXPECT_EQ(linking.needed_libraries, 0u) << "it needs shared libraries";
    }
}

} // namespace
