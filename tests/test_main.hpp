// The one main of the test programs: gtest's flags, then the operands that
// each program names in its own usage.
#pragma once

#include <string>
#include <vector>

// How an operand is taken. Paths are made absolute at start, so that they
// hold whatever folder a test runs in; so are commands, found as a shell
// finds them: a bare name on PATH, one with a '/' from the current folder.
// Words are passed on as given. A path that does not exist, or a command
// that is not an executable file, is refused at start as a setup error.
enum class Kind { path, command, word };

struct Operand {
    char const* name;     // as the usage line shows it
    char const* what;     // what to give, e.g. the dev build's file
    Kind kind;            // how it is taken
    bool repeats = false; // the last one only: it may come any number of times, or none
};

// Defined by each test program, one entry for each operand in order.
extern std::vector<Operand> const usage;

// What follows the gtest flags on the command line, taken as `usage` says.
std::vector<std::string> const& operands();

// The exit status of a test program whose own set-up is wrong (operands,
// environment), apart from gtest's 1 for a failed test.
constexpr int setup_error_status = 2;

// Prints "test setup: " and the message on stderr and exits with
// setup_error_status, before any test has run or from inside one.
[[noreturn]] void refuse_setup(std::string const& message);
