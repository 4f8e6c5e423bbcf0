// The real pause stand-in at a real (pseudo-)terminal, and away from one.
#include "case_name.hpp"
#include "process.hpp"
#include "terminal.hpp"
#include "test_main.hpp"
#include "verdict_cases.hpp"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

std::vector<Operand> const usage = {
    {"PARITE", "the program, e.g. build/dev/libexec/parite/parite", Kind::path},
    {"PAUSE", "the stand-in, e.g. build/dev/libexec/parite/pause", Kind::path},
};

namespace {

std::string const& parite()
{
    return operands().at(0);
}

std::string const& pause_program()
{
    return operands().at(1);
}

using namespace std::chrono_literals;
using namespace verdicts;

// The stand-in first on PATH, as the run target and an install give it; an
// empty `term` leaves TERM unset.
process::Environment environment(std::string const& term = "dumb")
{
    return stand_in_environment(pause_program(), term);
}

// What the pause shows while it waits and once it is done, on a terminal
// that is told to mark pastes or not.
std::string waiting_shown(bool marked)
{
    return pause_message + (marked ? "\x1b[?2004h" : "");
}

std::string ended_shown(bool marked)
{
    return waiting_shown(marked) + (marked ? "\x1b[?2004l" : "") + "\r\n";
}

// A key press as its bytes reach the terminal: in chunks, a pause between;
// `marked` when the pause is to tell that terminal to mark pastes.
struct Key {
    char const* name;
    std::vector<std::string> chunks;
    std::chrono::milliseconds gap = 0ms;
    char const* term = "dumb";
    bool marked = false;
};

void PrintTo(Key const& key, std::ostream* os)
{
    for (auto const& chunk : key.chunks) {
        *os << process::visible(chunk.substr(0, 40)) << (chunk.size() > 40 ? "..." : "") << " ";
    }
    *os << "gap " << key.gap.count() << " ms, TERM " << (*key.term != '\0' ? key.term : "unset");
}

// Takes the parite() at `terminal` to its pause, answering 7; false if the
// pause never turns echo off.
bool reach_the_pause(Terminal& terminal, bool marked = false)
{
    terminal.show_until(prompt);
    terminal.type("7\r");
    terminal.show_until(waiting_shown(marked));
    return terminal.wait_for_echo_off();
}

std::string whole_run(bool marked = false)
{
    return prompt + "7\r\n" + odd + "\r\n\r\n" + ended_shown(marked);
}

class KeyPress : public testing::TestWithParam<Key> {};

// The whole run as a user sees it: prompt, typed number, verdict, then the
// pause waits for one key, shows nothing of it, takes every byte of it and
// hands the terminal back.
TEST_P(KeyPress, EndsTheWaitUnseenAndLeavesTheTerminalAsItWas)
{
    Terminal terminal;
    termios const before = terminal.settings();
    pid_t const pid = terminal.start({parite()}, environment(GetParam().term));

    ASSERT_TRUE(reach_the_pause(terminal, GetParam().marked)) << process::visible(terminal.shown());
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(process::still_running(pid)) << "the pause must wait for a key";

    for (auto const& chunk : GetParam().chunks) {
        terminal.type(chunk);
        std::this_thread::sleep_for(GetParam().gap);
    }
    auto const ending = process::wait(pid, 10s); // past the 5 s a lost paste mark may hold it
    EXPECT_FALSE(ending.timed_out) << "one key must end the pause";
    EXPECT_EQ(ending.exit_status, 0);
    EXPECT_EQ(process::visible(terminal.shown()), process::visible(whole_run(GetParam().marked)));
    EXPECT_EQ(settings_text(terminal.settings()), settings_text(before));
    EXPECT_EQ(terminal.unread_input(), 0) << "bytes of the key left for the shell";
}

std::string const long_paste = [] {
    std::string text;
    for (int line = 0; line < 200; ++line) {
        text += "ligne " + std::to_string(line) + " d'un long texte colle\n";
    }
    return text;
}();

// clang-format off
INSTANTIATE_TEST_SUITE_P(Terminal, KeyPress, testing::Values(
    Key{"letter",          {"a"}},
    Key{"enter",           {"\r"}},
    Key{"arrow",           {"\x1b[A"}},
    Key{"function_f5",     {"\x1b[15~"}},
    Key{"accented",        {"\xc3\xa9"}},
    Key{"arrow_split",     {"\x1b", "[", "A"},         30ms},
    Key{"f5_split",        {"\x1b[1", "5~"},           40ms},
    Key{"accented_split",  {"\xc3", "\xa9"},           40ms},
    Key{"paste_short",     {"bonjour"}},
    Key{"paste_long",      {long_paste}},
    Key{"paste_command",   {"du texte\necho PWNED\n"}},
    Key{"paste_in_pieces", {"echo ", "PWNED", "\r"},   20ms},
    Key{"letter_term_unset", {"a"},                    0ms, ""},
    Key{"marked_letter",   {"a"},                      0ms, "xterm", true},
    Key{"marked_paste_slow", {"\x1b[200~echo ", "SECOND", "\r\x1b[201~"}, 400ms, "xterm", true},
    Key{"marked_paste_end_lost", {"\x1b[200~echo LOST\r"}, 0ms, "xterm", true},
    Key{"marked_paste_start_split", {"\x1b[20", "0~echo LEAK\r", "x\x1b[201~"}, 30ms, "xterm", true},
    Key{"escape_then_marked_paste", {"\x1b\x1b[200~echo ", "SECOND", "\r\x1b[201~"}, 400ms, "xterm", true},
    Key{"output_stopped",  {"\x13", "x", "\x11"}, 200ms, "xterm", true},
    Key{"marked_paste_with_ctrl_c", {"\x1b[200~echo A\x03" "ech", "o LEAK\r\x1b[201~"}, 400ms, "xterm", true}),
    case_name);
// clang-format on

struct Interruption {
    char const* name;
    std::string typed; // keys that raise the signal, or
    int sent;          // a signal sent straight to the pause
    int dies_by;
    char const* term = "dumb";
    bool marked = false; // pastes marked while it waits
};

void PrintTo(Interruption const& interruption, std::ostream* os)
{
    *os << interruption.name;
}

// Output stopped by Ctrl-S: one interrupt key still ends the wait, as it does
// anywhere on a terminal, and starts output again; also once a key press
// has ended the wait and its last writes are held. What the terminal then
// shows depends on what the interrupt flushed, but where the stand-in
// acts on the key itself.
TEST(Terminal, InterruptEndsAWaitWhoseOutputIsStopped)
{
    struct Case {
        char const* name;
        std::vector<std::string> typed; // a pause between
        bool output_checked;
    };
    Case const cases[] = {{"ctrl_c", {"\x13", "\x03"}, true},
                          {"key_then_ctrl_c", {"\x13", "x", "\x03"}, false}};
    for (Case const& each : cases) {
        SCOPED_TRACE(each.name);
        Terminal terminal;
        termios const before = terminal.settings();
        pid_t const pid = terminal.start({pause_program()}, environment("xterm"));
        ASSERT_TRUE(terminal.wait_for_echo_off()) << process::visible(terminal.shown());
        terminal.show_until(waiting_shown(true));
        for (auto const& keys : each.typed) {
            terminal.type(keys);
            std::this_thread::sleep_for(300ms);
        }
        auto const ending = process::wait(pid, 5s);
        EXPECT_FALSE(ending.timed_out) << "the interrupt key must end a pause held by stopped output";
        EXPECT_EQ(ending.signal, SIGINT);
        EXPECT_EQ(settings_text(terminal.settings()), settings_text(before));
        if (each.output_checked) {
            terminal.show_until(ended_shown(true), 1s);
            EXPECT_EQ(process::visible(terminal.shown_now()), process::visible(ended_shown(true)))
                << "output left held: the marks' end and the line end lost";
        }
    }
}

// Why a case whose pause dies by `signal` tests qemu-user rather than the
// pause, or nullptr: qemu prints a line of its own for the seven signals it
// treats as dumping core, and delivers the host's first real-time signal as
// one the target's C library keeps for itself.
char const* emulator_alters(int signal)
{
    if (process::emulator.empty()) {
        return nullptr;
    }
    for (int const dumps_core : {SIGQUIT, SIGILL, SIGTRAP, SIGABRT, SIGBUS, SIGFPE, SIGSEGV}) {
        if (signal == dumps_core) {
            return "qemu-user writes \"qemu: uncaught target signal\" to the terminal";
        }
    }
    if (signal == SIGRTMIN) {
        return "qemu-user delivers it as one the target's C library keeps for itself";
    }
    return nullptr;
}

class Interrupted : public testing::TestWithParam<Interruption> {};

// Whatever signal ends the wait, the terminal is as it was, the line is
// ended, and the pause ends by that same signal.
TEST_P(Interrupted, PauseLeavesTheTerminalAsItWasAndDiesByTheSignal)
{
    if (char const* why = emulator_alters(GetParam().dies_by)) {
        GTEST_SKIP() << "not run under " << process::emulator << ": " << why;
    }
    Terminal terminal;
    termios const before = terminal.settings();
    pid_t const pid = terminal.start({pause_program()}, environment(GetParam().term));
    ASSERT_TRUE(terminal.wait_for_echo_off()) << process::visible(terminal.shown());
    // Read first: a signal key flushes the output the test has not read yet.
    terminal.show_until(waiting_shown(GetParam().marked));

    if (GetParam().sent != 0) {
        kill(pid, GetParam().sent);
    } else {
        terminal.type(GetParam().typed);
    }
    auto const ending = process::wait(pid, 5s);
    EXPECT_EQ(ending.signal, GetParam().dies_by);
    EXPECT_EQ(settings_text(terminal.settings()), settings_text(before));
    EXPECT_EQ(process::visible(terminal.shown()), process::visible(ended_shown(GetParam().marked)));
    EXPECT_EQ(terminal.unread_input(), 0) << "what came with a signal key is dropped with it";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Terminal, Interrupted, testing::Values(
    Interruption{"ctrl_c",    "\x03", 0,         SIGINT},
    Interruption{"ctrl_bs",   "\x1c", 0,         SIGQUIT},
    Interruption{"ctrl_c_marked", "\x03", 0,     SIGINT,  "xterm", true},
    // In one piece: what comes after the signal key in a later one is the shell's.
    Interruption{"ctrl_c_then_typed", std::string(1, '\x03').append(100, 'p'), 0, SIGINT},
    // More than one read takes: the rest is still queued when the key acts.
    Interruption{"ctrl_c_then_typed_past_a_read", std::string(1, '\x03').append(3000, 'p'), 0, SIGINT},
    Interruption{"sighup",    "",     SIGHUP,    SIGHUP},
    Interruption{"sigint",    "",     SIGINT,    SIGINT},
    Interruption{"sigquit",   "",     SIGQUIT,   SIGQUIT},
    Interruption{"sigill",    "",     SIGILL,    SIGILL},
    Interruption{"sigtrap",   "",     SIGTRAP,   SIGTRAP},
    Interruption{"sigabrt",   "",     SIGABRT,   SIGABRT},
    Interruption{"sigbus",    "",     SIGBUS,    SIGBUS},
    Interruption{"sigfpe",    "",     SIGFPE,    SIGFPE},
    Interruption{"sigusr1",   "",     SIGUSR1,   SIGUSR1},
    Interruption{"sigsegv",   "",     SIGSEGV,   SIGSEGV},
    Interruption{"sigusr2",   "",     SIGUSR2,   SIGUSR2},
    Interruption{"sigpipe",   "",     SIGPIPE,   SIGPIPE},
    Interruption{"sigalrm",   "",     SIGALRM,   SIGALRM},
    Interruption{"sigterm",   "",     SIGTERM,   SIGTERM},
    Interruption{"sigstkflt", "",     SIGSTKFLT, SIGSTKFLT},
    Interruption{"sigxcpu",   "",     SIGXCPU,   SIGXCPU},
    Interruption{"sigxfsz",   "",     SIGXFSZ,   SIGXFSZ},
    Interruption{"sigvtalrm", "",     SIGVTALRM, SIGVTALRM},
    Interruption{"sigprof",   "",     SIGPROF,   SIGPROF},
    Interruption{"sigpoll",   "",     SIGPOLL,   SIGPOLL},
    Interruption{"sigpwr",    "",     SIGPWR,    SIGPWR},
    Interruption{"sigsys",    "",     SIGSYS,    SIGSYS},
    Interruption{"sigrtmin",  "",     SIGRTMIN,  SIGRTMIN},
    Interruption{"sigrtmax",  "",     SIGRTMAX,  SIGRTMAX}),
    case_name);
// clang-format on

class ProgramInterrupted : public testing::TestWithParam<Interruption> {};

// While the pause runs, the program ignores the interrupt and quit keys, as
// system() does, and the pause meets them as the caller gave them: it dies
// by the row's signal, the program ends with 0.
TEST_P(ProgramInterrupted, EndsWithZero)
{
    if (char const* why = emulator_alters(GetParam().dies_by)) {
        GTEST_SKIP() << "not run under " << process::emulator << ": " << why;
    }
    Terminal terminal;
    termios const before = terminal.settings();
    pid_t const pid = terminal.start({parite()}, environment());
    ASSERT_TRUE(reach_the_pause(terminal)) << process::visible(terminal.shown());

    terminal.type(GetParam().typed);
    auto const ending = process::wait(pid, 5s);
    EXPECT_EQ(ending.exit_status, 0) << "ended by signal " << ending.signal;
    EXPECT_EQ(settings_text(terminal.settings()), settings_text(before));
    EXPECT_EQ(process::visible(terminal.shown()), process::visible(whole_run())) << "the line left open";
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Terminal, ProgramInterrupted, testing::Values(
    Interruption{"ctrl_c",  "\x03", 0, SIGINT},
    Interruption{"ctrl_bs", "\x1c", 0, SIGQUIT}),
    case_name);
// clang-format on

// A host's own pause, first on PATH, that takes a while to end after
// Ctrl-C: it meets the key's signal once, as does the whole job.
TEST(Terminal, SlowHostPauseMeetsOneInterruptAKey)
{
    std::string const scratch =
        testing::TempDir() + "terminal_test_" + std::to_string(getpid()) + "_slow_pause";
    std::filesystem::create_directory(scratch);
    std::string const log = scratch + "/log";
    {
        std::ofstream pause(scratch + "/pause");
        // Short sleeps, so that the SIGINT is noted however it meets the
        // shell; a second one would end the last sleep early, and be noted.
        pause << "#!/bin/sh\ntrap 'echo SIGINT >>\"$LOG\"; interrupted=1' INT\necho waiting >>\"$LOG\"\n"
                 "until [ -n \"$interrupted\" ]; do sleep 0.05; done\nsleep 1\n";
    }
    std::filesystem::permissions(scratch + "/pause", std::filesystem::perms::owner_all);
    Terminal terminal;
    pid_t const pid =
        terminal.start({parite()}, {"PATH=" + scratch + ":/usr/bin:/bin", "LC_ALL=C", "LOG=" + log});
    terminal.show_until(prompt);
    terminal.type("7\r");
    auto noted = [&] {
        std::ifstream noted_file(log);
        return std::string{std::istreambuf_iterator<char>(noted_file), std::istreambuf_iterator<char>()};
    };
    auto const deadline = std::chrono::steady_clock::now() + 5s;
    while (noted() != "waiting\n" && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(5ms);
    }
    ASSERT_EQ(noted(), "waiting\n") << "test setup: the host's pause did not start";
    terminal.type("\x03");
    auto const ending = process::wait(pid, 5s);
    EXPECT_EQ(ending.exit_status, 0);
    EXPECT_EQ(noted(), "waiting\nSIGINT\n");
    std::filesystem::remove_all(scratch);
}

// A Ctrl-C that /bin/sh takes for itself before it becomes the pause (as
// dash may): the program saw it too, and the pause, once it runs, ends by
// it. Here a host's own pause that catches SIGINT, then execs the stand-in.
TEST(Terminal, InterruptBeforeThePauseRunsEndsIt)
{
    process::ScratchFolder const scratch;
    std::string const log = scratch.path() + "/log";
    std::string const go = scratch.path() + "/go";
    {
        std::ofstream pause(scratch.path() + "/pause");
        pause << "#!/bin/sh\ntrap 'echo SIGINT >>\"$LOG\"' INT\necho waiting >>\"$LOG\"\n"
                 "until [ -e \"$GO\" ]; do sleep 0.05; done\nexec \"$STAND_IN\"\n";
    }
    std::filesystem::permissions(scratch.path() + "/pause", std::filesystem::perms::owner_all);
    Terminal terminal;
    termios const before = terminal.settings();
    pid_t const pid =
        terminal.start({parite()}, {"PATH=" + scratch.path() + ":/usr/bin:/bin", "LC_ALL=C", "TERM=dumb",
                                    "LOG=" + log, "GO=" + go, "STAND_IN=" + pause_program()});
    terminal.show_until(prompt);
    terminal.type("7\r");
    auto noted = [&] {
        std::ifstream noted_file(log);
        return std::string{std::istreambuf_iterator<char>(noted_file), std::istreambuf_iterator<char>()};
    };
    auto const waiting = [&](char const* expected) {
        auto const deadline = std::chrono::steady_clock::now() + 5s;
        while (noted() != expected && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(5ms);
        }
        return noted() == expected;
    };
    ASSERT_TRUE(waiting("waiting\n")) << "test setup: the host's pause did not start";
    terminal.type("\x03");
    ASSERT_TRUE(waiting("waiting\nSIGINT\n")) << "test setup: the host's pause did not take the Ctrl-C";
    std::ofstream(go).close(); // the host's pause goes on
    auto const ending = process::wait(pid, 5s);
    EXPECT_FALSE(ending.timed_out) << "the Ctrl-C was lost";
    EXPECT_EQ(ending.exit_status, 0);
    EXPECT_EQ(settings_text(terminal.settings()), settings_text(before));
}

// A terminal that will not take key mode: the wait then ends at the next
// line, as a plain read's would, and nothing of the terminal has changed.
TEST(Terminal, KeyModeRefusedALineEndsTheWait)
{
    if (*REFUSE_KEY_MODE == '\0') {
        GTEST_SKIP() << "the pause is linked statically or emulated: nothing can be preloaded into it";
    }
    Terminal terminal;
    termios const before = terminal.settings();
    pid_t const pid =
        terminal.start({pause_program()}, stand_in_environment(pause_program(), "dumb",
                                                               {"LD_PRELOAD=" REFUSE_KEY_MODE,
                                                                // A sanitized pause wants its runtime first.
                                                                "ASAN_OPTIONS=verify_asan_link_order=0"}));
    terminal.show_until(pause_message);
    terminal.type("q\r");
    auto const ending = process::wait(pid, 5s);
    EXPECT_FALSE(ending.timed_out) << "a line did not end the wait";
    EXPECT_EQ(ending.exit_status, 0);
    EXPECT_EQ(process::visible(terminal.shown()), process::visible(pause_message + "q\r\n\r\n"));
    EXPECT_EQ(settings_text(terminal.settings()), settings_text(before));
}

// A start mark that stops coming (Alt-[ sends Escape and "[") is a key: it
// ends the wait after the settle time, and a signal key after it acts.
TEST(Terminal, StartMarkThatStopsComingIsAKey)
{
    struct Case {
        char const* name;
        std::vector<std::string> chunks;
        int dies_by;
    };
    Case const cases[] = {{"alt_bracket", {"\x1b["}, 0},
                          {"alt_bracket_then_ctrl_c", {"\x1b[", "\x03"}, SIGINT}};
    for (Case const& each : cases) {
        SCOPED_TRACE(each.name);
        Terminal terminal;
        termios const before = terminal.settings();
        pid_t const pid = terminal.start({pause_program()}, environment("xterm"));
        ASSERT_TRUE(terminal.wait_for_echo_off()) << process::visible(terminal.shown());
        terminal.show_until(waiting_shown(true));
        for (auto const& chunk : each.chunks) {
            terminal.type(chunk);
            std::this_thread::sleep_for(20ms);
        }
        auto const ending = process::wait(pid, 3s); // well short of a paste's 5 s
        EXPECT_FALSE(ending.timed_out) << "held as if a paste had begun";
        EXPECT_EQ(ending.signal, each.dies_by);
        EXPECT_EQ(settings_text(terminal.settings()), settings_text(before));
        EXPECT_EQ(terminal.unread_input(), 0);
    }
}

// As the only one of an orphaned group (a session leader, as under xterm
// -e), SIGTSTP cannot stop the pause: the kernel discards the stop, and the
// wait goes on in key mode.
TEST(Terminal, PauseThatCannotStopWaitsOnInKeyMode)
{
    Terminal terminal;
    termios const before = terminal.settings();
    pid_t const pid = terminal.start({pause_program()}, environment());
    ASSERT_TRUE(terminal.wait_for_echo_off()) << process::visible(terminal.shown());
    termios const key_mode = terminal.settings();
    EXPECT_EQ(key_mode.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0U) << settings_text(key_mode);

    kill(pid, SIGTSTP);
    // Asleep again once the signal is handled; the mode may come back a moment after.
    ASSERT_TRUE(asleep(pid, 5s)) << "the pause never waited again";
    terminal.wait_for_settings(key_mode, 5s);
    EXPECT_TRUE(process::still_running(pid));
    EXPECT_EQ(settings_text(terminal.settings()), settings_text(key_mode)) << "the wait went on in line mode";
    terminal.type("a");
    EXPECT_EQ(process::wait(pid, 5s).exit_status, 0);
    EXPECT_EQ(settings_text(terminal.settings()), settings_text(before));
}

// Output held by Ctrl-S on a terminal left non-blocking: nothing written is
// lost, and the wait goes on once Ctrl-Q lets it out; for the whole dialogue
// (its verdict, the message and the marks held too) and for the pause alone.
struct HeldRun {
    char const* name;
    bool dialogue; // the program, else the pause alone
};

void PrintTo(HeldRun const& run, std::ostream* os)
{
    *os << run.name;
}

class HeldByCtrlS : public testing::TestWithParam<HeldRun> {};

TEST_P(HeldByCtrlS, OutputIsNotLost)
{
    bool const dialogue = GetParam().dialogue;
    Terminal terminal;
    termios const before = terminal.settings();
    int const flags = terminal.file_status_flags() | O_NONBLOCK;
    terminal.set_file_status_flags(flags);
    terminal.type("\x13");
    pid_t const pid = terminal.start({dialogue ? parite() : pause_program()}, environment("xterm"));
    std::this_thread::sleep_for(300ms);
    terminal.type("\x11");
    if (dialogue) {
        terminal.show_until(prompt);
        terminal.type("7\r\x13"); // the verdict, the message and the marks held
        std::this_thread::sleep_for(300ms);
        terminal.type("\x11");
    }
    ASSERT_TRUE(terminal.wait_for_echo_off()) << process::visible(terminal.shown());
    terminal.show_until(waiting_shown(true));
    terminal.type("a");
    EXPECT_EQ(process::wait(pid, 5s).exit_status, 0);
    EXPECT_EQ(process::visible(terminal.shown()),
              process::visible(dialogue ? whole_run(true) : ended_shown(true)));
    EXPECT_EQ(settings_text(terminal.settings()), settings_text(before));
    EXPECT_EQ(terminal.file_status_flags(), flags);
}

INSTANTIATE_TEST_SUITE_P(Terminal, HeldByCtrlS,
                         testing::Values(HeldRun{"dialogue", true}, HeldRun{"pause_alone", false}),
                         case_name);

// With its output elsewhere and the terminal's held by Ctrl-S, the pause
// asking for paste marks, or taking them back as SIGTERM ends it, is in a
// write that cannot end: SIGTERM still ends it at once.
struct HeldOutput {
    char const* name;
    bool held_once_waiting; // Ctrl-S typed once key mode is in place, else before the start
};

void PrintTo(HeldOutput const& held, std::ostream* os)
{
    *os << held.name;
}

class Held : public testing::TestWithParam<HeldOutput> {};

TEST_P(Held, SigtermEndsAPauseWhoseMarksAreHeld)
{
    Terminal terminal;
    termios const before = terminal.settings();
    if (!GetParam().held_once_waiting) {
        terminal.type("\x13");
    }
    pid_t const pid =
        terminal.start({"/bin/sh", "-c", "exec \"$0\" >/dev/null", pause_program()}, environment("xterm"));
    if (GetParam().held_once_waiting) {
        ASSERT_TRUE(terminal.wait_for_echo_off()) << process::visible(terminal.shown());
        terminal.type("\x13");
    }
    std::this_thread::sleep_for(300ms);
    kill(pid, SIGTERM);
    auto const ending = process::wait(pid, 3s);
    terminal.type("\x11");
    EXPECT_EQ(ending.signal, SIGTERM) << (ending.timed_out ? "still there after SIGTERM" : "");
    EXPECT_EQ(settings_text(terminal.settings()), settings_text(before));
}

INSTANTIATE_TEST_SUITE_P(Terminal, Held,
                         testing::Values(HeldOutput{"before_it_starts", false},
                                         HeldOutput{"once_it_waits", true}),
                         case_name);

// A number typed slowly on a terminal without line editing, left as an
// earlier program may leave it: the program waits for the whole number.
struct SlowNumber {
    char const* name;
    cc_t min;
    cc_t time;
    bool non_blocking;
    std::vector<std::string> typed; // a pause between
    std::string echoed;
    std::string verdict;
};

void PrintTo(SlowNumber const& number, std::ostream* os)
{
    *os << number.name;
}

class TypedSlowly : public testing::TestWithParam<SlowNumber> {};

TEST_P(TypedSlowly, ReadsTheWholeNumber)
{
    Terminal terminal;
    termios before = terminal.settings();
    before.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    before.c_cc[VMIN] = GetParam().min;
    before.c_cc[VTIME] = GetParam().time;
    terminal.set_settings(before);
    int const flags = terminal.file_status_flags() | (GetParam().non_blocking ? O_NONBLOCK : 0);
    terminal.set_file_status_flags(flags);
    pid_t const pid = terminal.start({parite()}, environment());
    terminal.show_until(prompt);

    std::string typed;
    for (auto const& chunk : GetParam().typed) {
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(process::visible(terminal.shown()), process::visible(prompt + typed))
            << "a verdict too soon";
        terminal.type(chunk);
        typed += chunk;
    }
    ASSERT_TRUE(terminal.wait_for_echo_off()) << process::visible(terminal.shown());
    terminal.show_until(waiting_shown(false));
    terminal.type("a");
    EXPECT_EQ(process::wait(pid, 5s).exit_status, 0);
    EXPECT_EQ(
        process::visible(terminal.shown()),
        process::visible(prompt + GetParam().echoed + GetParam().verdict + "\r\n\r\n" + ended_shown(false)));
    EXPECT_EQ(settings_text(terminal.settings()), settings_text(before));
    EXPECT_EQ(terminal.file_status_flags(), flags);
    EXPECT_EQ(terminal.unread_input(), 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Terminal, TypedSlowly, testing::Values(
    SlowNumber{"non_blocking",               1, 0, true,  {"1", "0\r"}, "10\r\n", even},
    SlowNumber{"min_0_time_0",               0, 0, false, {"1", "0\r"}, "10\r\n", even},
    SlowNumber{"min_0_time_0_non_blocking",  0, 0, true,  {"1", "0\r"}, "10\r\n", even},
    SlowNumber{"min_0_time_1",               0, 1, false, {"1", "7\r"}, "17\r\n", odd}),
    case_name);
// clang-format on

// Ctrl-D at the prompt, with line editing on, is the end of input: the read
// fails and the program goes on, to the verdict and the pause.
TEST(Terminal, EndOfInputKeyEndsTheRead)
{
    Terminal terminal;
    termios const before = terminal.settings();
    pid_t const pid = terminal.start({parite()}, environment());
    terminal.show_until(prompt);
    terminal.type("\x04");
    ASSERT_TRUE(terminal.wait_for_echo_off()) << process::visible(terminal.shown());
    terminal.show_until(waiting_shown(false));
    terminal.type("a");
    EXPECT_EQ(process::wait(pid, 5s).exit_status, 0);
    EXPECT_EQ(process::visible(terminal.shown()),
              process::visible(prompt + even + "\r\n\r\n" + ended_shown(false)));
    EXPECT_EQ(settings_text(terminal.settings()), settings_text(before));
}

// A terminal without line editing that hangs up while the program waits for
// the number: its reads of 0 are then the end, not "nothing yet".
TEST(Terminal, ProgramEndsWhenTheTerminalHangsUp)
{
    Terminal terminal;
    termios settings = terminal.settings();
    settings.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    settings.c_cc[VMIN] = 0;
    settings.c_cc[VTIME] = 0;
    terminal.set_settings(settings);
    pid_t const pid = terminal.start({"/bin/sh", "-c", "trap '' HUP; exec \"$0\"", parite()}, environment());
    terminal.show_until(prompt);
    std::this_thread::sleep_for(100ms);
    terminal.hang_up();
    auto const ending = process::wait(pid, 5s);
    EXPECT_FALSE(ending.timed_out) << "still waiting for a number from a terminal gone";
    EXPECT_EQ(ending.exit_status, 0);
}

// A terminal as an earlier program or stty left it: non-blocking, without
// line editing and with reads that wait for several bytes, without signal
// keys, or with one of them undefined. The pause still waits for one key,
// which the mode left does not take for a signal key, and the flags and mode
// are left as they were.
struct LeftTerminal {
    char const* name;
    bool non_blocking;
    tcflag_t lflag_off = 0;
    cc_t min = 1;
    int undefined = -1; // a signal key's index, set to undef
    std::string key = "a";
};

void PrintTo(LeftTerminal const& left, std::ostream* os)
{
    *os << left.name;
}

class LeftBefore : public testing::TestWithParam<LeftTerminal> {};

TEST_P(LeftBefore, PauseWaitsForOneKey)
{
    Terminal terminal;
    termios before = terminal.settings();
    before.c_lflag &= ~GetParam().lflag_off;
    before.c_cc[VMIN] = GetParam().min;
    before.c_cc[VTIME] = 0;
    if (GetParam().undefined >= 0) {
        before.c_cc[GetParam().undefined] = _POSIX_VDISABLE;
    }
    terminal.set_settings(before);
    int const flags = terminal.file_status_flags() | (GetParam().non_blocking ? O_NONBLOCK : 0);
    terminal.set_file_status_flags(flags);
    pid_t const pid = terminal.start({pause_program()}, environment());
    ASSERT_TRUE(terminal.wait_for_echo_off()) << process::visible(terminal.shown());
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(process::still_running(pid)) << "the pause must wait for a key";

    terminal.type(GetParam().key);
    auto const ending = process::wait(pid, 5s);
    EXPECT_FALSE(ending.timed_out) << "one key must end the pause";
    EXPECT_EQ(ending.exit_status, 0);
    EXPECT_EQ(settings_text(terminal.settings()), settings_text(before));
    EXPECT_EQ(terminal.file_status_flags(), flags);
    EXPECT_EQ(terminal.unread_input(), 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Terminal, LeftBefore, testing::Values(
    LeftTerminal{"non_blocking",       true},
    LeftTerminal{"min_5",              false, ICANON, 5},
    LeftTerminal{"no_signal_keys",     false, ISIG,   1, -1,    "\x03"},
    LeftTerminal{"quit_key_undefined", false, 0,      1, VQUIT, std::string(1, '\0')}),
    case_name);
// clang-format on

// How a caller may start the program at the terminal.
struct Caller {
    char const* name;
    char const* line;          // run by sh -c: $0 is the program, $1 a scratch file
    bool non_blocking;         // the terminal left non-blocking beforehand
    std::string at_wait;       // typed at the wait
    bool output_shown;         // the program's output reaches the terminal
    bool at_wait_ends = false; // at_wait ends the wait; else it must not
    bool pause_status = false; // the stand-in's own exit status is checked
    bool marked = false;       // TERM names a terminal that marks pastes
};

void PrintTo(Caller const& caller, std::ostream* os)
{
    *os << caller.line;
}

class StartedBy : public testing::TestWithParam<Caller> {};

// However it is started, the program waits for the number and the pause for
// one key, and the terminal is left as it was, its flags included.
TEST_P(StartedBy, WaitsForTheNumberThenOneKey)
{
    int const quit_key_ends_it = GetParam().at_wait_ends && GetParam().at_wait == "\x1c" ? SIGQUIT : 0;
    if (char const* why = emulator_alters(quit_key_ends_it)) {
        GTEST_SKIP() << "not run under " << process::emulator << ": " << why;
    }
    Terminal terminal;
    termios const before = terminal.settings();
    int const flags = terminal.file_status_flags() | (GetParam().non_blocking ? O_NONBLOCK : 0);
    terminal.set_file_status_flags(flags);
    process::ScratchFolder const scratch; // removed however the test ends
    // The program ignores the pause's status: a pause of the scratch folder
    // runs the stand-in and notes it.
    std::string const status_file = scratch.file("status");
    auto run_environment = environment(GetParam().marked ? "xterm" : "dumb");
    if (GetParam().pause_status) {
        std::ofstream wrapper(scratch.file("pause"));
        // A soft file size limit the row may set is lifted for the note.
        wrapper << "#!/bin/sh\n\"$STAND_IN\"\nstatus=$?\nulimit -S -f unlimited\necho $status >\"$STATUS\"\n";
        wrapper.close();
        std::filesystem::permissions(scratch.file("pause"), std::filesystem::perms::owner_all);
        run_environment.front() = "PATH=" + scratch.path() + ":/usr/bin:/bin";
        run_environment.push_back("STAND_IN=" + pause_program());
        run_environment.push_back("STATUS=" + status_file);
    }
    pid_t const pid =
        terminal.start({"/bin/sh", "-c", GetParam().line, parite(), scratch.file("file")}, run_environment);

    std::string const asked = GetParam().output_shown ? prompt : "";
    terminal.show_until(asked);
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(process::visible(terminal.shown()), process::visible(asked)) << "no verdict before the number";
    terminal.type("7\r");
    ASSERT_TRUE(terminal.wait_for_echo_off()) << process::visible(terminal.shown());
    // Read before any signal key, which may flush what is not.
    terminal.show_until(GetParam().output_shown
                            ? prompt + "7\r\n" + odd + "\r\n\r\n" + waiting_shown(GetParam().marked)
                            : "7\r\n");
    terminal.type(GetParam().at_wait);
    if (!GetParam().at_wait_ends) {
        std::this_thread::sleep_for(200ms);
        EXPECT_TRUE(process::still_running(pid)) << "the pause must wait for a key";
        terminal.type("a");
    }
    auto const ending = process::wait(pid, 5s);
    if (GetParam().pause_status) {
        std::ifstream status(status_file);
        std::string const noted{std::istreambuf_iterator<char>(status), std::istreambuf_iterator<char>()};
        EXPECT_EQ(noted, "0\n") << "the stand-in's own status";
    }
    EXPECT_EQ(ending.exit_status, 0);
    EXPECT_EQ(process::visible(terminal.shown()),
              process::visible(GetParam().output_shown ? whole_run(GetParam().marked) : "7\r\n"));
    EXPECT_EQ(settings_text(terminal.settings()), settings_text(before));
    EXPECT_EQ(terminal.file_status_flags(), flags);
    EXPECT_EQ(terminal.unread_input(), 0);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Terminal, StartedBy, testing::Values(
    Caller{"non_blocking_terminal",   "exec \"$0\"",                      true,  "",         true},
    Caller{"no_controlling_terminal", "exec setsid -w \"$0\"",            false, "",         true},
    Caller{"no_controlling_terminal_ctrl_c",  "exec setsid -w \"$0\"",    false, "\x03",     true, true},
    Caller{"no_controlling_terminal_ctrl_bs", "exec setsid -w \"$0\"",    false, "\x1c",     true, true},
    Caller{"no_controlling_terminal_ctrl_z",  "exec setsid -w \"$0\"",    false, "\x1a",     true},
    Caller{"pipe_without_reader",     "\"$0\" | true",                    false, "",         false, false, true},
    Caller{"file_at_size_limit",      "ulimit -S -f 0; exec \"$0\" >\"$1\"", false, "",       false, false, true},
    Caller{"int_and_quit_ignored",    "trap '' INT QUIT; exec \"$0\"",    false, "\x03\x1c", true},
    Caller{"int_and_quit_ignored_marked", "trap '' INT QUIT; exec \"$0\"", false, "\x03\x1c", true, false, false, true}),
    case_name);
// clang-format on

// Started in the background, the pause says nothing and leaves the
// terminal alone until it has the foreground, so SIGTERM ends it at once.
TEST(Terminal, PauseInTheBackgroundWaitsSilentAndEndsOnSigterm)
{
    Terminal terminal;
    termios const before = terminal.settings();
    pid_t const pid = terminal.start({pause_program()}, environment(), Terminal::Place::background);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(settings_text(terminal.settings()), settings_text(before))
        << "the background changed the terminal's mode";

    kill(pid, SIGTERM);
    auto const ending = process::wait(pid, 5s);
    EXPECT_EQ(ending.signal, SIGTERM) << (ending.timed_out ? "still there after SIGTERM" : "");
    EXPECT_EQ(process::visible(terminal.shown()), process::visible("")) << "said from the background";
    EXPECT_EQ(settings_text(terminal.settings()), settings_text(before));
}

// An interactive shell at the terminal, as the tests start it; the stand-in
// in $PAUSE.
Shell start_shell(Terminal& terminal, ShellKind const& kind = bash)
{
    return Shell(terminal, kind, parite(),
                 stand_in_environment(pause_program(), "dumb", {"PAUSE=" + pause_program()}));
}

// How the job is stopped in a shell with job control, what is done while it
// is stopped, and the key that ends the wait after fg.
struct JobStop {
    char const* name;
    ShellKind const& shell;
    int sent = 0;                  // sent to the job's group; else Ctrl-Z typed
    char const* meanwhile = "";    // a command run while the job is stopped
    bool mode_back_at_once = true; // no stop we can see leaves dash key mode
    int stops = 1;                 // each one followed by fg
    char const* key = "q";         // ends the wait
    bool pause_alone = false;      // the stand-in started from the shell, not the program
    bool pause_killed = false;     // in the background, the pause killed alone, not the job ended
};

void PrintTo(JobStop const& stop, std::ostream* os)
{
    *os << stop.name;
}

class JobControl : public testing::TestWithParam<JobStop> {};

// The job stopped during the pause and then fg, as many times as the row
// says: while it is stopped and after it ends the terminal is as the shell
// keeps it (with what was changed meanwhile), and after fg one key, unseen,
// still ends the wait.
TEST_P(JobControl, PauseStopsAndContinues)
{
    Terminal terminal;
    Shell shell = start_shell(terminal, GetParam().shell);
    std::string own = shell.stty();
    std::string at_prompt = shell.settings_at_prompt();

    if (GetParam().pause_alone) {
        terminal.type("\"$PAUSE\"\r");
        ASSERT_TRUE(terminal.wait_for_echo_off()) << process::visible(terminal.shown());
    } else {
        terminal.type(Shell::start_parite + "\r");
        ASSERT_TRUE(reach_the_pause(terminal)) << process::visible(terminal.shown());
    }
    pid_t const job = terminal.foreground_group();
    for (int stop = 1; stop <= GetParam().stops; ++stop) {
        SCOPED_TRACE("stop " + std::to_string(stop));
        std::size_t const stopped_at = terminal.shown().size();
        if (GetParam().sent != 0) {
            kill(-job, GetParam().sent);
        } else {
            terminal.type("\x1a");
        }
        ASSERT_TRUE(shell.prompt_after(stopped_at)) << process::visible(terminal.shown());
        if (GetParam().mode_back_at_once) {
            EXPECT_EQ(shell.settings_at_prompt(), at_prompt) << "the terminal while the job is stopped";
            EXPECT_EQ(shell.stty(), own) << "settings while the job is stopped";
        }
        if (*GetParam().meanwhile != '\0') {
            shell.run(GetParam().meanwhile);
            // What stty sets is the shell's own from then on; after SIGSTOP,
            // a shell may run bg in the key mode it found.
            if (std::string(GetParam().meanwhile).find("stty") != std::string::npos) {
                own = shell.stty();
                at_prompt = shell.settings_at_prompt();
            }
        }
        // Continued in the background (bg), the pause leaves what is typed to
        // the shell: reading it would stop the job again (SIGTTIN).
        if (std::string(GetParam().meanwhile).find("bg") != std::string::npos) {
            EXPECT_EQ(stopped_in_group(job), 0) << "the job stopped again in the background";
            // The shell hears of the continue only once the job runs, and
            // that news may cut into its prompt: busybox ash, whose handlers
            // do not restart calls, then loses the prompt and fails the next
            // builtin it runs, which must not be fg.
            ASSERT_TRUE(asleep(job, 5s)) << "the job never ran in the background";
            shell.run("true");
        }
        ASSERT_TRUE(shell.resume(job)) << process::visible(terminal.shown());
        ASSERT_TRUE(terminal.wait_for_echo_off()) << process::visible(terminal.shown());
        // The shell wrote after the message: a stop the pause saw has it said
        // again, on a line of its own, which the key ends.
        if (GetParam().sent != SIGSTOP) {
            std::string screen = screen_text(terminal.shown());
            screen.erase(screen.find_last_not_of(' ') + 1);
            EXPECT_EQ(process::visible(screen.substr(screen.rfind('\n') + 1)),
                      process::visible(pause_message));
        }
    }
    std::size_t const mark = terminal.shown().size();
    terminal.type(GetParam().key);
    ASSERT_TRUE(shell.prompt_after(mark)) << process::visible(terminal.shown());
    // The line ended, and the prompt, past which fish draws spaces.
    std::string screen = screen_text(terminal.shown().substr(mark));
    screen.erase(screen.find_last_not_of(' ') + 1);
    EXPECT_EQ(process::visible(screen), process::visible(std::string(1, '\n') + "PROMPT$"));

    EXPECT_EQ(shell.status(), "0") << "ended by a key";
    EXPECT_EQ(shell.settings_at_prompt(), at_prompt) << "the terminal after the wait";
    EXPECT_EQ(shell.stty(), own) << "settings after the wait";
}

// With dash, which has no line editing, the shell takes the terminal back the
// moment the job stops: the pause must have put it back before. SIGSTOP
// cannot be caught: under dash and ash the terminal keeps key mode until
// fg, and fish hands it back at fg as the job's own mode.
// clang-format off
INSTANTIATE_TEST_SUITE_P(Terminal, JobControl, testing::Values(
    JobStop{"bash",                bash},
    JobStop{"dash",                dash},
    JobStop{"bash_sigtstp",        bash,  SIGTSTP},
    JobStop{"dash_sigtstp",        dash,  SIGTSTP},
    JobStop{"fish_sigtstp",        fish,  SIGTSTP},
    JobStop{"ash_sigtstp",         ash,   SIGTSTP},
    JobStop{"yash_sigtstp_bg",     yash,  SIGTSTP, "bg"},
    JobStop{"ksh93_sigtstp_bg",    ksh93, SIGTSTP, "bg"},
    JobStop{"bash_sigtstp_twice",  bash,  SIGTSTP, "", true, 2},
    JobStop{"dash_sigtstp_twice",  dash,  SIGTSTP, "", true, 2},
    JobStop{"bash_sigstop",        bash,  SIGSTOP},
    JobStop{"dash_sigstop",        dash,  SIGSTOP, "", false},
    JobStop{"fish_sigstop_bg",     fish,  SIGSTOP, "bg", false},
    JobStop{"ash_sigstop_bg",      ash,   SIGSTOP, "bg", false},
    JobStop{"bash_stty_meanwhile", bash,  0, "stty -ixon intr ^K"},
    JobStop{"dash_stty_meanwhile", dash,  0, "stty -ixon intr ^K"},
    // The flags alone changed: the mode read at fg is still the shell's.
    JobStop{"dash_stty_ixon_meanwhile", dash, 0, "stty -ixon"},
    // The stand-in alone: nothing but its own stop gives the mode back.
    JobStop{"dash_sigtstp_pause_alone", dash, SIGTSTP, "", true, 1, "q", true},
    // bash's fg of a job running in the background sends no SIGCONT; the
    // mode read then is the one stty set meanwhile, so ^C is a key.
    JobStop{"bash_bg_meanwhile",   bash,  0, "bg"},
    JobStop{"bash_stty_bg_meanwhile", bash, 0, "stty intr ^K; bg", true, 1, "\x03", true},
    JobStop{"bash_sigtstp_bg_meanwhile", bash, SIGTSTP, "bg"},
    JobStop{"bash_sigstop_bg_meanwhile", bash, SIGSTOP, "bg"},
    JobStop{"dash_bg_meanwhile",   dash,  0, "bg"}),
    case_name);
// clang-format on

// A caller that ignores SIGTSTP (trap '' TSTP in the shell) or blocks it
// keeps Ctrl-Z from stopping the job: the key does nothing, and a key after
// it ends the wait, with no stop in between.
struct Suspender {
    char const* name;
    ShellKind const& shell;
    char const* setup;
    std::string start = Shell::start_parite;
};

void PrintTo(Suspender const& suspender, std::ostream* os)
{
    *os << suspender.name;
}

class SuspendKeyDoesNothing : public testing::TestWithParam<Suspender> {};

// Whether /bin/sh hands on SIGTSTP blocked to what it execs, as dash, bash
// and busybox ash do; mksh unblocks it.
bool system_shell_keeps_sigtstp_blocked()
{
    FILE* const status = popen("env --block-signal=TSTP /bin/sh -c 'exec cat /proc/self/status'", "r");
    if (status == nullptr) {
        throw process::SetupError("test setup: popen");
    }
    unsigned long long blocked = 0;
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
        std::sscanf(line, "SigBlk: %llx", &blocked);
    }
    pclose(status);
    return (blocked & (1ULL << (SIGTSTP - 1))) != 0;
}

TEST_P(SuspendKeyDoesNothing, WhereTheCallerKeepsSigtstpFromUs)
{
    if (std::string_view(GetParam().name) == "blocked" && !system_shell_keeps_sigtstp_blocked()) {
        GTEST_SKIP() << "this /bin/sh unblocks SIGTSTP for the pause, so Ctrl-Z stops the job";
    }
    Terminal terminal;
    Shell shell = start_shell(terminal, GetParam().shell);
    if (*GetParam().setup != '\0') {
        shell.run(GetParam().setup);
    }
    std::string const own = shell.stty();

    terminal.type(GetParam().start + "\r");
    ASSERT_TRUE(reach_the_pause(terminal)) << process::visible(terminal.shown());
    std::vector<pid_t> const pause = named_in_group(terminal.foreground_group(), "pause");
    ASSERT_EQ(pause.size(), 1U);
    long const reads = reads_made(pause.front());
    std::size_t const mark = terminal.shown().size();
    terminal.type("\x1a");
    // Taken alone: what comes with a signal key is dropped with it.
    ASSERT_TRUE(read_since(pause.front(), reads, 5s)) << "the pause does not read the key";
    terminal.type("q");
    ASSERT_TRUE(shell.prompt_after(mark)) << process::visible(terminal.shown());
    EXPECT_EQ(process::visible(terminal.shown().substr(mark)),
              process::visible("\r\n" + std::string(Shell::ready)));
    EXPECT_EQ(shell.status(), "0");
    EXPECT_EQ(shell.stty(), own);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Terminal, SuspendKeyDoesNothing, testing::Values(
    Suspender{"bash_ignored", bash, "trap '' TSTP"},
    Suspender{"dash_ignored", dash, "trap '' TSTP"},
    Suspender{"blocked",      bash, "", "env --block-signal=TSTP \"$PARITE\""}),
    case_name);
// clang-format on

// The job's end that no shell announces to the pause: the terminal closed
// while the job runs in the background (most shells send it no hang-up),
// or the program ended alone, as a task manager ends it. Nothing of the job
// is left, and a shell still there has its terminal as it was. Not with
// SIGKILL under busybox ash, which can read the mode at its prompt before
// the pause, woken by the same death, has given it back.
struct LostJob {
    char const* name;
    ShellKind const& shell;
    int program_ended_by = 0; // else the terminal closed, after Ctrl-Z and bg
    char const* setup = "";   // run in the shell first
};

void PrintTo(LostJob const& lost, std::ostream* os)
{
    *os << lost.name;
}

class Lost : public testing::TestWithParam<LostJob> {};

TEST_P(Lost, NothingOfTheJobIsLeft)
{
    Terminal terminal;
    Shell shell = start_shell(terminal, GetParam().shell);
    if (*GetParam().setup != '\0') {
        shell.run(GetParam().setup);
    }
    std::string const own = shell.stty();
    std::string const at_prompt = shell.settings_at_prompt();
    terminal.type(Shell::start_parite + "\r");
    ASSERT_TRUE(reach_the_pause(terminal)) << process::visible(terminal.shown());
    pid_t const job = terminal.foreground_group();

    if (GetParam().program_ended_by == 0) {
        std::size_t const mark = terminal.shown().size();
        terminal.type("\x1a");
        ASSERT_TRUE(shell.prompt_after(mark)) << process::visible(terminal.shown());
        shell.run("bg");
        terminal.hang_up();
        EXPECT_TRUE(group_gone(job, 1s)) << "the job still runs, its terminal gone";
        return;
    }
    std::size_t const mark = terminal.shown().size();
    kill(job, GetParam().program_ended_by); // the job's leader is the program
    // At once: the pause hears of the program's end, whatever its signals.
    ASSERT_TRUE(shell.prompt_after(mark, 1500ms)) << process::visible(terminal.shown());
    EXPECT_TRUE(group_gone(job, 1s)) << "the pause left running";
    EXPECT_EQ(shell.stty(), own) << "the settings of the commands run next";
    EXPECT_EQ(shell.settings_at_prompt(), at_prompt);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Terminal, Lost, testing::Values(
    LostJob{"dash_closed_in_background", dash},
    LostJob{"ash_closed_in_background",  ash},
    LostJob{"tcsh_closed_in_background", tcsh},
    LostJob{"bash_program_killed",       bash, SIGKILL},
    LostJob{"dash_program_killed",       dash, SIGKILL},
    LostJob{"dash_program_terminated",   dash, SIGTERM},
    LostJob{"ash_program_terminated",    ash,  SIGTERM},
    // No hang-up can tell the pause: the caller ignores it.
    LostJob{"bash_program_killed_hangup_ignored",     bash, SIGKILL, "trap '' HUP"},
    LostJob{"dash_program_terminated_hangup_ignored", dash, SIGTERM, "trap '' HUP"}),
    case_name);
// clang-format on

// One process of the job stopped, continued or ended alone, from outside.
// A stop of either stops the job, with the terminal as the shell keeps it,
// and after fg a key ends the wait; the pause ended alone leaves the program
// to end with 0 and the terminal as it was.
struct Alone {
    char const* name;
    ShellKind const& shell;
    bool to_the_pause; // else to the program
    int signal;
    bool stops = false;        // else the job ends
    bool after_ctrl_z = false; // sent once Ctrl-Z has stopped the job
    char const* ignored = "";  // the caller ignores this signal: nothing happens
    char const* status = "0";  // the job's, as the shell says it
};

void PrintTo(Alone const& alone, std::ostream* os)
{
    *os << alone.name;
}

class SignalledAlone : public testing::TestWithParam<Alone> {};

TEST_P(SignalledAlone, TheJobFollows)
{
    Terminal terminal;
    Shell shell = start_shell(terminal, GetParam().shell);
    if (*GetParam().ignored != '\0') {
        shell.run(std::string("trap '' ") + GetParam().ignored);
    }
    std::string const own = shell.stty();
    std::string const at_prompt = shell.settings_at_prompt();
    terminal.type(Shell::start_parite + "\r");
    ASSERT_TRUE(reach_the_pause(terminal)) << process::visible(terminal.shown());
    pid_t const job = terminal.foreground_group();
    std::vector<pid_t> const pause = named_in_group(job, "pause");
    ASSERT_EQ(pause.size(), 1U) << "the job is the program and the pause";
    ASSERT_EQ(running_in_group(job), 2) << "the job is the program and the pause";
    pid_t const target = GetParam().to_the_pause ? pause.front() : job;

    std::size_t mark = terminal.shown().size();
    if (*GetParam().ignored != '\0') {
        kill(target, GetParam().signal);
        terminal.type("q");
        ASSERT_TRUE(shell.prompt_after(mark)) << process::visible(terminal.shown());
    } else if (GetParam().after_ctrl_z) {
        terminal.type("\x1a");
        ASSERT_TRUE(shell.prompt_after(mark)) << process::visible(terminal.shown());
        kill(target, GetParam().signal);
        EXPECT_TRUE(none_stopped_in_group(job, 5s)) << "the job is not running again as a whole";
    } else {
        kill(target, GetParam().signal);
        ASSERT_TRUE(shell.prompt_after(mark)) << process::visible(terminal.shown());
        if (!GetParam().stops) {
            EXPECT_EQ(shell.status(), GetParam().status); // before any other command
        }
        EXPECT_EQ(shell.settings_at_prompt(), at_prompt);
        EXPECT_EQ(shell.stty(), own);
    }
    if (GetParam().stops) {
        ASSERT_TRUE(shell.resume(job)) << process::visible(terminal.shown());
        ASSERT_TRUE(terminal.wait_for_echo_off()) << process::visible(terminal.shown());
        mark = terminal.shown().size();
        terminal.type("q");
        ASSERT_TRUE(shell.prompt_after(mark)) << process::visible(terminal.shown());
    }
    EXPECT_TRUE(group_gone(job, 1s)) << "processes of the job left";
    if (GetParam().stops || *GetParam().ignored != '\0') {
        EXPECT_EQ(shell.status(), "0") << "a key ends the wait";
    }
    EXPECT_EQ(shell.settings_at_prompt(), at_prompt) << "the terminal after the job";
    EXPECT_EQ(shell.stty(), own);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Terminal, SignalledAlone, testing::Values(
    // SIGSTOP cannot be caught: the program gives the mode back for the pause.
    Alone{"bash_pause_sigstop",    bash, true,  SIGSTOP, true},
    Alone{"dash_pause_sigstop",    dash, true,  SIGSTOP, true},
    Alone{"ash_pause_sigstop",     ash,  true,  SIGSTOP, true},
    Alone{"dash_pause_sigtstp",    dash, true,  SIGTSTP, true},
    Alone{"bash_program_sigtstp",  bash, false, SIGTSTP, true},
    Alone{"dash_program_sigtstp",  dash, false, SIGTSTP, true},
    // SIGSTOP cannot be caught: the pause gives the mode back once it sees
    // the foreground gone, and dash, which keeps no mode of its own, has it.
    Alone{"dash_program_sigstop",  dash, false, SIGSTOP, true},
    Alone{"dash_program_sigcont",  dash, false, SIGCONT, true, true},
    Alone{"dash_pause_sigterm",    dash, true,  SIGTERM},
    Alone{"bash_pause_sigkill",    bash, true,  SIGKILL},
    Alone{"dash_pause_sigkill",    dash, true,  SIGKILL},
    Alone{"dash_program_sigusr1_ignored", dash, false, SIGUSR1, false, false, "USR1"},
    // The program's own writes ignore SIGPIPE; it still ends by one sent to it.
    Alone{"dash_program_sigpipe",  dash, false, SIGPIPE, false, false, "", "141"}),
    case_name);
// clang-format on

class Backgrounded : public testing::TestWithParam<JobStop> {};

// Stopped by SIGSTOP, then `bg` (after the row's command, run first): in the
// background the pause changes nothing of the terminal; SIGTERM then ends
// it, undoing the key mode dash kept, and the terminal is as the shell keeps it.
TEST_P(Backgrounded, PauseLeavesTheShellItsTerminal)
{
    Terminal terminal;
    Shell shell = start_shell(terminal, GetParam().shell);
    if (*GetParam().meanwhile != '\0') {
        shell.run(GetParam().meanwhile);
    }
    std::string const own = shell.stty();
    std::string const at_prompt = shell.settings_at_prompt();

    terminal.type(Shell::start_parite + "\r");
    ASSERT_TRUE(
        reach_the_pause(terminal, std::string(GetParam().meanwhile).find("xterm") != std::string::npos))
        << process::visible(terminal.shown());
    pid_t const job = terminal.foreground_group();
    std::size_t const stopped_at = terminal.shown().size();
    kill(-job, SIGSTOP);
    ASSERT_TRUE(shell.prompt_after(stopped_at)) << process::visible(terminal.shown());
    // Nothing typed while the job is in the background: the pause would
    // read it and stop (SIGTTIN). Under marks, the pause takes them back
    // after the prompt, and the run may wait out its limit.
    shell.run("bg");
    if (GetParam().mode_back_at_once) {
        EXPECT_EQ(shell.settings_at_prompt(), at_prompt) << "the terminal with the job in the background";
    }

    if (GetParam().pause_killed) {
        std::vector<pid_t> const pause = named_in_group(job, "pause");
        ASSERT_EQ(pause.size(), 1U);
        kill(pause.front(), SIGKILL); // the program gives the mode back, from the background
    } else {
        kill(-job, SIGTERM);
    }
    EXPECT_TRUE(group_gone(job, 5s)) << "processes of the job left";
    EXPECT_EQ(shell.settings_at_prompt(), at_prompt) << "the terminal once the job has ended";
    EXPECT_EQ(shell.stty(), own);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Terminal, Backgrounded, testing::Values(
    JobStop{"bash", bash},
    // dash keeps the job's mode after SIGSTOP, which nothing in the job can
    // act on, and the background changes nothing: until SIGTERM.
    JobStop{"dash", dash, 0, "", false},
    // Taking the marks back from the background, under TOSTOP, must not stop it.
    JobStop{"dash_marked_tostop", dash, 0, "TERM=xterm; stty tostop", false},
    JobStop{"dash_pause_killed", dash, 0, "", false, 1, "q", false, true}),
    case_name);
// clang-format on

// In the background under TOSTOP a write to the terminal stops the writer:
// SIGTERM must still end the pause, not stop it in its handler.
TEST(Terminal, PauseInTheBackgroundEndsOnSigtermUnderTostop)
{
    Terminal terminal;
    Shell shell = start_shell(terminal);
    std::string const own = shell.stty();

    // All at once: the pause would take what is typed after it starts.
    shell.run("ended() { kill -TERM $!; wait $!; echo \"status=$?\"; }");
    std::string const shown = shell.run("pause & sleep 1; stty tostop; ended; stty -tostop");
    EXPECT_NE(shown.find("status=143\r\n"), std::string::npos) << process::visible(shown);
    EXPECT_EQ(shown.find(pause_message), std::string::npos) << "said from the background";
    EXPECT_EQ(shell.stty(), own);
}

struct Piped {
    char const* name;
    std::string input;
    off_t taken;
};

void PrintTo(Piped const& piped, std::ostream* os)
{
    *os << process::visible(piped.input);
}

class AwayFromTerminal : public testing::TestWithParam<Piped> {};

// Without a terminal the pause takes at most one byte, and none at end of input.
TEST_P(AwayFromTerminal, PauseTakesAtMostOneByte)
{
    FILE* in = std::tmpfile();
    FILE* out = std::tmpfile();
    ASSERT_TRUE(in != nullptr && out != nullptr) << "test setup: tmpfile";
    std::fputs(GetParam().input.c_str(), in);
    std::fflush(in);
    std::rewind(in);

    pid_t const pid = process::start({pause_program()}, {"PATH=/usr/bin:/bin", "LC_ALL=C"}, fileno(in),
                                     fileno(out), fileno(out));
    auto const ending = process::wait(pid, 5s);
    EXPECT_EQ(ending.exit_status, 0);
    EXPECT_EQ(lseek(fileno(in), 0, SEEK_CUR), GetParam().taken);

    std::rewind(out);
    char shown[128] = {};
    std::size_t const length = std::fread(shown, 1, sizeof shown - 1, out);
    EXPECT_EQ(process::visible({shown, length}), process::visible(pause_message + "\n"));
    std::fclose(in);
    std::fclose(out);
}

// A pipe left non-blocking whose writer is slow: the program waits for the
// whole number, and the pause for its byte.
// A standard input that cannot be read, the write end of a pipe (as after
// `parite 0>&1 | cat`): nothing will come, so the pause does not wait.
TEST(Pause, PauseOnAnInputThatCannotBeReadEndsAtOnce)
{
    int input[2];
    ASSERT_EQ(pipe2(input, O_CLOEXEC), 0) << "test setup: pipe";
    FILE* out = std::tmpfile();
    ASSERT_TRUE(out != nullptr) << "test setup: tmpfile";
    pid_t const pid = process::start({pause_program()}, environment(), input[1], fileno(out), fileno(out));
    auto const ending = process::wait(pid, 5s);
    close(input[0]);
    close(input[1]);
    EXPECT_FALSE(ending.timed_out) << "waits for input that cannot come";
    EXPECT_EQ(ending.exit_status, 0);
    std::rewind(out);
    char shown[128] = {};
    std::size_t const length = std::fread(shown, 1, sizeof shown - 1, out);
    EXPECT_EQ(process::visible({shown, length}), process::visible(pause_message + "\n"));
    std::fclose(out);
}

TEST(Pause, ProgramWaitsOnANonBlockingPipe)
{
    int input[2];
    ASSERT_EQ(pipe2(input, O_CLOEXEC), 0) << "test setup: pipe";
    ASSERT_EQ(fcntl(input[0], F_SETFL, O_NONBLOCK), 0) << "test setup: fcntl";
    FILE* out = std::tmpfile();
    ASSERT_TRUE(out != nullptr) << "test setup: tmpfile";
    pid_t const pid = process::start({parite()}, environment(), input[0], fileno(out), fileno(out));
    close(input[0]);
    // A program gone early fails the write, not the test program.
    auto* const before = std::signal(SIGPIPE, SIG_IGN);
    for (std::string_view const chunk : {"1", "7", "\n", "x"}) {
        std::this_thread::sleep_for(200ms);
        EXPECT_EQ(write(input[1], chunk.data(), chunk.size()), static_cast<ssize_t>(chunk.size()));
    }
    std::signal(SIGPIPE, before);
    auto const ending = process::wait(pid, 5s);
    close(input[1]);
    EXPECT_EQ(ending.exit_status, 0);
    std::rewind(out);
    char shown[256] = {};
    std::size_t const length = std::fread(shown, 1, sizeof shown - 1, out);
    EXPECT_EQ(process::visible({shown, length}),
              process::visible(prompt + odd + "\n\n" + pause_message + "\n"));
    std::fclose(out);
}

// A signal the caller blocks stays blocked while the pause waits away from
// a terminal, on an input left non-blocking.
TEST(Pause, SignalTheCallerBlocksStaysBlocked)
{
    int input[2];
    int output[2];
    ASSERT_EQ(pipe2(input, O_CLOEXEC), 0) << "test setup: pipe";
    ASSERT_EQ(pipe2(output, O_CLOEXEC), 0) << "test setup: pipe";
    ASSERT_EQ(fcntl(input[0], F_SETFL, O_NONBLOCK), 0) << "test setup: fcntl";
    pid_t const pid = process::start({"/usr/bin/env", "--block-signal=USR1", pause_program()}, environment(),
                                     input[0], output[1], output[1]);
    close(input[0]);
    close(output[1]);
    std::string shown;
    char bytes[64];
    for (ssize_t got = 0; shown != pause_message && (got = read(output[0], bytes, sizeof bytes)) > 0;) {
        shown.append(bytes, static_cast<std::size_t>(got));
    }
    ASSERT_EQ(process::visible(shown), process::visible(pause_message));
    kill(pid, SIGUSR1);
    ASSERT_EQ(write(input[1], "x", 1), 1);
    auto const ending = process::wait(pid, 5s);
    EXPECT_EQ(ending.exit_status, 0) << "ended by signal " << ending.signal;
    close(input[1]);
    close(output[0]);
}

// How a grader runs the program: its streams on pipes or a FIFO, then an
// end sent to the program alone. The job ends at once, and nothing of it is
// left to read what is meant for the next program or to write to its output.
struct Grader {
    char const* name;
    bool fifo;
    int signal;
};

void PrintTo(Grader const& grader, std::ostream* os)
{
    *os << grader.name;
}

class Graded : public testing::TestWithParam<Grader> {};

TEST_P(Graded, TheProgramEndedAloneLeavesNothing)
{
    int input[2];
    std::string const scratch = testing::TempDir() + "terminal_test_" + std::to_string(getpid()) + "_grader";
    if (GetParam().fifo) {
        std::filesystem::create_directory(scratch);
        std::string const fifo = scratch + "/input";
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0) << "test setup: mkfifo";
        input[0] = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        input[1] = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_TRUE(input[0] >= 0 && input[1] >= 0) << "test setup: open the FIFO";
        ASSERT_EQ(fcntl(input[0], F_SETFL, 0), 0) << "test setup: fcntl";
    } else {
        ASSERT_EQ(pipe2(input, O_CLOEXEC), 0) << "test setup: pipe";
    }
    int output[2];
    ASSERT_EQ(pipe2(output, O_CLOEXEC), 0) << "test setup: pipe";
    pid_t const pid = process::start({parite()}, environment(), input[0], output[1], output[1]);
    close(input[0]);
    close(output[1]);
    ASSERT_EQ(write(input[1], "7\n", 2), 2);
    std::string const waiting = prompt + odd + "\n\n" + pause_message;
    std::string shown;
    char bytes[256];
    for (ssize_t got = 0; shown != waiting && (got = read(output[0], bytes, sizeof bytes)) > 0;) {
        shown.append(bytes, static_cast<std::size_t>(got));
    }
    ASSERT_EQ(process::visible(shown), process::visible(waiting));

    auto const sent = std::chrono::steady_clock::now();
    kill(pid, GetParam().signal);
    auto const ending = process::wait(pid, 5s);
    EXPECT_EQ(ending.signal, GetParam().signal);
    EXPECT_TRUE(group_gone(pid, 1s)) << "the pause left behind";
    EXPECT_LT(std::chrono::steady_clock::now() - sent, 900ms) << "slow to end";
    // Every reader of the input and writer of the output is gone.
    auto* const before = std::signal(SIGPIPE, SIG_IGN);
    EXPECT_EQ(write(input[1], "x", 1), -1) << "the input still has a reader";
    std::signal(SIGPIPE, before);
    ssize_t const more = read(output[0], bytes, sizeof bytes);
    EXPECT_EQ(more, 0) << "written after: "
                       << process::visible({bytes, static_cast<std::size_t>(std::max<ssize_t>(more, 0))});
    close(input[1]);
    close(output[0]);
    std::filesystem::remove_all(scratch);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Grader, Graded, testing::Values(
    Grader{"pipes_sigterm", false, SIGTERM},
    Grader{"pipes_sigkill", false, SIGKILL},
    Grader{"fifo_sigterm",  true,  SIGTERM},
    Grader{"fifo_sigkill",  true,  SIGKILL}),
    case_name);
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(Pause, AwayFromTerminal, testing::Values(
    Piped{"end_of_input", "",      0},
    Piped{"one_line_end", "\n",    1},
    Piped{"several_keys", "abc\n", 1}),
    case_name);
// clang-format on

} // namespace
