// Stand-in for the "pause" command that POSIX shells lack: says so, waits for
// one key press, and gives the terminal back as it found it, whatever ends
// the wait.
//
// It keeps the terminal as less and vim do. Key mode (no echo, no line
// editing, no signal keys, no extensions; pastes marked where TERM names a
// terminal that can mark them) is set only in the foreground. A stop gives
// the mode back, then stops; a continue in the foreground reads the mode
// again and sets key mode; from the background nothing of the terminal
// changes. The signal keys act as the terminal would have them act, once
// the mode is back: so the mode is back before anything stops or ends.
//
// What each event does in each state, the function that does it, and the
// rows of tests/terminal_test.cpp that show it. Stopped, we are as in the
// background until SIGCONT. The program that started us is our parent, and
// we share its process group (pause_contract.hpp).
//
// In the foreground, key mode in place:
// - a key: every byte of it taken, the mode back, the wait over (take_key;
//   KeyPress/*)
// - a signal key: the mode back, input dropped, output held by Ctrl-S let go,
//   the signal raised in the process group (act_on_key; Interrupted/ctrl_*,
//   InterruptEndsAWaitWhoseOutputIsStopped, SuspendKeyDoesNothing/*)
// - an ending signal: the mode back, the line ended, ended by it
//   (on_ending_signal; Interrupted/sig*, SignalledAlone/pause_sigterm)
// - SIGTSTP: the mode back, then stopped, the message said again once in
//   the foreground (on_stop; JobControl/*_sigtstp*, SignalledAlone/*_sigtstp,
//   PauseThatCannotStopWaitsOnInKeyMode)
// - SIGSTOP, then SIGCONT: key mode again, the mode to give back kept
//   (on_continue, enter_key_mode; JobControl/*_sigstop*, SignalledAlone/pause_sigstop)
// - the foreground lost with no stop, the program still there (stopped
//   alone): the mode back, not flushed, the wait on as in the background
//   (wait_at_terminal; SignalledAlone/*_program_sigstop)
// - the foreground lost with no stop and no program of ours, or the program
//   gone: the mode back, not flushed, the wait over without a word
//   (wait_at_terminal, program_gone; Lost/*_program_*)
// - the terminal gone: the wait over (wait_at_terminal)
// In the foreground, no key mode yet (just started, or continued):
// - the message if not yet said, the marks asked for, then key mode from the
//   mode read now (wait_at_terminal, enter_key_mode; JobControl/*_meanwhile)
// - a signal key's signal the program saw and we did not (we started after
//   it): raised, as if met (program_gone; Schedule/*)
// - key mode refused: a line ends the wait, as a plain read's would
//   (wait_at_terminal; Terminal.KeyModeRefusedALineEndsTheWait)
// - an ending signal or SIGTSTP: as in key mode, with no mode to give back
// In the background:
// - a key, a signal key: left to the shell (wait_at_terminal reads nothing)
// - an ending signal: ended by it, with our key mode undone where the
//   terminal still has it and no line end (on_ending_signal; Backgrounded/*,
//   PauseInTheBackground*)
// - SIGCONT (bg): the wait goes on, silent, the terminal untouched
//   (on_continue; JobControl/*_bg*)
// - the foreground back (fg, or bash's fg of a running job, with no
//   SIGCONT): as in the foreground without key mode, seen within the
//   settle time (wait_at_terminal; JobControl/bash_bg_meanwhile)
// - the terminal closed, or the program gone: the wait over
//   (wait_at_terminal; Lost/*_closed_in_background)
// Away from a terminal: one byte (or none, at the end of input) ends the
// wait, the program's end ends it without a line end, and signals act as the
// caller gave them (Pause/AwayFromTerminal, PauseOnAnInputThatCannotBeReadEndsAtOnce,
// Pause.SignalTheCallerBlocksStaysBlocked, Grader/*).
//
// Whichever way the wait ends, signals the caller ignores or blocks stay so,
// and our own output never ends us: what cannot be written (no reader, a
// file at its size limit) is lost and the wait goes on.
//
// Functions marked [handlers] are reached from signal handlers: they make
// async-signal-safe calls only. Elsewhere every signal we catch is blocked but
// where we wait or write, so a handler never sees a change half done.
#include "ending_signals.hpp"
#include "pause_contract.hpp"
#include "texts.hpp"
#include "waiting_io.hpp"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The bytes of one key or of one unmarked paste, even split by a slow link,
// follow each other well within this; a person's next key press comes later.
// It is also how often we look at the foreground, which may change unannounced.
constexpr int settle_ms = 100;
// A marked paste is taken up to its end mark however slowly it comes, unless
// nothing comes for this long: a lost end mark then cannot hold the wait.
constexpr int paste_silence_ms = 5000;
using waiting_io::no_limit;

// ---- Output ----

// Bracketed paste: while it is on, the terminal sends a paste between marks.
constexpr char marking_on[] = "\x1b[?2004h";
constexpr char marking_off[] = "\x1b[?2004l";
constexpr char paste_start[] = "\x1b[200~";
constexpr char paste_end[] = "\x1b[201~";

// [handlers]
sigset_t just(int signal_number)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal_number);
    return set;
}

// Blocks these signals while it lives.
class SignalsBlocked {
  public:
    explicit SignalsBlocked(sigset_t const& blocked) { sigprocmask(SIG_BLOCK, &blocked, &before_); }
    ~SignalsBlocked() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
    SignalsBlocked(SignalsBlocked const&) = delete;
    SignalsBlocked& operator=(SignalsBlocked const&) = delete;

  private:
    sigset_t before_;
};

// Our writes ignore SIGPIPE and SIGXFSZ: a reader gone or a file at its size
// limit loses the text, not the wait. SIGTTOU blocked: a write from the
// background under TOSTOP must not stop us. [handlers]
void say(int descriptor, char const* text, std::size_t size, int limit_ms)
{
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction pipe_before = {};
    struct sigaction size_before = {};
    sigaction(SIGPIPE, &ignore, &pipe_before);
    sigaction(SIGXFSZ, &ignore, &size_before);
    {
        SignalsBlocked const blocked(just(SIGTTOU));
        waiting_io::write_all(descriptor, text, size, limit_ms);
    }
    sigaction(SIGPIPE, &pipe_before, nullptr);
    sigaction(SIGXFSZ, &size_before, nullptr);
}

// ---- Signal plumbing ----

sigset_t caught;     // every signal we handle
sigset_t entry_mask; // as the caller gave it: where we wait, signals are free

// [handlers]
bool ignored_or_blocked_at_entry(int signal_number)
{
    struct sigaction now = {};
    sigaction(signal_number, nullptr, &now);
    return now.sa_handler == SIG_IGN || sigismember(&entry_mask, signal_number) == 1;
}

// Handlers that return leave errno as the interrupted code had it.
class ErrnoKept {
  public:
    ErrnoKept() : errno_(errno) {}
    ~ErrnoKept() { errno = errno_; }
    ErrnoKept(ErrnoKept const&) = delete;
    ErrnoKept& operator=(ErrnoKept const&) = delete;

  private:
    int errno_;
};

// Ends or stops the process by the signal's own default action, so that the
// caller sees the true cause. [handlers]
void act_by_default(int signal_number)
{
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
    sigset_t const just_this = just(signal_number);
    sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
}

// Every handler blocks all the others, so none runs inside another. [handlers]
void catch_signal(int signal_number, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_mask = caught;
    action.sa_flags = SA_RESTART;
    sigaction(signal_number, &action, nullptr);
}

// Where a handler must not run: everywhere but where we wait or write.
class CaughtBlocked : public SignalsBlocked {
  public:
    CaughtBlocked() : SignalsBlocked(caught) {}
};

// Our end of the program's socket (pause_contract.hpp), -1 where we were
// not started by it.
int job_socket = -1;
bool program_ended = false;

void find_the_job_socket()
{
    char const* const number = std::getenv(pause_contract::job_socket_variable);
    if (number == nullptr) {
        return;
    }
    char* end = nullptr;
    long const descriptor = std::strtol(number, &end, 10);
    if (*number != '\0' && *end == '\0' && descriptor >= 0 && descriptor <= 1024 &&
        fcntl(static_cast<int>(descriptor), F_SETFD, FD_CLOEXEC) == 0) {
        job_socket = static_cast<int>(descriptor);
    }
}

// A signal key's signal the program saw is raised here: blocked as it is
// where we wait, it merges with one we met ourselves, and a pause that met
// it first has ended by it. True once the program has ended.
bool program_gone()
{
    char key_signals[16];
    ssize_t const taken = read(job_socket, key_signals, sizeof key_signals);
    if (taken < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
        return false;
    }
    if (taken <= 0) {
        program_ended = true;
        return true;
    }
    for (ssize_t at = 0; at < taken; ++at) {
        if (sigismember(&caught, key_signals[at]) == 1) {
            raise(key_signals[at]);
        }
    }
    return false;
}

enum class Woken { input, program_gone, other };

// Waits in ppoll with every signal as the caller gave it, for input if asked,
// the program's end, a signal or the limit.
Woken wait_freely(bool for_input, int limit_ms)
{
    pollfd ready[] = {{for_input ? STDIN_FILENO : -1, POLLIN, 0}, {job_socket, POLLIN, 0}};
    timespec const limit{limit_ms / 1000, (limit_ms % 1000) * 1000000L};
    if (ppoll(ready, 2, limit_ms == no_limit ? nullptr : &limit, &entry_mask) <= 0) {
        return Woken::other;
    }
    if (ready[1].revents != 0 && program_gone()) {
        return Woken::program_gone;
    }
    return ready[0].revents != 0 ? Woken::input : Woken::other;
}

// A write that output held by Ctrl-S may hold, with the handlers free.
void say_freely(int descriptor, char const* text, std::size_t size)
{
    sigset_t blocked;
    sigprocmask(SIG_SETMASK, &entry_mask, &blocked);
    say(descriptor, text, size, no_limit);
    sigprocmask(SIG_SETMASK, &blocked, nullptr);
}

// ---- Terminal mode ----

// The mode to give back: read when the wait starts and on each continue in
// the foreground, and never key mode itself, whatever a shell hands back at
// `fg` (fish gives a job back the mode it had when it stopped).
termios saved;
termios key_mode;                              // ours, as the terminal took it
bool controlling = false;                      // the terminal was our controlling one
bool marks_pastes = false;                     // TERM names a terminal that can mark pastes
volatile std::sig_atomic_t key_mode_known = 0; // key_mode holds what we once set
volatile std::sig_atomic_t in_key_mode = 0;    // set by us, and neither given back nor stopped since
volatile std::sig_atomic_t marks_on = 0;       // asked of the terminal, not taken back
volatile std::sig_atomic_t line_open = 0;      // our message is out, its line not ended

enum class Place { ours, theirs, gone };

// Job control gives the terminal to one group at a time. One that is not
// our controlling terminal (another session's, under setsid) has none: it
// is ours. A controlling terminal that hangs up, or is taken from our
// session, is gone. [handlers]
Place terminal_place()
{
    pid_t const group = tcgetpgrp(STDIN_FILENO);
    if (group == getpgrp()) {
        return Place::ours;
    }
    if (group != -1) {
        return Place::theirs;
    }
    return errno == ENOTTY && !controlling ? Place::ours : Place::gone;
}

// [handlers]
bool same_mode(termios const& one, termios const& other)
{
    if (one.c_iflag != other.c_iflag || one.c_oflag != other.c_oflag || one.c_cflag != other.c_cflag ||
        one.c_lflag != other.c_lflag) {
        return false;
    }
    for (std::size_t at = 0; at < NCCS; ++at) {
        if (one.c_cc[at] != other.c_cc[at]) {
            return false;
        }
    }
    return true;
}

// [handlers]
bool terminal_has_key_mode()
{
    termios now{};
    return key_mode_known != 0 && tcgetattr(STDIN_FILENO, &now) == 0 && same_mode(now, key_mode);
}

enum class Unread { kept, dropped };

// With SIGTTOU blocked, undoing our mode from the background does not stop us.
// Never TCSAFLUSH: it waits for the output, which Ctrl-S may hold for ever.
// [handlers]
bool set_terminal(termios const& settings)
{
    SignalsBlocked const blocked(just(SIGTTOU));
    return tcsetattr(STDIN_FILENO, TCSANOW, &settings) == 0;
}

// [handlers]
void take_marks_back(int limit_ms)
{
    bool marks_were_on = false;
    {
        CaughtBlocked const blocked;
        marks_were_on = marks_on != 0;
        marks_on = 0;
    }
    if (marks_were_on) {
        say(STDIN_FILENO, marking_off, sizeof marking_off - 1, limit_ms);
    }
}

// Undoes key mode where the terminal still has it: a shell that has put its
// own mode in place keeps it. The marks after, so that the signal keys work
// while Ctrl-S holds their taking back. [handlers]
void give_mode_back(Unread unread, int limit_ms)
{
    {
        CaughtBlocked const blocked;
        if (terminal_has_key_mode()) {
            set_terminal(saved);
            if (unread == Unread::dropped) {
                tcflush(STDIN_FILENO, TCIFLUSH);
            }
        }
        in_key_mode = 0;
    }
    take_marks_back(limit_ms);
}

// Called in the foreground, with the caught signals blocked.
void enter_key_mode()
{
    termios now{};
    if (in_key_mode != 0 || tcgetattr(STDIN_FILENO, &now) != 0) {
        return;
    }
    if (key_mode_known == 0 || !same_mode(now, key_mode)) {
        saved = now;
    }
    termios wanted = saved;
    wanted.c_lflag &= ~pause_contract::key_mode_off;
    wanted.c_cc[VMIN] = 1;
    wanted.c_cc[VTIME] = 0;
    // Counts as in place only once the terminal took it.
    if (set_terminal(wanted) && tcgetattr(STDIN_FILENO, &key_mode) == 0) {
        key_mode_known = 1;
        in_key_mode = 1;
    }
    // SIGSTOP and bg since our look at the foreground: the terminal is the
    // shell's. (Only a race reaches this.)
    if (in_key_mode != 0 && terminal_place() != Place::ours) {
        give_mode_back(Unread::kept, settle_ms);
    }
}

// ---- Handlers ----

// [handlers]
void end_line(int limit_ms)
{
    if (line_open != 0) {
        line_open = 0;
        say(STDOUT_FILENO, "\n", 1, limit_ms);
    }
}

void on_ending_signal(int signal_number)
{
    give_mode_back(Unread::kept, settle_ms);
    // From the background, a line end would land in the shell's prompt.
    if (terminal_place() != Place::theirs) {
        end_line(settle_ms);
    }
    act_by_default(signal_number);
}

void on_stop(int signal_number)
{
    ErrnoKept const kept;
    give_mode_back(Unread::kept, settle_ms);
    // A SIGCONT pending meanwhile has already continued the rest of the job:
    // our stop would discard it and leave us stopped alone. (Only a race
    // reaches this: no test can make it fail.)
    sigset_t pending;
    if (sigpending(&pending) != 0 || sigismember(&pending, SIGCONT) != 1) {
        act_by_default(signal_number);
        // Continued (the SIGCONT is pending until we return), not left running
        // in an orphaned group: the shell has written after our message,
        // which is said again in the foreground.
        if (sigpending(&pending) == 0 && sigismember(&pending, SIGCONT) == 1) {
            line_open = 0;
        }
    }
    catch_signal(signal_number, on_stop);
}

// Stopped by SIGSTOP, key mode may be there still: the wait takes it as
// not ours any more, and sets it again in the foreground.
void on_continue(int)
{
    in_key_mode = 0;
}

// A signal the caller ignores or blocks stays so. SIGCONT continues us
// whatever its action, so it is always caught.
void catch_signals()
{
    sigemptyset(&caught);
    sigaddset(&caught, SIGCONT);
    auto add = [](int signal_number) {
        if (!ignored_or_blocked_at_entry(signal_number)) {
            sigaddset(&caught, signal_number);
        }
    };
    add(SIGTSTP);
    for (int const signal_number : ending_signals) {
        add(signal_number);
    }
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
        add(signal_number);
    }
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        if (signal_number != SIGTSTP && signal_number != SIGCONT &&
            sigismember(&caught, signal_number) == 1) {
            catch_signal(signal_number, on_ending_signal);
        }
    }
    if (sigismember(&caught, SIGTSTP) == 1) {
        catch_signal(SIGTSTP, on_stop);
    }
    catch_signal(SIGCONT, on_continue);
}

// ---- Input ----

// Takes up to `size` bytes once input arrives within `limit_ms`, with the
// handlers free meanwhile: the count, 0 when none came in time, input has
// ended or the program has, -1 on an error. A descriptor that cannot be
// read (a pipe's write end) fails at once, where poll would wait for ever.
ssize_t take_input(char* bytes, std::size_t size, int limit_ms)
{
    bool const unreadable = (fcntl(STDIN_FILENO, F_GETFL) & O_ACCMODE) == O_WRONLY;
    for (;;) {
        Woken const woken = unreadable ? Woken::input : wait_freely(true, limit_ms);
        if (woken == Woken::input) {
            ssize_t const taken = read(STDIN_FILENO, bytes, size);
            if (taken >= 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
                return taken;
            }
        } else if (woken == Woken::program_gone || limit_ms != no_limit) {
            return 0;
        }
    }
}

// Follows the input for the marks around a paste, which may come split. A
// start mark that stops coming is a key (Alt-[ sends its first two bytes).
class PasteMarks {
  public:
    bool inside() const { return inside_; }

    // True when any of these bytes is part of a marked paste.
    bool follow(char const* bytes, std::size_t size)
    {
        bool pasted = inside();
        for (std::size_t at = 0; at < size; ++at) {
            char const* const mark = inside_ ? paste_end : paste_start;
            // No mark holds its first byte again, so a mismatch restarts at it.
            matched_ = bytes[at] == mark[matched_] ? matched_ + 1 : (bytes[at] == mark[0] ? 1 : 0);
            if (mark[matched_] == '\0') {
                inside_ = !inside_;
                matched_ = 0;
                pasted = true;
            }
        }
        return pasted || inside();
    }

  private:
    bool inside_ = false;
    std::size_t matched_ = 0;
};

// The signal of the first of these bytes that the terminal, in the mode we
// give back, takes for a signal key; 0 if none is.
int signal_key_in(char const* bytes, std::size_t size)
{
    struct SignalKey {
        int index;
        int signal_number;
    };
    SignalKey const keys[] = {{VINTR, SIGINT}, {VQUIT, SIGQUIT}, {VSUSP, SIGTSTP}};
    if ((saved.c_lflag & ISIG) == 0) {
        return 0;
    }
    for (std::size_t at = 0; at < size; ++at) {
        for (SignalKey const& key : keys) {
            cc_t const byte = saved.c_cc[key.index];
            if (byte != _POSIX_VDISABLE && static_cast<cc_t>(bytes[at]) == byte) {
                return key.signal_number;
            }
        }
    }
    return 0;
}

// ---- The wait ----

// Does what the terminal does for a signal key, once the mode is back: it
// drops what was typed, starts output held by Ctrl-S again, and raises the
// signal in our group, which we take as soon as we wait again. A signal the
// caller ignores does nothing, nor does the suspend key without job
// control: nobody could continue us.
void act_on_key(int signal_number)
{
    bool const no_job_control = signal_number == SIGTSTP && !controlling;
    if (sigismember(&caught, signal_number) != 1 || no_job_control) {
        return;
    }
    // TCOON alone starts only what TCOOFF stopped, not Ctrl-S.
    tcflow(STDIN_FILENO, TCOOFF);
    tcflow(STDIN_FILENO, TCOON);
    give_mode_back(Unread::dropped, settle_ms);
    kill(0, signal_number);
    // Taken here, before anything else is asked of the terminal.
    sigset_t blocked;
    sigprocmask(SIG_SETMASK, &entry_mask, &blocked);
    sigprocmask(SIG_SETMASK, &blocked, nullptr);
}

// A key such as an arrow sends several bytes and a paste many: take them as
// long as they keep coming, so that none is left for the shell. True once a
// key press is taken, or input has ended; false when a signal key acted and
// the wait goes on.
bool take_key()
{
    char bytes[256];
    PasteMarks marks;
    int limit = no_limit;
    for (;;) {
        ssize_t const taken = take_input(bytes, sizeof bytes, limit);
        if (taken <= 0) {
            return true;
        }
        // What a paste holds is text, whatever its bytes.
        bool const pasted = marks.follow(bytes, static_cast<std::size_t>(taken));
        if (int const signal_number = pasted ? 0 : signal_key_in(bytes, static_cast<std::size_t>(taken))) {
            act_on_key(signal_number);
            return false;
        }
        limit = marks.inside() ? paste_silence_ms : settle_ms;
    }
}

// Says the message in the foreground, then waits there in key mode for a key
// press, looking at the foreground after each settle time. True when a key
// press ended it, at a terminal we still have.
bool wait_at_terminal()
{
    CaughtBlocked const blocked;
    for (;;) {
        Place const place = terminal_place();
        if (place == Place::gone) {
            return false;
        }
        if (place == Place::theirs) {
            sigset_t pending;
            sigpending(&pending);
            // Lost with no stop of ours. The program still there was stopped
            // alone (SIGSTOP): we wait on as in the background, for its fg.
            // Else whoever ran us is gone, and the shell's input is its own.
            // (A continue pending meanwhile, which only a race reaches, was a
            // stop: no loss.)
            bool const lost = in_key_mode != 0 && sigismember(&pending, SIGCONT) != 1;
            if (lost && job_socket >= 0) {
                give_mode_back(Unread::kept, settle_ms);
            } else if (lost || wait_freely(false, settle_ms) == Woken::program_gone) {
                give_mode_back(Unread::kept, settle_ms);
                return false;
            }
            continue;
        }
        if (line_open == 0) {
            line_open = 1;
            say_freely(STDOUT_FILENO, texts::pause_message.data(), texts::pause_message.size());
            continue;
        }
        // Asked for while the signal keys still work: output held by Ctrl-S
        // holds the write until Ctrl-Q, or an interrupt key.
        if (marks_pastes && marks_on == 0 && in_key_mode == 0) {
            marks_on = 1;
            say_freely(STDIN_FILENO, marking_on, sizeof marking_on - 1);
            continue;
        }
        enter_key_mode();
        // Without key mode (a terminal that refuses it) a line ends the wait.
        Woken const woken = wait_freely(true, settle_ms);
        if (woken == Woken::program_gone) {
            give_mode_back(Unread::kept, settle_ms);
            return false;
        }
        if (woken == Woken::input && terminal_place() == Place::ours && take_key()) {
            return true;
        }
    }
}

} // namespace

int main()
{
    sigprocmask(SIG_SETMASK, nullptr, &entry_mask);
    find_the_job_socket();
    if (tcgetattr(STDIN_FILENO, &saved) != 0) {
        say(STDOUT_FILENO, texts::pause_message.data(), texts::pause_message.size(), no_limit);
        char byte;
        [[maybe_unused]] ssize_t const taken = take_input(&byte, 1, no_limit);
        // A line end for a program gone would be read as the next one's.
        if (!program_ended) {
            say(STDOUT_FILENO, "\n", 1, no_limit);
        }
        return 0;
    }
    controlling = tcgetpgrp(STDIN_FILENO) != -1;
    char const* const term = std::getenv("TERM");
    marks_pastes = term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0;
    catch_signals();
    if (wait_at_terminal()) {
        // With the handlers free, since output held by Ctrl-S may hold the
        // marks' end and the line end: a signal meanwhile ends it as well.
        give_mode_back(Unread::dropped, no_limit); // whatever came after the settle time
        end_line(no_limit);
    }
    return 0;
}
