#include "test_main.hpp"

#include <cstdio>
#include <gtest/gtest.h>
#include <sstream>

namespace {

std::vector<std::string> given;

// Whether `count` operands fit the usage line.
bool fits_usage(std::size_t count)
{
    std::istringstream words(usage);
    std::size_t required = 0;
    bool more_allowed = false;
    for (std::string word; words >> word;) {
        if (word.front() == '[') {
            more_allowed = true;
        } else {
            ++required;
        }
    }
    return more_allowed ? count >= required : count == required;
}

} // namespace

std::vector<std::string> const& operands()
{
    return given;
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    given.assign(argv + 1, argv + argc);
    if (!fits_usage(operands().size()) && !GTEST_FLAG_GET(list_tests)) {
        std::fprintf(stderr, "usage: %s [gtest options] %s\n", argv[0], usage);
        return 2;
    }
    return RUN_ALL_TESTS();
}
