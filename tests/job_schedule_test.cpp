// Keys and signals at random moments, from the verdict to the end of the
// wait, sent to the program's job in each interactive shell at a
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
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

std::vector<Operand> const usage = {
    {"PARITE", "the program, e.g. build/dev/libexec/parite/parite", Kind::path},
    {"PAUSE", "the stand-in, e.g. build/dev/libexec/parite/pause", Kind::path},
};

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using namespace verdicts;

// The shell's prompt must be back this soon after the job stops or ends, and
// the job gone this soon after its terminal closes.
constexpr auto within = 1s;

enum class Event { ctrl_z, signal, ctrl_s, ctrl_q, key, ctrl_c, hang_up };

// Sent to the job's process group, or to one process of the job alone.
enum class To { job, program, pause };

struct EventKind {
    char const* name;
    Event event;
    bool stops; // the job stops: the prompt comes back, then (bg and) fg
    bool ends;  // the job ends
    int signal = 0;
    To to = To::job;
};

// clang-format off
EventKind const disturbing[] = {
    {"Ctrl-Z",   Event::ctrl_z, true,  false},
    {"SIGTSTP",  Event::signal, true,  false, SIGTSTP},
    {"SIGSTOP",  Event::signal, true,  false, SIGSTOP},
    {"SIGCONT",  Event::signal, false, false, SIGCONT},
    {"SIGWINCH", Event::signal, false, false, SIGWINCH},
    {"Ctrl-S",   Event::ctrl_s, false, false},
    {"Ctrl-Q",   Event::ctrl_q, false, false},
    {"SIGTSTP to the program alone", Event::signal, true,  false, SIGTSTP, To::program},
    {"SIGCONT to the program alone", Event::signal, false, false, SIGCONT, To::program},
    {"SIGSTOP to the pause alone",   Event::signal, true,  false, SIGSTOP, To::pause},
    {"SIGTSTP to the pause alone",   Event::signal, true,  false, SIGTSTP, To::pause},
    {"SIGCONT to the pause alone",   Event::signal, false, false, SIGCONT, To::pause},
};
// Not SIGKILL to the program alone: its shell may then take the terminal,
// and its mode for its own, before the pause has given it back
// (Terminal/Lost has the shells that wait).
EventKind const ending[] = {
    {"a key",               Event::key,     false, true},
    {"Ctrl-C",              Event::ctrl_c,  false, true},
    {"SIGTERM",             Event::signal,  false, true, SIGTERM},
    {"the terminal closed", Event::hang_up, false, true},
    {"SIGTERM to the program alone", Event::signal, false, true, SIGTERM, To::program},
    {"SIGTERM to the pause alone",   Event::signal, false, true, SIGTERM, To::pause},
    {"SIGKILL to the pause alone",   Event::signal, false, true, SIGKILL, To::pause},
};
// clang-format on

struct Step {
    EventKind kind;
    std::chrono::microseconds delay; // after the verdict, or after the job runs again
    bool bg_first;                   // after a stop, bg before fg
};

std::vector<Step> schedule(std::uint64_t seed)
{
    std::mt19937_64 random(seed);
    std::uniform_int_distribution<int> count(0, 3);
    std::uniform_int_distribution<std::size_t> pick_disturbing(0, std::size(disturbing) - 1);
    std::uniform_int_distribution<std::size_t> pick_ending(0, std::size(ending) - 1);
    // Most at the instants the pause starts or resumes, the rest once it waits.
    std::uniform_int_distribution<int> soon_us(0, 3000);
    std::uniform_int_distribution<int> later_us(0, 300000);
    std::bernoulli_distribution coin;
    auto delay = [&] { return std::chrono::microseconds(coin(random) ? soon_us(random) : later_us(random)); };
    std::vector<Step> steps;
    for (int n = count(random); n > 0; --n) {
        EventKind const& kind = disturbing[pick_disturbing(random)];
        steps.push_back({kind, delay(), coin(random)});
    }
    steps.push_back({ending[pick_ending(random)], delay(), false});
    return steps;
}

std::string describe(std::vector<Step> const& steps)
{
    std::ostringstream text;
    for (Step const& step : steps) {
        text << step.kind.name << (step.kind.stops && step.bg_first ? " (then bg)" : "") << " after "
             << step.delay.count() << " us; ";
    }
    return text.str();
}

// The program's one child: /bin/sh until it has become the pause. Waited
// for, since the program may not have started it yet.
pid_t the_pause(pid_t job)
{
    auto const deadline = Clock::now() + 5s;
    for (;;) {
        if (std::vector<pid_t> const child = named_in_group(job, "parite", false); !child.empty()) {
            return child.front();
        }
        if (Clock::now() >= deadline) {
            return 0;
        }
        std::this_thread::sleep_for(1ms);
    }
}

// False where the process the event is for is not there.
bool send(Terminal& terminal, pid_t job, EventKind const& kind)
{
    switch (kind.event) {
    case Event::ctrl_z: terminal.type("\x1a"); break;
    case Event::key: terminal.type("a"); break;
    case Event::ctrl_c: terminal.type("\x03"); break;
    case Event::ctrl_s: terminal.type("\x13"); break;
    case Event::ctrl_q: terminal.type("\x11"); break;
    case Event::hang_up: terminal.hang_up(); break;
    case Event::signal:
        pid_t const target = kind.to == To::job ? -job : kind.to == To::program ? job : the_pause(job);
        return target != 0 && kill(target, kind.signal) == 0;
    }
    return true;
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

// The shell as the run starts it: where `system_shell` is given, in a mount
// namespace of its own with that shell bound over /bin/sh, which runs pause.
ShellKind as_started(ShellKind kind, char const* system_shell)
{
    if (system_shell != nullptr) {
        process::Command command = {"/usr/bin/unshare", "--mount", "--propagation", "private", "--",
                                    "/bin/sh", "-c",
                                    // bash, as /bin/sh, drops PS1 from what it hands on.
                                    "mount --bind \"$0\" /bin/sh && PS1='" + std::string(Shell::ready) +
                                        "' && export PS1 && exec \"$@\"",
                                    system_shell};
        command.insert(command.end(), kind.command.begin(), kind.command.end());
        kind.command = command;
    }
    return kind;
}

// The terminal and the shell at it, started again after a run closes the terminal.
class Session {
  public:
    Session(ShellKind const& kind, char const* system_shell) : kind_(as_started(kind, system_shell)) {}

    Terminal& terminal() { return *terminal_; }
    Shell& shell() { return *shell_; }
    std::string const& own() const { return own_; }
    // Whether Ctrl-S and Ctrl-Q hold and free output in the commands it
    // runs (fish turns IXON off): without, they are keys like any other.
    bool flow_control() const { return (std::stoul(own_, nullptr, 16) & IXON) != 0; }
    bool flow_control_at_prompt() const { return flow_control_at_prompt_; }

    void open()
    {
        if (terminal_ != nullptr && !terminal_->hung_up()) {
            return;
        }
        shell_.reset();
        terminal_ = std::make_unique<Terminal>();
        shell_ = std::make_unique<Shell>(*terminal_, kind_, operands().at(0),
                                         stand_in_environment(operands().at(1), "xterm-256color"));
        own_ = shell_->stty();
        shell_->settings_at_prompt();
        flow_control_at_prompt_ = (terminal_->settings().c_iflag & IXON) != 0;
    }

  private:
    ShellKind const kind_;
    std::unique_ptr<Terminal> terminal_;
    std::unique_ptr<Shell> shell_;
    std::string own_;
    bool flow_control_at_prompt_ = true;
};

// One run: the program started from the shell, 7 typed, then the steps.
// Returns what went wrong, or nothing.
std::string one_run(Session& session, std::vector<Step> const& steps)
{
    session.open();
    Terminal& terminal = session.terminal();
    Shell& shell = session.shell();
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
    bool held = false; // output held by Ctrl-S
    bool stopped_unseen = false;
    for (Step const& step : steps) {
        bool const flow_key = step.kind.event == Event::ctrl_s || step.kind.event == Event::ctrl_q;
        // Not where the shell has no flow control at its prompt (yash): the
        // Ctrl-Q that lets held output go may reach it there, as a key.
        if (flow_key && (!session.flow_control() || !session.flow_control_at_prompt())) {
            continue;
        }
        std::this_thread::sleep_for(step.delay);
        mark = terminal.shown_now().size();
        auto const sent = Clock::now();
        if (!send(terminal, job, step.kind)) {
            return std::string("no process for ") + step.kind.name;
        }
        if (step.kind.event == Event::hang_up) {
            return group_gone(job, within) ? "" : "processes of the job left after the terminal closed";
        }
        held = step.kind.event == Event::ctrl_s || (held && step.kind.event != Event::ctrl_q);
        // The program gives the mode back for a pause stopped alone.
        bool const sigstop = step.kind.signal == SIGSTOP && step.kind.to == To::job;
        stopped_unseen = stopped_unseen || sigstop;
        if (!step.kind.stops && !step.kind.ends) {
            continue;
        }
        // A signal key starts held output again, as the terminal does; other
        // events leave it held, and the shell's prompt with it.
        if (held && step.kind.event != Event::ctrl_z && step.kind.event != Event::ctrl_c) {
            terminal.type("\x11");
        }
        held = false;
        if (!shell.prompt_after(mark, 5s)) {
            return std::string("no prompt after ") + step.kind.name + ": " +
                   process::visible(terminal.shown_now().substr(mark));
        }
        auto const took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent);
        if (took > within) {
            return std::string("the prompt came ") + std::to_string(took.count()) + " ms after " +
                   step.kind.name;
        }
        if (step.kind.stops) {
            // At the prompt, the job stopped: the shell's terminal as it was.
            // Not after SIGSTOP, which nothing in the job can act on: dash
            // then keeps the job's mode at its prompt until `fg`, and yash
            // for good.
            bool const shell_took_the_mode = stopped_unseen && shell.kind().keeps_the_mode_of_a_stop;
            if (std::string const now = shell.stty();
                !sigstop && !shell_took_the_mode && now != session.own()) {
                return std::string("stty -g at the prompt after ") + step.kind.name + " is " +
                       process::visible(now) + ", was " + process::visible(session.own());
            }
            if (step.bg_first) {
                shell.run("bg");
            }
            if (!shell.resume(job)) {
                return "fg did not resume the job: " + process::visible(terminal.shown_now().substr(mark));
            }
        }
    }
    // Anything typed and left over would be run before this line.
    mark = terminal.shown().size();
    std::string const after = shell.stty();
    std::string const shown = terminal.shown_now().substr(mark);
    if (stopped_unseen && shell.kind().keeps_the_mode_of_a_stop) {
        shell.run("stty " + session.own()); // its own mode from then on, not the program's fault
    } else if (after != session.own()) {
        return "stty -g is now " + process::visible(after) + ", was " + process::visible(session.own()) +
               "; shown: " + process::visible(shown);
    }
    if (!group_gone(job, within)) {
        return std::to_string(running_in_group(job)) + " processes of the job left";
    }
    return "";
}

struct ScheduleShell {
    ShellKind const& kind;
    char const* system_shell = nullptr; // /bin/sh, where it is not the system's own
    char const* name = kind.name;
};

void PrintTo(ScheduleShell const& shell, std::ostream* os)
{
    *os << shell.name;
}

class Schedule : public testing::TestWithParam<ScheduleShell> {};

// Each run checks: the prompt back within a second of the job stopping or
// ending, even with output held by Ctrl-S; the terminal as before the run
// (stty -g run as a command) after each stop and at the end, so nothing
// typed is left for the shell either; no process of the job left, a second
// after the end or after the terminal closed.
TEST_P(Schedule, EveryRunGivesTheShellItsTerminalBack)
{
    std::uint64_t const seed = setting("PARITE_SEED", std::random_device()());
    std::uint64_t const count = setting("PARITE_RUNS", 150);
    std::cout << "seed " << seed << " (PARITE_SEED=" << seed << " replays it), " << count << " runs\n";
    auto const deadline = Clock::now() + std::chrono::seconds(setting("PARITE_TIME_BUDGET", 480));
    if (GetParam().system_shell != nullptr &&
        std::system("unshare --mount --propagation private true 2>/dev/null") != 0) {
        GTEST_SKIP() << "no mount namespace of our own here (it needs root), so /bin/sh stays the system's";
    }
    if (GetParam().system_shell != nullptr && access(GetParam().system_shell, X_OK) != 0) {
        throw process::SetupError(std::string("test setup: ") + GetParam().system_shell +
                                  " is not installed");
    }
    Session session(GetParam().kind, GetParam().system_shell);
    std::uint64_t run = 0;
    for (; run < count && Clock::now() < deadline; ++run) {
        std::uint64_t const run_seed = seed + run;
        auto const steps = schedule(run_seed);
        if (std::string const fault = one_run(session, steps); !fault.empty()) {
            ADD_FAILURE() << "run " << run << " (PARITE_SEED=" << run_seed
                          << " PARITE_RUNS=1 replays it): " << describe(steps) << "\n  " << fault;
            return; // the shell may be held: the runs after it would tell nothing
        }
    }
    std::cout << run << " of " << count << " runs made within the time budget\n";
    // CI asks for as many as it has time for: a shortfall there is a fault.
    char const* const ci = std::getenv("CI");
    if (run < count && ci != nullptr && std::string_view(ci) == "true") {
        ADD_FAILURE() << "the time budget cut the runs short: " << run << " of " << count;
    }
}

INSTANTIATE_TEST_SUITE_P(Terminal, Schedule,
                         testing::Values(ScheduleShell{bash}, ScheduleShell{dash}, ScheduleShell{zsh},
                                         ScheduleShell{fish}, ScheduleShell{mksh}, ScheduleShell{ksh93},
                                         ScheduleShell{ash}, ScheduleShell{yash}, ScheduleShell{tcsh},
                                         // The /bin/sh that runs pause: dash, but for these.
                                         ScheduleShell{bash, "/usr/bin/bash", "bash_sh_is_bash"},
                                         ScheduleShell{bash, "/usr/bin/busybox", "bash_sh_is_ash"},
                                         ScheduleShell{bash, "/usr/bin/mksh", "bash_sh_is_mksh"}),
                         [](testing::TestParamInfo<ScheduleShell> const& info) { return info.param.name; });

} // namespace
