/*
 * Turns the command line that gtest leaves over into the operands declared in `usage`, then runs
 * the tests. The count is checked first; each operand is then converted by its kind, stored, and
 * tested for use in its stored form. Tests read the stored list through operands(). A wrong count,
 * unless tests are only being listed, and an unusable operand both end with setup_error_status
 * before any test runs.
 */
#include "test_main.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>
#include <system_error>
#include <unistd.h>

namespace {

// Filled by main after InitGoogleTest, so it is still empty while static objects are built.
std::vector<std::string> given;

bool fits_usage(std::size_t count)
{
    bool const repeats = !usage.empty() && usage.back().repeats;
    // A repeating last entry may be absent: with three entries, two or more operands fit if the
    // last repeats, otherwise exactly three.
    std::size_t const required = usage.size() - (repeats ? 1 : 0);
    return repeats ? count >= required : count == required;
}

// Where the shell would find a bare command name: the first executable of
// that name in PATH's folders, an empty one being the current folder; the
// name itself when there is none, for the test to report.
std::string on_path(std::string const& name)
{
    char const* const path = std::getenv("PATH");
    std::istringstream folders(path == nullptr ? "" : path);
    for (std::string folder; std::getline(folders, folder, ':');) {
        auto const candidate = std::filesystem::path(folder.empty() ? "." : folder) / name;
        // A searchable folder also passes access with X_OK, so the regular-file test keeps one of
        // that name from matching.
        if (std::filesystem::is_regular_file(candidate) && access(candidate.c_str(), X_OK) == 0) {
            return std::filesystem::absolute(candidate).string();
        }
    }
    return name;
}

std::string taken(std::string const& operand, Kind kind)
{
    switch (kind) {
    case Kind::path: return std::filesystem::absolute(operand).string();
    case Kind::command:
        return operand.find('/') == std::string::npos ? on_path(operand)
                                                      : std::filesystem::absolute(operand).string();
    case Kind::word: break;
    }
    return operand;
}

// Why the shell could not run or open the taken operand; empty when it can.
std::string unusable(std::string const& operand, Kind kind)
{
    // With an error_code a failed lookup yields false instead of throwing, so it becomes a refusal
    // message.
    std::error_code error;
    switch (kind) {
    case Kind::path: return std::filesystem::exists(operand, error) ? "" : "no such file or folder";
    case Kind::command:
        return std::filesystem::is_regular_file(operand, error) && access(operand.c_str(), X_OK) == 0
                   ? ""
                   : "no such command (not an executable file, nor one on PATH)";
    case Kind::word: break;
    }
    return "";
}

void print_usage(char const* program)
{
    std::fprintf(stderr, "usage: %s [gtest options]", program);
    for (auto const& operand : usage) {
        if (operand.repeats) {
            std::fprintf(stderr, " [%s...]", operand.name);
        } else {
            std::fprintf(stderr, " %s", operand.name);
        }
    }
    std::fprintf(stderr, "\n");
    for (auto const& operand : usage) {
        std::fprintf(stderr, "  %-11s %s\n", operand.name, operand.what);
    }
    std::fprintf(stderr, "Relative paths are from the current folder.\n");
}

} // namespace

std::vector<std::string> const& operands()
{
    return given;
}

void refuse_setup(std::string const& message)
{
    std::fprintf(stderr, "test setup: %s\n", message.c_str());
    std::exit(setup_error_status);
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (!fits_usage(static_cast<std::size_t>(argc - 1)) && !GTEST_FLAG_GET(list_tests)) {
        print_usage(argv[0]);
        return setup_error_status;
    }
    for (int i = 1; i < argc; ++i) {
        // Operands past the end of `usage` take its last entry: with two entries, argv[3] gives
        // index min(2, 1) = 1.
        auto const& operand = usage.at(std::min(static_cast<std::size_t>(i - 1), usage.size() - 1));
        given.push_back(taken(argv[i], operand.kind));
        if (auto const why = unusable(given.back(), operand.kind); !why.empty()) {
            refuse_setup(std::string(operand.name) + " " + argv[i] + ": " + why);
        }
    }
    return RUN_ALL_TESTS();
}
