// The Linux build's executables are static: no program interpreter and no
// shared library needed, so each runs on any Linux of its architecture.
// Where the toolchain builds static-pie, they are also position independent
// (loaded at a random address) with read-only relocations bound at start.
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
    bool position_independent = false;
    bool has_interpreter = false;
    std::size_t needed_libraries = 0;
    bool read_only_relocations = false;
    bool bound_at_start = false;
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
    linking.position_independent = header.e_type == ET_DYN;
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        auto const segment =
            read_at<Elf64_Phdr>(file, header.e_phoff + std::uint64_t{i} * header.e_phentsize);
        if (segment.p_type == PT_INTERP) {
            linking.has_interpreter = true;
        } else if (segment.p_type == PT_GNU_RELRO) {
            linking.read_only_relocations = true;
        } else if (segment.p_type == PT_DYNAMIC) {
            for (std::uint64_t at = 0; at + sizeof(Elf64_Dyn) <= segment.p_filesz; at += sizeof(Elf64_Dyn)) {
                auto const entry = read_at<Elf64_Dyn>(file, segment.p_offset + at);
                if (entry.d_tag == DT_NULL) {
                    break;
                }
                linking.needed_libraries += entry.d_tag == DT_NEEDED ? 1 : 0;
                if (entry.d_tag == DT_FLAGS && (entry.d_un.d_val & DF_BIND_NOW) != 0) {
                    linking.bound_at_start = true;
                }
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

TEST(LinuxBinary, EachExecutableIsHardenedWhereTheToolchainAllows)
{
    if (!STATIC_PIE) {
        GTEST_SKIP() << "the toolchain cannot link static-pie";
    }
    for (auto const& path : operands()) {
        SCOPED_TRACE(path);
        Linking const linking = linking_of(path);
        EXPECT_TRUE(linking.position_independent) << "its ELF type is not DYN";
        EXPECT_TRUE(linking.read_only_relocations) << "it has no read-only relocations";
        EXPECT_TRUE(linking.bound_at_start) << "its symbols are not bound at start";
    }
}

} // namespace
