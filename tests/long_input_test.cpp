// Input far longer than any buffer: the read must neither crash nor give the
// wrong verdict.
#include "case_name.hpp"
#include "process.hpp"
#include "test_main.hpp"
#include "verdict_cases.hpp"

#include <gtest/gtest.h>

std::vector<Operand> const usage = {
    {"PROGRAM", "the program, e.g. build/dev/libexec/parite/parite, or a command that runs it",
     Kind::command},
    {"ARGUMENTS", "that command's arguments", Kind::word, true},
};

namespace {

using namespace verdicts;

process::Command const& program = operands();

std::string white_space(std::size_t size)
{
    // The six kinds take turns, so i = 6 gives a space again and each kind recurs all through the
    // text.
    std::string const kinds = " \t\n\v\f\r";
    std::string text(size, ' ');
    for (std::size_t i = 0; i < size; ++i) {
        text[i] = kinds[i % kinds.size()];
    }
    return text;
}

std::string white_space_then_seven()
{
    // The 7 stands behind all the white space: the verdict can be odd only if the read gets
    // through every byte of it.
    return white_space(200'000'000) + "7\n";
}

std::string ten_million_digits()
{
    // The last digit is odd, yet the case below expects even, the verdict for a value that does
    // not fit.
    return std::string(10'000'000, '3') + "\n"; // NOLINT(bugprone-string-constructor): long on purpose
}

struct Long {
    char const* name;
    std::string (*input)(); // made when the test runs, not at start-up
    // A reference: the string it names must outlive every copy of the parameter.
    std::string const& verdict;
};

// GoogleTest finds this by argument-dependent lookup and shows the name instead of the struct's
// bytes.
void PrintTo(Long const& input, std::ostream* os)
{
    *os << input.name;
}

class LongInput : public testing::TestWithParam<Long> {};

TEST_P(LongInput, GivesTheVerdictOnePauseAndStatusZero)
{
    EXPECT_TRUE(matches(process::run(program, GetParam().input()), good_run(dialogue(GetParam().verdict))));
}

INSTANTIATE_TEST_SUITE_P(Dialogue, LongInput,
                         testing::Values(Long{"white_space_200mb", white_space_then_seven, odd},
                                         Long{"ten_million_digits", ten_million_digits, even}),
                         case_name);

} // namespace
