// The Windows build: its file facts, and the whole table of cases run under
// Wine, whose own command interpreter runs "pause".
#include "process.hpp"
#include "terminal.hpp"
#include "verdict_cases.hpp"

#include <gtest/gtest.h>
#include <set>
#include <sstream>
#include <thread>

namespace {

using namespace verdicts;
using namespace std::chrono_literals;

std::string wine;
std::string executable;
std::string objdump;
process::Environment wine_environment;

// What Wine's cmd prints for "pause" in the C locale; it waits for no key
// once the input has run dry.
std::string const wine_pause = "Press any key to continue... ";

class UnderWine : public testing::TestWithParam<Case> {};

TEST_P(UnderWine, ExactOutputWithCrLfThenWinePauseAndStatusZero)
{
    auto const outcome = process::run({wine, executable}, GetParam().input,
                                      {.extra_environment = wine_environment, .limit = 60s});
    EXPECT_EQ(process::visible(outcome.out),
              process::visible(dialogue(GetParam().verdict, "\r\n") + wine_pause))
        << process::describe(outcome);
    EXPECT_EQ(outcome.err, "") << process::describe(outcome);
    EXPECT_EQ(outcome.ending.exit_status, 0) << process::describe(outcome);
}

INSTANTIATE_TEST_SUITE_P(Windows, UnderWine, testing::ValuesIn(cases),
                         [](auto const& info) { return std::string(info.param.name); });

// A 32-bit console program that needs nothing but Windows' own DLLs.
TEST(Windows, ExecutableIsPe32ConsoleWithOnlyWindowsDlls)
{
    auto const outcome = process::run({objdump, "-p", executable}, "");
    ASSERT_EQ(outcome.ending.exit_status, 0) << "test setup: objdump\n" << process::describe(outcome);

    std::set<std::string> dlls;
    std::string magic;
    std::string subsystem;
    std::istringstream lines(outcome.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first == "Magic") {
            magic = line;
        } else if (first == "Subsystem") {
            subsystem = line;
        } else if (first == "DLL" && line.find("DLL Name: ") != std::string::npos) {
            dlls.insert(line.substr(line.find("DLL Name: ") + 10));
        }
    }
    EXPECT_NE(magic.find("(PE32)"), std::string::npos) << magic;
    EXPECT_NE(subsystem.find("(Windows CUI)"), std::string::npos) << subsystem;
    EXPECT_EQ(dlls, (std::set<std::string>{"KERNEL32.dll", "msvcrt.dll"}));
}

// As a Windows user meets it in a console window. Wine draws its console at
// the terminal with cursor controls, so what the screen shows is compared.
TEST(Windows, AtAConsole)
{
    Terminal terminal;
    termios const before = terminal.settings();
    process::Environment environment = {"PATH=/usr/bin:/bin", "LC_ALL=C", "TERM=dumb"};
    environment.insert(environment.end(), wine_environment.begin(), wine_environment.end());
    pid_t const pid = terminal.start({wine, executable}, environment);

    terminal.show_on_screen(prompt, 60s);
    EXPECT_EQ(process::visible(screen_text(terminal.shown())), process::visible(prompt))
        << "the prompt, shown before the read";
    terminal.type("7\r");
    terminal.show_on_screen(wine_pause, 60s);
    EXPECT_EQ(process::visible(screen_text(terminal.shown())),
              process::visible(prompt + "7\n" + odd + "\n\n" + wine_pause));
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(process::still_running(pid)) << "the pause must wait for a key";

    terminal.type("x");
    auto const ending = process::wait(pid, 60s);
    EXPECT_FALSE(ending.timed_out) << "one key must end the pause";
    EXPECT_EQ(ending.exit_status, 0);
    EXPECT_TRUE(same_settings(terminal.settings(), before));
}

} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (argc != 5 && !GTEST_FLAG_GET(list_tests)) {
        std::fprintf(stderr, "usage: %s [gtest options] WINE PARITE_EXE OBJDUMP WINEPREFIX\n", argv[0]);
        return 2;
    }
    if (argc == 5) {
        wine = argv[1];
        executable = argv[2];
        objdump = argv[3];
        wine_environment = {"WINEPREFIX=" + std::string(argv[4]), "WINEDEBUG=-all"};
    }
    return RUN_ALL_TESTS();
}
