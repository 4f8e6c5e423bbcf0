// The Linux build's executables are static: no program interpreter and no
// shared library needed, so each runs on any Linux of its architecture,
// which is the one they were built for (EXPECTED_MACHINE, an EM_ number; 0
// for this test program's own), hard-float where that is 32-bit ARM.
// Where the toolchain builds static-pie, they are also position independent
// (loaded at a random address) with read-only relocations bound at start,
// packed (DT_RELR) where the linker can pack them (PACKED_RELOCATIONS).
#include "process.hpp"
#include "test_main.hpp"

#include <array>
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
    unsigned machine = EM_NONE;
    bool hard_float = false;
    bool position_independent = false;
    bool has_interpreter = false;
    std::size_t needed_libraries = 0;
    bool read_only_relocations = false;
    bool bound_at_start = false;
    bool packed_relocations = false;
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

// The ELF types of one class: 32-bit (armhf) or 64-bit.
struct Elf32 {
    using Header = Elf32_Ehdr;
    using Segment = Elf32_Phdr;
    using Dynamic = Elf32_Dyn;
};
struct Elf64 {
    using Header = Elf64_Ehdr;
    using Segment = Elf64_Phdr;
    using Dynamic = Elf64_Dyn;
};

// From the program headers, read in the host's byte order: little-endian,
// as every tested target is.
template <typename Elf> Linking linking_of(std::ifstream& file)
{
    auto const header = read_at<typename Elf::Header>(file, 0);
    Linking linking;
    linking.machine = header.e_machine;
    linking.hard_float = (header.e_flags & EF_ARM_ABI_FLOAT_HARD) != 0;
    linking.position_independent = header.e_type == ET_DYN;
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        auto const segment =
            read_at<typename Elf::Segment>(file, header.e_phoff + std::uint64_t{i} * header.e_phentsize);
        if (segment.p_type == PT_INTERP) {
            linking.has_interpreter = true;
        } else if (segment.p_type == PT_GNU_RELRO) {
            linking.read_only_relocations = true;
        } else if (segment.p_type == PT_DYNAMIC) {
            using Dynamic = typename Elf::Dynamic;
            for (std::uint64_t at = 0; at + sizeof(Dynamic) <= segment.p_filesz; at += sizeof(Dynamic)) {
                auto const entry = read_at<Dynamic>(file, segment.p_offset + at);
                if (entry.d_tag == DT_NULL) {
                    break;
                }
                linking.needed_libraries += entry.d_tag == DT_NEEDED ? 1 : 0;
                linking.packed_relocations = linking.packed_relocations || entry.d_tag == DT_RELR;
                if (entry.d_tag == DT_FLAGS && (entry.d_un.d_val & DF_BIND_NOW) != 0) {
                    linking.bound_at_start = true;
                }
            }
        }
    }
    return linking;
}

Linking linking_of(std::string const& path)
{
    std::ifstream file(path, std::ios::binary);
    auto const ident = read_at<std::array<unsigned char, EI_NIDENT>>(file, 0);
    if (std::string_view(reinterpret_cast<char const*>(ident.data()), SELFMAG) != ELFMAG ||
        ident[EI_DATA] != ELFDATA2LSB) {
        throw process::SetupError("test setup: not a little-endian ELF file: " + path);
    }
    switch (ident[EI_CLASS]) {
    case ELFCLASS32: return linking_of<Elf32>(file);
    case ELFCLASS64: return linking_of<Elf64>(file);
    default: throw process::SetupError("test setup: neither a 32-bit nor a 64-bit ELF file: " + path);
    }
}

TEST(LinuxBinary, EachExecutableIsForItsTarget)
{
    unsigned const expected =
        EXPECTED_MACHINE != EM_NONE ? EXPECTED_MACHINE : linking_of("/proc/self/exe").machine;
    for (auto const& path : operands()) {
        SCOPED_TRACE(path);
        Linking const linking = linking_of(path);
        EXPECT_EQ(linking.machine, expected) << "it is built for another machine";
        if (linking.machine == EM_ARM) {
            EXPECT_TRUE(linking.hard_float) << "it is not of the hard-float ABI";
        }
    }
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

// It relocates itself as it starts: packed, that takes a third fewer
// instructions than the entries one by one.
TEST(LinuxBinary, EachStaticPieHasItsRelocationsPackedWhereTheLinkerCan)
{
    if (!PACKED_RELOCATIONS) {
        GTEST_SKIP() << "the toolchain cannot link static-pie, or its linker cannot pack relocations";
    }
    for (auto const& path : operands()) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(linking_of(path).packed_relocations) << "it has no DT_RELR";
    }
}

} // namespace
