// The installed tree as users get it from an archive or a package: its
// bin/parite finds the stand-in beside it, lets a host pause win, and works
// through symbolic links, in folders whose names hold spaces.
#include "process.hpp"
#include "test_main.hpp"
#include "verdict_cases.hpp"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

char const* const usage = "INSTALLED_TREE";

namespace {

using namespace verdicts;
namespace fs = std::filesystem;

std::string const system_path = "/usr/bin:/bin";

fs::path launcher()
{
    return fs::path(operands().at(0)) / "bin" / "parite";
}

process::Expected with_the_stand_in()
{
    return {.out = dialogue(odd) + pause_message + "\n", .pause_log = ""};
}

TEST(InstalledTree, FindsItsOwnPauseWhereTheHostHasNone)
{
    EXPECT_TRUE(matches(process::run({launcher()}, "7\n", {.path = system_path}), with_the_stand_in()));
}

TEST(InstalledTree, APauseTheHostHasWins)
{
    EXPECT_TRUE(matches(process::run({launcher()}, "7\n"), good_run(dialogue(odd))));
}

TEST(InstalledTree, RunsThroughSymbolicLinks)
{
    auto pattern = (fs::temp_directory_path() / "parite links XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr) << "test setup: mkdtemp";
    fs::path const links = pattern;
    fs::create_symlink(fs::relative(launcher(), links), links / "first link");
    fs::create_symlink("first link", links / "second link");

    for (auto const* name : {"first link", "second link"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(matches(process::run({links / name}, "7\n", {.path = system_path}), with_the_stand_in()));
    }
    fs::remove_all(links);
}

} // namespace
