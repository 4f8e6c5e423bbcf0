// Seeded random inputs built from the shapes of the read, each checked byte
// for byte against a model of decimal integer input written here from its
// rules alone. Set PARITE_SEED to replay a failing seed.
#include "process.hpp"
#include "test_main.hpp"
#include "verdict_cases.hpp"

#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <string>
#include <string_view>

std::vector<Operand> const usage = {
    {"PROGRAM", "the program, e.g. build/dev/libexec/parite/parite, or a command that runs it",
     Kind::command},
    {"ARGUMENTS", "that command's arguments", Kind::word, true},
};

namespace {

using namespace verdicts;

process::Command const& program = operands();

constexpr int runs = 300;

bool is_white_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Skip white space, take one sign, take digits; a value only when there was
// a digit and it fits in 32 bits, and 0 otherwise.
std::string const& model_verdict(std::string_view input)
{
    std::size_t at = 0;
    while (at < input.size() && is_white_space(input[at])) {
        ++at;
    }
    bool negative = false;
    if (at < input.size() && (input[at] == '+' || input[at] == '-')) {
        negative = input[at] == '-';
        ++at;
    }
    std::uint64_t magnitude = 0;
    bool digits = false;
    bool too_large = false;
    for (; at < input.size() && is_digit(input[at]); ++at) {
        digits = true;
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(input[at] - '0');
        // Once set, this stays set, since the cut below can make magnitude small again. 2147483648
        // still passes here, because a minus sign allows it.
        too_large = too_large || magnitude > 2147483648u;
        // Below 10^10 before each digit, magnitude stays below 10^11 after it, so no number of
        // digits can overflow 64 bits.
        magnitude %= 10000000000u; // keeps the last digits, which decide parity
    }
    // The negative range reaches one further. "2147483647" is odd, while "2147483649" is even
    // because it does not fit.
    std::uint64_t const limit = negative ? 2147483648u : 2147483647u;
    if (!digits || too_large || magnitude > limit) {
        return even;
    }
    return magnitude % 2 == 1 ? odd : even;
}

class Shapes {
  public:
    // Every choice draws on random_, so adding, dropping or moving a draw changes the inputs that
    // an old seed replays.
    explicit Shapes(unsigned seed) : random_(seed) {}

    std::string input()
    {
        std::string text;
        for (int i = pick(4); i > 0; --i) {
            text += one_of({" ", "\t", "\n", "\v", "\f", "\r", "\r\n", "   "});
        }
        // About one input in twelve gets a start that leaves no number, or just the 0 of "0x", so
        // the model says even. The null byte needs the counted constructor: the literal "\0" would
        // make an empty string.
        if (pick(12) == 0) {
            text += one_of({"x", std::string(1, '\0'), "\x80", "\xff", "+-", "--", "0x"});
        }
        // The empty choice stands twice, so about half the inputs get no sign here.
        text += one_of({"", "", "+", "-"});
        switch (pick(5)) {
        case 0: text += std::to_string(random_() % 1000); break;
        // Up to four leading zeros, then a 32-bit draw, of which about half lie above 2147483647.
        case 1: text += std::string(pick(5), '0') + std::to_string(random_()); break;
        // Values at the edges of 32 and 64 bits. 18446744073709551617 is 2^64 + 1: wrapped to 64
        // bits it would be 1, odd, where the model says even.
        case 2:
            text +=
                one_of({"2147483647", "2147483648", "2147483646", "2147483649", "4294967295", "4294967296",
                        "9223372036854775807", "9223372036854775808", "18446744073709551617"});
            break;
        case 3:
            for (int i = pick(30) + 1; i > 0; --i) {
                text += static_cast<char>('0' + pick(10));
            }
            break;
        default: break; // no digits at all
        }
        // No tail starts with a digit, so it cannot lengthen the number. After no sign and no
        // digits, though, " 3" is itself the number and gives odd.
        text +=
            one_of({"", "\n", "\r\n", "abc", std::string(1, '\0'), "\x80", ".5", "x1", " 3", "\xc3\xa9\n"});
        return text;
    }

  private:
    // Gives 0 to count - 1; count must be above zero.
    int pick(int count) { return static_cast<int>(random_() % static_cast<unsigned>(count)); }

    std::string one_of(std::initializer_list<std::string> choices)
    {
        // Returned by value, as the list's strings end with the caller's expression.
        return *(choices.begin() + pick(static_cast<int>(choices.size())));
    }

    std::mt19937 random_;
};

unsigned seed()
{
    if (char const* given = std::getenv("PARITE_SEED")) {
        std::string const text = given;
        // The check for digits comes first, since strtoull would take "-1" or "12x"; a number too
        // long for it comes back as its maximum and is refused too.
        if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos ||
            std::strtoull(given, nullptr, 10) > std::numeric_limits<unsigned>::max()) {
            refuse_setup("PARITE_SEED=" + text + " is not a seed: give a whole number from 0 to " +
                         std::to_string(std::numeric_limits<unsigned>::max()));
        }
        return static_cast<unsigned>(std::strtoul(given, nullptr, 10));
    }
    return std::random_device{}();
}

TEST(RandomInput, AgreesWithTheModel)
{
    unsigned const chosen = seed();
    SCOPED_TRACE("PARITE_SEED=" + std::to_string(chosen));
    Shapes shapes(chosen);
    for (int run = 0; run < runs; ++run) {
        std::string const input = shapes.input();
        EXPECT_TRUE(matches(process::run(program, input), good_run(dialogue(model_verdict(input)))));
        if (HasFailure()) {
            return; // the first failing input, with its seed, is the useful one
        }
    }
}

} // namespace
