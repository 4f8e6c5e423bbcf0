/*
 * Keeps the words GoogleTest leaves on the command line, which program() hands to the tests;
 * InitGoogleTest must come first to strip its options.
 */
#include "program_main.hpp"

#include <cstdio>
#include <gtest/gtest.h>

namespace {
process::Command command;
}

process::Command const& program()
{
    return command;
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    command.assign(argv + 1, argv + argc);
    if (command.empty() && !GTEST_FLAG_GET(list_tests)) {
        std::fprintf(stderr, "usage: %s [gtest options] PROGRAM [ARGUMENTS]\n", argv[0]);
        return 2;
    }
    return RUN_ALL_TESTS();
}
