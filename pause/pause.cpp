// Stand-in for the "pause" command that POSIX shells lack: says so, waits for
// one key press, and gives the terminal back exactly as it found it, whatever
// ends the wait.
//
// States, and what each signal does in them:
//
// - Away from a terminal: takes at most one byte; signals keep what they had.
// - Waiting, key mode in place: no echo, no line editing, no signal keys,
//   pastes marked where TERM names a terminal that can mark them. Ours while
//   we are in the foreground, or when the terminal is not our controlling
//   one (a new session: no job control applies). We act on the terminal's
//   interrupt, quit and suspend keys ourselves: key mode goes first, then
//   the signal goes to our process group, as the terminal would send it
//   (the suspend key's only where job control applies). Inside a marked
//   paste those bytes are text.
//   An ending signal puts the terminal back, ends the line and ends us by
//   that signal; SIGTSTP puts it back if we still hold the foreground (else
//   the shell has taken it) and stops us.
// - Waiting in the background: the terminal's mode is the shell's, so we
//   leave it alone. An ending signal ends us, and ends the line only where
//   a write cannot stop us (TOSTOP); SIGCONT puts key mode in place once
//   `fg` has given us the foreground.
// - Stopped by SIGTSTP: as in the background, until SIGCONT resumes the wait.
//
// In every state a signal ignored at entry stays ignored, as the caller
// wants, and our own output never ends us: when it cannot be written (no
// reader, a file at its size limit) it is lost and the wait goes on.
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The bytes of one key or of one unmarked paste, even split by a slow link,
// follow each other well within this; a person's next key press comes later.
constexpr int settle_ms = 100;
// A marked paste is taken up to its end mark however slowly it comes, unless
// nothing comes for this long: a lost end mark then cannot hold the wait.
constexpr int paste_silence_ms = 5000;
constexpr int no_limit = -1;

constexpr char message[] = "Appuyez sur une touche pour continuer...";
// Bracketed paste: while it is on, the terminal sends a paste between marks.
constexpr char marking_on[] = "\x1b[?2004h";
constexpr char marking_off[] = "\x1b[?2004l";
constexpr char paste_start[] = "\x1b[200~";
constexpr char paste_end[] = "\x1b[201~";

// Every signal whose default action ends the process and that can be caught.
int const ending_signals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGILL,  SIGTRAP, SIGABRT, SIGBUS,    SIGFPE,  SIGUSR1, SIGSEGV,
    SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGSYS,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};

termios saved;                               // the terminal as we found it
volatile std::sig_atomic_t marks_pastes = 0; // the terminal can mark pastes
volatile std::sig_atomic_t waiting = 0;      // for a key press
volatile std::sig_atomic_t line_open = 0;    // our message's line not ended yet
volatile std::sig_atomic_t in_mode = 0;      // our mode is in place
sigset_t caught;                             // every signal we handle

// Writes our own text to stdout. Our writes ignore SIGPIPE and SIGXFSZ: a
// reader gone or a file at its size limit loses the text, not the wait.
void say(char const* text, std::size_t size)
{
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction pipe_before = {};
    struct sigaction size_before = {};
    sigaction(SIGPIPE, &ignore, &pipe_before);
    sigaction(SIGXFSZ, &ignore, &size_before);
    [[maybe_unused]] ssize_t const written = write(STDOUT_FILENO, text, size);
    sigaction(SIGPIPE, &pipe_before, nullptr);
    sigaction(SIGXFSZ, &size_before, nullptr);
}

void end_line()
{
    say("\n", 1);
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

// Only the foreground may change the mode of the terminal its shell shares,
// or write to it under TOSTOP. What is not our controlling terminal (ENOTTY:
// another session's, or no terminal) has no job control over us: it is ours.
bool terminal_is_ours(int descriptor)
{
    pid_t const group = tcgetpgrp(descriptor);
    return group == getpgrp() || (group == -1 && errno == ENOTTY);
}

sigset_t just(int signal_number)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal_number);
    return set;
}

// Holds signals off (by default every one we catch) while the mode changes,
// so that a handler never sees it half done.
class SignalsHeld {
  public:
    explicit SignalsHeld(sigset_t const& held = caught) { sigprocmask(SIG_BLOCK, &held, &before_); }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
    SignalsHeld(SignalsHeld const&) = delete;
    SignalsHeld& operator=(SignalsHeld const&) = delete;

  private:
    sigset_t before_;
};

enum class Unread { kept, dropped };

// With SIGTTOU blocked, a change made from the background does not stop us.
// Never TCSAFLUSH: it waits for the output, which Ctrl-S may hold for ever.
void set_terminal(termios const& settings, Unread unread)
{
    SignalsHeld const held(just(SIGTTOU));
    tcsetattr(STDIN_FILENO, TCSANOW, &settings);
    if (unread == Unread::dropped) {
        tcflush(STDIN_FILENO, TCIFLUSH);
    }
}

// Marking is asked of the terminal we read, since stdout may lead elsewhere.
void tell_terminal(char const* sequence, std::size_t size)
{
    if (marks_pastes != 0) {
        [[maybe_unused]] ssize_t const written = write(STDIN_FILENO, sequence, size);
    }
}

// No echo and no line editing, so one key ends the wait. No signal keys
// either: we act on them ourselves (take_key_press), so that the terminal
// is back before a stop (else the shell may take it first and keep our
// mode), and so that they reach us where they would reach another session.
void enter_key_mode()
{
    if (in_mode != 0 || !terminal_is_ours(STDIN_FILENO)) {
        return;
    }
    termios key_mode = saved;
    key_mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG);
    key_mode.c_cc[VMIN] = 1;
    key_mode.c_cc[VTIME] = 0;
    in_mode = 1;
    // Marks are asked for while the signal keys still work: output stopped
    // by Ctrl-S holds the write until Ctrl-Q, or until an interrupt key,
    // which also starts it again.
    tell_terminal(marking_on, sizeof marking_on - 1);
    set_terminal(key_mode, Unread::kept);
}

void leave_key_mode(Unread unread)
{
    if (in_mode != 0) {
        set_terminal(saved, unread);
        tell_terminal(marking_off, sizeof marking_off - 1); // as above, once the keys work
        in_mode = 0;
    }
}

// Ends or stops the process by the signal's own default action, so that the
// caller sees the true cause.
void act_by_default(int signal_number)
{
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
    sigset_t const just_this = just(signal_number);
    sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
}

void catch_signal(int signal_number, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_mask = caught;
    action.sa_flags = SA_RESTART;
    sigaction(signal_number, &action, nullptr);
}

void on_ending_signal(int signal_number)
{
    leave_key_mode(Unread::kept);
    // From the background, under TOSTOP, the write would stop us here with
    // our signals held.
    if (line_open != 0 && terminal_is_ours(STDOUT_FILENO)) {
        end_line();
    }
    act_by_default(signal_number);
}

void on_stop(int signal_number)
{
    ErrnoKept const kept;
    // The rest of the job stops at once, and its shell may already have taken
    // the terminal back and put its own mode in place: that one stays.
    if (terminal_is_ours(STDIN_FILENO)) {
        leave_key_mode(Unread::kept);
    }
    in_mode = 0;
    act_by_default(signal_number);
    // Continued: stop by this handler again next time.
    catch_signal(signal_number, on_stop);
}

// After `fg` the shell has put its own mode back; a job left in the
// background keeps its hands off the terminal.
void on_continue(int)
{
    ErrnoKept const kept;
    if (waiting != 0) {
        enter_key_mode();
    }
}

bool ignored_at_entry(int signal_number)
{
    struct sigaction now = {};
    sigaction(signal_number, nullptr, &now);
    return now.sa_handler == SIG_IGN;
}

// A signal the caller ignores stays ignored. SIGCONT continues us whatever
// its action, so it is always caught, to put key mode back.
void catch_signals()
{
    sigemptyset(&caught);
    sigaddset(&caught, SIGCONT);
    if (!ignored_at_entry(SIGTSTP)) {
        sigaddset(&caught, SIGTSTP);
    }
    for (int const signal_number : ending_signals) {
        if (!ignored_at_entry(signal_number)) {
            sigaddset(&caught, signal_number);
        }
    }
#ifdef SIGRTMIN
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
        if (!ignored_at_entry(signal_number)) {
            sigaddset(&caught, signal_number);
        }
    }
#endif
    // Every handler holds all the others off, so none runs inside another.
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        if (signal_number == SIGTSTP || signal_number == SIGCONT) {
            continue;
        }
        if (sigismember(&caught, signal_number) == 1) {
            catch_signal(signal_number, on_ending_signal);
        }
    }
    if (sigismember(&caught, SIGTSTP) == 1) {
        catch_signal(SIGTSTP, on_stop);
    }
    catch_signal(SIGCONT, on_continue);
}

// Takes up to `size` bytes once input arrives within `limit_ms`: the count,
// 0 when none came in time or input has ended, -1 on an error. Waiting in
// poll() also waits on a terminal left non-blocking, without touching its flags.
ssize_t take_input(char* bytes, std::size_t size, int limit_ms)
{
    for (;;) {
        pollfd ready{STDIN_FILENO, POLLIN, 0};
        int const events = poll(&ready, 1, limit_ms);
        if (events == 0) {
            return 0;
        }
        if (events > 0) {
            ssize_t const taken = read(STDIN_FILENO, bytes, size);
            if (taken >= 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) {
                return taken;
            }
        } else if (errno != EINTR) {
            return -1;
        }
    }
}

// Follows the input for the marks around a paste, which may come split.
class PasteMarks {
  public:
    // A start mark begun beyond a lone Escape, itself a key, is a paste
    // whose mark came split.
    bool inside() const { return inside_ || matched_ >= 2; }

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

// The signal of the first of these bytes that the terminal, as we found it,
// takes for a signal key; 0 if none is.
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

// Does what the terminal does for a signal key, once key mode is gone, so
// that nothing ends or stops with it in place. A signal the caller ignores
// does nothing, nor does the suspend key without job control (not our
// controlling terminal): nobody could continue us.
void act_on_signal_key(int signal_number)
{
    bool const no_job_control = signal_number == SIGTSTP && tcgetpgrp(STDIN_FILENO) == -1;
    if (sigismember(&caught, signal_number) != 1 || no_job_control) {
        return;
    }
    {
        SignalsHeld const held;
        leave_key_mode(Unread::dropped); // as the terminal's interrupt drops it
    }
    kill(0, signal_number);
    // Continued, or never stopped (an orphaned group): the wait goes on.
    SignalsHeld const held;
    enter_key_mode();
}

// A key such as an arrow sends several bytes and a paste many: take them as
// long as they keep coming, so that none is left for the shell. Bytes that
// hold a signal key are no key press: the key acts, they are dropped with
// it, as the terminal drops its input at that key, and a new press is
// awaited if the wait goes on.
void take_key_press()
{
    char bytes[256];
    PasteMarks marks;
    int limit = no_limit;
    for (;;) {
        ssize_t const taken = take_input(bytes, sizeof bytes, limit);
        if (taken <= 0) {
            return;
        }
        // What a paste holds is text, whatever its bytes.
        bool const pasted = marks.follow(bytes, static_cast<std::size_t>(taken));
        int const signal_number = pasted ? 0 : signal_key_in(bytes, static_cast<std::size_t>(taken));
        if (signal_number != 0) {
            act_on_signal_key(signal_number);
            marks = PasteMarks();
            limit = no_limit;
        } else {
            limit = marks.inside() ? paste_silence_ms : settle_ms;
        }
    }
}

// The line stays open to the handlers until its end is written, so that one
// of them ends it, and never twice. SIGPIPE and SIGXFSZ stay unblocked: our
// write ignores them, and held they would come after it.
void end_line_of_wait()
{
    sigset_t held = caught;
    sigdelset(&held, SIGPIPE);
    sigdelset(&held, SIGXFSZ);
    SignalsHeld const hold(held);
    end_line();
    line_open = 0;
}

void wait_for_key_press()
{
    char const* const term = std::getenv("TERM");
    marks_pastes = term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0 ? 1 : 0;
    line_open = 1; // before any handler can see it
    catch_signals();
    {
        SignalsHeld const held;
        waiting = 1;
        enter_key_mode();
    }

    take_key_press();

    {
        SignalsHeld const held;
        waiting = 0;
        leave_key_mode(Unread::dropped); // whatever came after the settle time
    }
    end_line_of_wait();
}

} // namespace

int main()
{
    say(message, sizeof message - 1);
    if (tcgetattr(STDIN_FILENO, &saved) == 0) {
        wait_for_key_press();
    } else {
        char byte;
        [[maybe_unused]] ssize_t const taken = take_input(&byte, 1, no_limit);
        end_line();
    }
    return 0;
}
