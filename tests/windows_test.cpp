// The Windows build: its file facts, and the whole table of cases run under
// Wine, whose own command interpreter runs "pause".
#include "process.hpp"
#include "terminal.hpp"
#include "test_main.hpp"
#include "verdict_cases.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <sstream>
#include <thread>
#include <utility>

char const* const usage = "WINE PARITE_EXE OBJDUMP WINEPREFIX";

namespace {

using namespace verdicts;
using namespace std::chrono_literals;

std::string const& wine()
{
    return operands().at(0);
}

std::string const& executable()
{
    return operands().at(1);
}

std::string const& objdump()
{
    return operands().at(2);
}

process::Environment wine_environment()
{
    return {"WINEPREFIX=" + operands().at(3), "WINEDEBUG=-all"};
}

// What Wine's cmd prints for "pause" in the C locale; it waits for no key
// once the input has run dry.
std::string const wine_pause = "Press any key to continue... ";

class UnderWine : public testing::TestWithParam<Case> {};

TEST_P(UnderWine, ExactOutputWithCrLfThenWinePauseAndStatusZero)
{
    auto const outcome = process::run({wine(), executable()}, GetParam().input,
                                      {.extra_environment = wine_environment(), .limit = 60s});
    // Wine's own cmd runs the pause, so the recording one logs nothing.
    EXPECT_TRUE(
        matches(outcome, {.out = dialogue(GetParam().verdict, "\r\n") + wine_pause, .pause_log = ""}));
}

INSTANTIATE_TEST_SUITE_P(Windows, UnderWine, testing::ValuesIn(cases),
                         [](auto const& info) { return std::string(info.param.name); });

// A 32-bit console program that needs nothing but Windows' own DLLs.
TEST(Windows, ExecutableIsPe32ConsoleWithOnlyWindowsDlls)
{
    auto const outcome = process::run({objdump(), "-p", executable()}, "");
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

// A string of the version resource, read from the executable's bytes: the
// key in UTF-16, its end, padding, then the value up to its end.
std::string version_value(std::string const& image, std::string const& key)
{
    std::string wide;
    for (char const c : key) {
        wide += {c, '\0'};
    }
    std::size_t at = image.find(wide + std::string(2, '\0'));
    if (at == std::string::npos) {
        return "(no " + key + ")";
    }
    at += wide.size() + 2;
    while (at + 1 < image.size() && image[at] == '\0' && image[at + 1] == '\0') {
        at += 2;
    }
    std::string value;
    for (; at + 1 < image.size() && (image[at] != '\0' || image[at + 1] != '\0'); at += 2) {
        value += image[at];
    }
    return value;
}

// What Windows shows in the file's properties.
TEST(Windows, ExecutableCarriesItsVersion)
{
    std::ifstream file(executable(), std::ios::binary);
    std::string const image{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(image.empty()) << "test setup: cannot read " << executable();

    std::pair<char const*, char const*> const strings[] = {
        {"FileVersion", PARITE_VERSION},
        {"ProductVersion", PARITE_VERSION},
        {"ProductName", "parite"},
        {"FileDescription", "Dit si un nombre entier est pair ou impair"},
        {"LegalCopyright", "Copyright (c) 2026 The parite authors"},
    };
    for (auto const& [key, value] : strings) {
        EXPECT_EQ(version_value(image, key), value) << key;
    }
}

// As a Windows user meets it in a console window. Wine draws its console at
// the terminal with cursor controls, so what the screen shows is compared.
TEST(Windows, AtAConsole)
{
    Terminal terminal;
    termios const before = terminal.settings();
    process::Environment environment = {"PATH=/usr/bin:/bin", "LC_ALL=C", "TERM=dumb"};
    auto const for_wine = wine_environment();
    environment.insert(environment.end(), for_wine.begin(), for_wine.end());
    pid_t const pid = terminal.start({wine(), executable()}, environment);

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
    // Wine's console host gives the terminal back as it exits itself, which
    // can be a moment after the program's process has ended.
    terminal.wait_for_settings(before, 5s);
    EXPECT_EQ(settings_text(terminal.settings()), settings_text(before));
}

} // namespace
