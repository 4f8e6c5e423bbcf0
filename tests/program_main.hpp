// The command under test, given on the test's command line: the program,
// after any wrapper such as valgrind.
#pragma once

#include "process.hpp"

process::Command const& program();
