// A tree as users get it from an archive, a package or a build: its
// bin/parite finds the stand-in beside it, lets a host pause win, and works
// however it is reached, in folders whose names hold spaces.
#include "case_name.hpp"
#include "process.hpp"
#include "test_main.hpp"
#include "verdict_cases.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

std::vector<Operand> const usage = {
    {"TREE", "the top of an installed tree or of a build folder, e.g. build/dev", Kind::path},
};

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

TEST(Tree, FindsItsOwnPauseWhereTheHostHasNone)
{
    EXPECT_TRUE(matches(process::run({launcher()}, "7\n", {.path = system_path}), with_the_stand_in()));
}

TEST(Tree, APauseTheHostHasWins)
{
    EXPECT_TRUE(matches(process::run({launcher()}, "7\n"), good_run(dialogue(odd))));
}

// Every file of the layout PACKAGING.md shows, whether the tree is an install
// or a build folder.
TEST(Tree, HasTheInstalledLayout)
{
    for (char const* file :
         {"bin/parite", "libexec/parite/parite", "libexec/parite/pause", "share/man/man1/parite.1",
          "share/man/fr/man1/parite.1", "share/doc/parite/README.md", "share/doc/parite/LICENSE"}) {
        EXPECT_TRUE(fs::is_regular_file(fs::path(operands().at(0)) / file)) << file;
    }
}

// Copied instead of linked, the launcher is away from its programs: it says
// where it looked and how to mend it, and fails as a missing command does.
// Copied to the root, its folder is "/", which dash's `cd ""` would not reach:
// that copy is stood in for by the launcher's text run by /bin/sh, whichever
// shell it is, with $0 set to /parite.
TEST(Tree, ACopiedLauncherSaysWhereItLookedAndWhatToDo)
{
    auto pattern = (fs::temp_directory_path() / "parite copy XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        throw process::SetupError("test setup: mkdtemp");
    }
    fs::path const folder = fs::canonical(pattern);
    fs::copy_file(launcher(), folder / "parite");
    std::ifstream file(launcher());
    std::string const text{std::istreambuf_iterator<char>(file), {}};
    struct Copy {
        process::Command command;
        std::string shown; // the folder the message names
    };
    for (auto const& [command, shown] :
         {Copy{{folder / "parite"}, folder.string()}, Copy{{"/bin/sh", "-c", text, "/parite"}, ""}}) {
        SCOPED_TRACE(command.back());
        auto const outcome = process::run(command, "7\n", {.path = system_path});
        EXPECT_TRUE(matches(
            outcome, {.out = "",
                      .pause_log = "",
                      .err = "parite : programmes introuvables dans " + shown +
                             "/../libexec/parite\n"
                             "Cette commande a sans doute été copiée au lieu d'être liée : "
                             "remplacez la copie\n"
                             "par un lien symbolique vers l'original (ln -s), ou réinstallez parite.\n",
                      .exit_status = 127}));
    }
    fs::remove_all(folder);
}

// Ways of reaching bin/parite, each run through env(1) with no shell between:
// a working folder (-C), then env's own operands, then the command. In them
// @tree@ stands for the tree and @links@ for a folder of links into it.
struct Way {
    char const* name;
    std::vector<std::string> words;
};

void PrintTo(Way const& way, std::ostream* os)
{
    *os << way.name;
}

// clang-format off
Way const ways[] = {
    {"by_absolute_path",         {"@tree@/bin/parite"}},
    {"link_to_the_launcher",     {"@links@/first link"}},
    {"in_linked_bin_folder",     {"@links@/bin/parite"}}, // as /bin/parite on merged /usr
    {"on_PATH_in_linked_bin",    {"PATH=@links@/bin:/usr/bin:/bin", "parite"}},
    {"relative_from_linked_cwd", {"-C", "@links@/work", "PWD=@links@/work", "../inst/bin/parite"}},
    {"chain_of_links",           {"@links@/chain/second link"}},
    {"CDPATH_exported",          {"-C", "@tree@", "CDPATH=@tree@", "bin/parite"}},
    {"PATH_empty",               {"PATH=", "@links@/chain/second link"}},
    {"PATH_empty_pause_in_cwd",  {"-C", "@links@/decoy", "PATH=", "@links@/chain/second link"}},
    {"PATH_unset",               {"-u", "PATH", "@links@/chain/second link"}},
    {"no_readlink_on_PATH",      {"PATH=@links@/empty", "@links@/chain/second link"}},
    {"bash_parite_via_PATH",     {"-C", "@links@/empty", "PATH=@tree@/bin:/usr/bin:/bin", "bash", "parite"}},
    {"sh_parite_in_its_folder",  {"-C", "@tree@/bin", "sh", "parite"}},
};
// clang-format on

std::string placed(std::string word, fs::path const& links)
{
    for (auto const& [name, path] :
         {std::pair{"@tree@", fs::path(operands().at(0))}, std::pair{"@links@", links}}) {
        for (auto at = word.find(name); at != std::string::npos; at = word.find(name)) {
            word.replace(at, std::string(name).size(), path.string());
        }
    }
    return word;
}

class Reached : public testing::TestWithParam<Way> {
  protected:
    // links/bin: the tree's bin; links/work: a link to real/work, beside
    // which real/inst is the tree, so that ".." of links/work as text holds
    // no inst; links/chain/second link -> ../first link -> the launcher;
    // links/decoy holds a pause that an empty PATH must not reach.
    Reached()
    {
        auto pattern = (fs::temp_directory_path() / "parite ways XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw process::SetupError("test setup: mkdtemp");
        }
        links_ = pattern;
        fs::create_directories(links_ / "real" / "work");
        fs::create_directories(links_ / "chain");
        fs::create_directories(links_ / "empty");
        fs::create_directories(links_ / "decoy");
        std::ofstream(links_ / "decoy" / "pause") << "#!/bin/sh\necho decoy\n";
        fs::permissions(links_ / "decoy" / "pause", fs::perms::owner_all);
        fs::path const tree = operands().at(0);
        fs::create_directory_symlink(tree / "bin", links_ / "bin");
        fs::create_directory_symlink(tree, links_ / "real" / "inst");
        fs::create_directory_symlink("real/work", links_ / "work");
        fs::create_symlink(fs::relative(launcher(), links_), links_ / "first link");
        fs::create_symlink("../first link", links_ / "chain" / "second link");
    }
    ~Reached() override { fs::remove_all(links_); }

    fs::path links_;
};

TEST_P(Reached, GivesTheDialogueWithTheStandIn)
{
    process::Command command = {"/usr/bin/env"};
    for (auto const& word : GetParam().words) {
        command.push_back(placed(word, links_));
    }
    EXPECT_TRUE(matches(process::run(command, "7\n", {.path = system_path}), with_the_stand_in()));
}

INSTANTIATE_TEST_SUITE_P(Tree, Reached, testing::ValuesIn(ways), case_name);

} // namespace
