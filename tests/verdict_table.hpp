// The texts and the table of inputs with the verdict each must give, the
// same for every host the program is tested on; plain C++, no test library.
#pragma once

#include <string>

namespace verdicts {

// prompt, odd, even and pause_message, the stand-in's, from the one table.
#define TEXT(name, text) inline std::string const name = (text);
#include "../src/texts.h"
#undef TEXT

// What the program writes for a verdict, each newline as the platform ends lines.
inline std::string dialogue(std::string const& verdict, std::string const& line_end = "\n")
{
    return prompt + verdict + line_end + line_end;
}

struct Case {
    char const* name;
    std::string input;
    std::string const& verdict;
};

// clang-format off
inline Case const cases[] = {
    // parity
    {"seven",              "7\n",            odd},
    {"ten",                "10\n",           even},
    {"zero",               "0\n",            even},
    {"minus_zero",         "-0\n",           even},
    {"minus_three",        "-3\n",           odd},
    {"minus_four",         "-4\n",           even},
    {"largest",            "2147483647\n",   odd},
    {"largest_but_one",    "2147483646\n",   even},
    {"smallest",           "-2147483648\n",  even},
    {"smallest_but_one",   "-2147483647\n",  odd},
    // input shape
    {"no_line_end",        "7",              odd},
    {"spaces_and_plus",    "   +15\n",       odd},
    {"all_white_space",    " \t\n\v\f\r21\n", odd},
    {"empty_lines",        "\n\n\n9\n",      odd},
    {"crlf_line_end",      "5\r\n",          odd},
    {"leading_zeros",      "007\n",          odd},
    {"zeros_only",         "000\n",          even},
    {"hex_prefix",         "0x1F\n",         even},
    {"decimal_point",      "3.9\n",          odd},
    {"junk_after_even",    "42abc\n",        even},
    {"junk_after_odd",     "43abc\n",        odd},
    {"second_number",      "4 7\n",          even},
    {"sign_on_zeros",      "-0001\n",        odd},
    // failed reads
    {"no_digits",          "abc\n",          even},
    {"lone_minus",         "-\n",            even},
    {"lone_plus",          "+",              even},
    {"sign_then_space",    "- 5\n",          even},
    {"two_signs",          "+-5\n",          even},
    {"one_past_largest",   "2147483648\n",   even},
    {"odd_past_largest",   "2147483649\n",   even},
    {"one_past_smallest",  "-2147483649\n",  even},
    {"far_out_of_range",   "99999999999999999999\n", even},
    {"empty",              "",               even},
    {"white_space_only",   " \n\t\n",        even},
};
// clang-format on

} // namespace verdicts
