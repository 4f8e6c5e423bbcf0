// Keys and signals at random moments, from the verdict to the end of the
// wait, sent to the program's job in an interactive bash and dash at a
// pseudo-terminal. Seeded: the seed is printed, and PARITE_SEED replays it.
#include "case_name.hpp"
#include "process.hpp"
#include "terminal.hpp"
#include "test_main.hpp"
#include "verdict_table.hpp"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

std::vector<Operand> const usage = {
    {"PARITE", "the program, e.g. build/dev/libexec/parite/parite", Kind::path},
    {"PAUSE", "the stand-in, e.g. build/dev/libexec/parite/pause", Kind::path},
};

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using namespace verdicts;

// The shell's prompt must be back this soon after the job stops or ends.
constexpr auto prompt_within = 1s;

enum class Kind { ctrl_z, sigtstp, sigstop, sigcont, sigwinch, key, ctrl_c, sigterm };

struct EventKind {
    char const* name;
    Kind kind;
    bool stops; // the job stops: the prompt comes back, then fg
    bool ends;  // the job ends
};

EventKind const disturbing[] = {
    {"Ctrl-Z", Kind::ctrl_z, true, false},      {"SIGTSTP", Kind::sigtstp, true, false},
    {"SIGSTOP", Kind::sigstop, true, false},    {"SIGCONT", Kind::sigcont, false, false},
    {"SIGWINCH", Kind::sigwinch, false, false},
};
EventKind const ending[] = {
    {"a key", Kind::key, false, true},
    {"Ctrl-C", Kind::ctrl_c, false, true},
    {"SIGTERM", Kind::sigterm, false, true},
};

struct Event {
    EventKind kind;
    std::chrono::microseconds delay; // after the verdict, or after the job resumed
};

std::vector<Event> schedule(std::uint64_t seed)
{
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<int> count(0, 3);
    std::uniform_int_distribution<std::size_t> pick_disturbing(0, std::size(disturbing) - 1);
    std::uniform_int_distribution<std::size_t> pick_ending(0, std::size(ending) - 1);
    std::uniform_int_distribution<int> delay_us(0, 3000);
    std::vector<Event> events;
    for (int n = count(random); n > 0; --n) {
        events.push_back({disturbing[pick_disturbing(random)], std::chrono::microseconds(delay_us(random))});
    }
    events.push_back({ending[pick_ending(random)], std::chrono::microseconds(delay_us(random))});
    return events;
}

std::string describe(std::vector<Event> const& events)
{
    std::ostringstream text;
    for (Event const& event : events) {
        text << event.kind.name << " after " << event.delay.count() << " us; ";
    }
    return text.str();
}

void send(Terminal& terminal, pid_t job, Kind kind)
{
    switch (kind) {
    case Kind::ctrl_z: terminal.type("\x1a"); break;
    case Kind::key: terminal.type("a"); break;
    case Kind::ctrl_c: terminal.type("\x03"); break;
    case Kind::sigtstp: kill(-job, SIGTSTP); break;
    case Kind::sigstop: kill(-job, SIGSTOP); break;
    case Kind::sigcont: kill(-job, SIGCONT); break;
    case Kind::sigwinch: kill(-job, SIGWINCH); break;
    case Kind::sigterm: kill(-job, SIGTERM); break;
    }
}

// Waits for the next prompt after `mark`; false past the limit.
bool prompt_back(Terminal& terminal, std::size_t mark, std::chrono::milliseconds limit)
{
    terminal.show_until(Shell::ready, limit, mark);
    std::string const& shown = terminal.shown_now();
    return shown.size() >= mark + std::string(Shell::ready).size() &&
           shown.compare(shown.size() - std::string(Shell::ready).size(), std::string::npos, Shell::ready) ==
               0;
}

// A whole number from the environment, or `otherwise` when it is not set.
std::uint64_t setting(char const* name, std::uint64_t otherwise)
{
    char const* const given = std::getenv(name);
    if (given == nullptr) {
        return otherwise;
    }
    char* end = nullptr;
    errno = 0;
    std::uint64_t const value = std::strtoull(given, &end, 10);
    if (*given < '0' || *given > '9' || *end != '\0' || errno != 0) {
        refuse_setup(std::string(name) + "=" + given + " is not a whole number");
    }
    return value;
}

std::uint64_t first_seed()
{
    return setting("PARITE_SEED", std::random_device()());
}

std::uint64_t runs()
{
    return setting("PARITE_RUNS", 150);
}

// Past this, the remaining runs are left out, and the count run is said.
std::chrono::seconds time_budget()
{
    return std::chrono::seconds(setting("PARITE_TIME_BUDGET", 240));
}

struct ShellKind {
    char const* name;
    process::Command command;
    char const* resumed; // what the shell shows when fg resumes the job
};

void PrintTo(ShellKind const& shell, std::ostream* os)
{
    *os << shell.name;
}

class Schedule : public testing::TestWithParam<ShellKind> {};

// One run: the program started from the shell, 7 typed, then the events.
// Returns what went wrong, or nothing.
std::string one_run(Terminal& terminal, Shell& shell, std::string const& resumed,
                    std::vector<Event> const& events, std::string const& own, int& interrupts_ignored)
{
    std::size_t mark = terminal.shown().size();
    terminal.type(Shell::start_parite + "\r");
    terminal.show_until(prompt, 5s, mark);
    terminal.type("7\r");
    std::string const verdict = odd + "\r\n\r\n";
    terminal.show_until(verdict, 5s, mark);
    if (terminal.shown_now().find(verdict, mark) == std::string::npos) {
        return "no verdict: " + process::visible(terminal.shown_now().substr(mark));
    }
    pid_t const job = terminal.foreground_group();
    for (Event const& event : events) {
        std::this_thread::sleep_for(event.delay);
        mark = terminal.shown_now().size();
        auto sent = Clock::now();
        send(terminal, job, event.kind.kind);
        if (!event.kind.stops && !event.kind.ends) {
            continue;
        }
        // A Ctrl-C in the instant the program starts the pause meets the
        // interrupt ignored, as under system(): then a key must end the wait.
        if (event.kind.kind == Kind::ctrl_c && !prompt_back(terminal, mark, prompt_within)) {
            ++interrupts_ignored;
            mark = terminal.shown_now().size();
            sent = Clock::now();
            terminal.type("a");
        }
        if (!prompt_back(terminal, mark, 5s)) {
            return std::string("no prompt after ") + event.kind.name + ": " +
                   process::visible(terminal.shown_now().substr(mark));
        }
        auto const took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
        if (took > prompt_within) {
            return std::string("the prompt came ") + std::to_string(took.count()) + " ms after " +
                   event.kind.name;
        }
        if (event.kind.stops) {
            // At the prompt, the job stopped: the shell's terminal as it was.
            // Not after SIGSTOP, which nothing in the job can act on: dash
            // then keeps the job's mode at its prompt until `fg`.
            if (std::string const now = shell.stty(); event.kind.kind != Kind::sigstop && now != own) {
                return std::string("stty -g at the prompt after ") + event.kind.name + " is " +
                       process::visible(now) + ", was " + process::visible(own);
            }
            mark = terminal.shown_now().size();
            terminal.type("fg\r");
            terminal.show_until(resumed, 5s, mark);
            if (terminal.shown_now().find(resumed, mark) == std::string::npos) {
                return "fg did not resume the job: " + process::visible(terminal.shown_now().substr(mark));
            }
            // The shell shows the job before it hands it the terminal; a key
            // typed in between is the shell's own.
            auto const limit = Clock::now() + 5s;
            while (terminal.foreground_group() != job && Clock::now() < limit) {
                std::this_thread::sleep_for(100us);
            }
        }
    }
    // Anything typed and left over would be run before this line.
    mark = terminal.shown().size();
    std::string const after = shell.stty();
    std::string const shown = terminal.shown_now().substr(mark);
    if (after != own) {
        return "stty -g is now " + process::visible(after) + ", was " + process::visible(own) +
               "; shown: " + process::visible(shown);
    }
    if (shown.find("not found") != std::string::npos) {
        return "typed bytes left for the shell: " + process::visible(shown);
    }
    if (int const left = running_in_group(job); left != 0) {
        return std::to_string(left) + " processes of the job left";
    }
    return "";
}

// Each run checks: the prompt back within a second of the job stopping or
// ending, the terminal as before the run (stty -g) at the prompt after each
// stop and at the end, nothing typed left for the shell, no process of the
// job left.
TEST_P(Schedule, EveryRunGivesTheShellItsTerminalBack)
{
    std::uint64_t const seed = first_seed();
    std::uint64_t const count = runs();
    std::cout << "seed " << seed << " (PARITE_SEED=" << seed << " replays it), " << count << " runs\n";
    auto const deadline = Clock::now() + time_budget();
    Terminal terminal;
    Shell shell(terminal, GetParam().command, operands().at(0), stand_in_environment(operands().at(1)));
    std::string const own = shell.stty();
    std::uint64_t run = 0;
    int interrupts_ignored = 0;
    for (; run < count && Clock::now() < deadline; ++run) {
        std::uint64_t const run_seed = seed + run;
        auto const events = schedule(run_seed);
        std::string const fault =
            one_run(terminal, shell, GetParam().resumed, events, own, interrupts_ignored);
        if (!fault.empty()) {
            ADD_FAILURE() << "run " << run << " (PARITE_SEED=" << run_seed
                          << " PARITE_RUNS=1 replays it): " << describe(events) << "\n  " << fault;
            return; // the shell may be held: the runs after it would tell nothing
        }
    }
    std::cout << run << " runs within the time budget; " << interrupts_ignored
              << " Ctrl-C met the interrupt ignored, and a key ended the wait\n";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Terminal, Schedule, testing::Values(
    ShellKind{"bash", bash, "\"$PARITE\"\r\n"},
    ShellKind{"dash", dash, "\"${PARITE}\"\r\n"}),
    case_name);
// clang-format on

} // namespace
