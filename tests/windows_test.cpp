// The Windows build: its file facts, and the whole table of cases run under
// Wine, whose own command interpreter runs "pause".
#include "case_name.hpp"
#include "process.hpp"
#include "terminal.hpp"
#include "test_main.hpp"
#include "verdict_cases.hpp"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <set>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

std::vector<Operand> const usage = {
    {"WINE", "the wine command", Kind::command},
    {"PARITE_EXE", "the Windows build, e.g. build/dev/tests/windows-x86/parite.exe", Kind::path},
    {"OBJDUMP", "MinGW's objdump, e.g. i686-w64-mingw32-objdump", Kind::command},
    {"WINEPREFIX", "a Wine prefix, e.g. build/dev/tests/wine-prefix, made by Windows.WinePrefix", Kind::path},
};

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

// Wine's server folder is in TMPDIR, which ctest gives as the prefix's.
process::Environment wine_environment()
{
    process::Environment environment = {"WINEPREFIX=" + operands().at(3), "WINEDEBUG=-all",
                                        "WINEDLLOVERRIDES=winemenubuilder.exe=d"};
    if (char const* const folder = std::getenv("TMPDIR")) {
        environment.push_back(std::string("TMPDIR=") + folder);
    }
    return environment;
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

INSTANTIATE_TEST_SUITE_P(Windows, UnderWine, testing::ValuesIn(cases), case_name);

// What objdump -p reports of the executable's headers and resources.
struct Headers {
    std::string magic;
    std::string subsystem;
    std::set<std::string> dlls;
    std::set<std::string> dll_characteristics;
    std::set<std::string> resources; // "type/name/language" in hex, as objdump shows the IDs
};

Headers read_headers()
{
    auto const outcome = process::run({objdump(), "-p", executable()}, "");
    if (outcome.ending.exit_status != 0) {
        throw process::SetupError("test setup: objdump\n" + process::describe(outcome));
    }
    Headers headers;
    std::vector<std::string> resource_path; // the IDs from the type table down
    bool in_characteristics = false;
    std::istringstream lines(outcome.out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        // The flags follow their heading, one per line, indented by tabs.
        in_characteristics = (in_characteristics && line.starts_with("\t")) || first == "DllCharacteristics";
        if (in_characteristics && line.starts_with("\t")) {
            headers.dll_characteristics.insert(first);
        }
        if (first == "Magic") {
            headers.magic = line;
        } else if (first == "Subsystem") {
            headers.subsystem = line;
        } else if (first == "DLL" && line.find("DLL Name: ") != std::string::npos) {
            headers.dlls.insert(line.substr(line.find("DLL Name: ") + 10));
        }
        // "010   Entry: ID: 0x000010, ...": the indent after the offset gives the level.
        std::size_t const entry = line.find("Entry: ID: 0x");
        if (entry != std::string::npos) {
            std::size_t const level = (entry - line.find(' ')) / 2 - 1;
            resource_path.resize(level);
            resource_path.push_back(line.substr(entry + 13, 6));
            if (level == 2) {
                headers.resources.insert(resource_path[0] + "/" + resource_path[1] + "/" + resource_path[2]);
            }
        }
    }
    return headers;
}

// A 32-bit console program that needs nothing but Windows' own DLLs.
TEST(Windows, ExecutableIsPe32ConsoleWithOnlyWindowsDlls)
{
    Headers const headers = read_headers();
    EXPECT_NE(headers.magic.find("(PE32)"), std::string::npos) << headers.magic;
    EXPECT_NE(headers.subsystem.find("(Windows CUI)"), std::string::npos) << headers.subsystem;
    EXPECT_EQ(headers.dlls, (std::set<std::string>{"KERNEL32.dll", "msvcrt.dll"}));
}

// Loaded at a random address, its data not executable, and no
// compatibility shims when it runs on a terminal server.
TEST(Windows, ExecutableHasTodaysLoaderFlags)
{
    EXPECT_EQ(read_headers().dll_characteristics,
              (std::set<std::string>{"DYNAMIC_BASE", "NX_COMPAT", "TERMINAL_SERVICE_AWARE"}));
}

// Resource IDs: 0x10 the version and 0x18 the manifest, ID 1, which
// Windows reads as the process starts; both under French (France), 0x40c.
TEST(Windows, ExecutableHasFrenchVersionAndAManifest)
{
    EXPECT_EQ(read_headers().resources,
              (std::set<std::string>{"000010/000001/00040c", "000018/000001/00040c"}));
}

std::string image()
{
    std::ifstream file(executable(), std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (bytes.empty()) {
        throw process::SetupError("test setup: cannot read " + executable());
    }
    return bytes;
}

// The IDs Windows gives its versions in a manifest's compatibility section,
// oldest first, as Microsoft documents them.
// clang-format off
std::pair<char const*, char const*> const windows_versions[] = {
    {"e2011457-1546-43c5-a5fe-008deee3d3f0", "Vista"},
    {"35138b9a-5d96-4fbd-8e2d-a2440225f93a", "7"},
    {"4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38", "8"},
    {"1f676c76-80e1-4239-95bb-83d0f6d0da78", "8.1"},
    {"8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a", "10 and 11"},
};
// clang-format on

// Started with the user's own rights, and known to Windows 7 to 11, so that
// none of them treats it as a program from before its time.
TEST(Windows, ManifestAsksForNoElevationAndNamesWindows7To11)
{
    std::string const bytes = image();
    std::size_t const start = bytes.find("<assembly");
    std::size_t const end = bytes.find("</assembly>", start);
    ASSERT_NE(end, std::string::npos) << "no manifest in the executable";
    std::string const manifest = bytes.substr(start, end - start);
    EXPECT_NE(manifest.find(R"(level="asInvoker")"), std::string::npos) << manifest;

    std::vector<std::string> named; // oldest first
    for (auto const& [id, version] : windows_versions) {
        if (manifest.find(std::string("{") + id + "}") != std::string::npos) {
            named.emplace_back(version);
        }
    }
    std::size_t ids = 0;
    for (std::size_t at = manifest.find("<supportedOS"); at != std::string::npos;
         at = manifest.find("<supportedOS", at + 1)) {
        ++ids;
    }
    EXPECT_EQ(ids, named.size()) << "an ID no Windows version has:\n" << manifest;
    ASSERT_FALSE(named.empty()) << manifest;
    EXPECT_EQ(named.front(), "7");
    EXPECT_EQ(named.back(), "10 and 11");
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
    // UTF-16 to UTF-8, for the characters below U+0800 that it holds.
    std::string value;
    for (; at + 1 < image.size() && (image[at] != '\0' || image[at + 1] != '\0'); at += 2) {
        auto const unit = static_cast<unsigned>(static_cast<unsigned char>(image[at])) |
                          static_cast<unsigned>(static_cast<unsigned char>(image[at + 1])) << 8U;
        if (unit < 0x80U) {
            value += static_cast<char>(unit);
        } else {
            value += static_cast<char>(0xC0U | unit >> 6U);
            value += static_cast<char>(0x80U | (unit & 0x3FU));
        }
    }
    return value;
}

// What Windows shows in the file's properties.
TEST(Windows, ExecutableCarriesItsVersion)
{
    std::string const bytes = image();
    std::pair<char const*, char const*> const strings[] = {
        {"FileVersion", PARITE_VERSION},
        {"ProductVersion", PARITE_VERSION},
        {"ProductName", "parite"},
        {"FileDescription", PARITE_FRENCH_DESCRIPTION},
        {"LegalCopyright", PARITE_COPYRIGHT_FR},
    };
    for (auto const& [key, value] : strings) {
        EXPECT_EQ(version_value(bytes, key), value) << key;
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
