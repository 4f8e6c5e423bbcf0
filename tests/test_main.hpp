// The one main of the test programs: gtest's flags, then the operands that
// each program names in its own usage line.
#pragma once

#include <string>
#include <vector>

// Defined by each test program, e.g. "PARITE PAUSE". A last word in
// brackets stands for any number of further operands.
extern char const* const usage;

// What follows the gtest flags on the command line.
std::vector<std::string> const& operands();
