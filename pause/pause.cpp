// Stand-in for the "pause" command that POSIX shells lack: says so, waits for
// one key press, and gives the terminal back exactly as it found it, whatever
// ends the wait.
//
// Key mode: no echo, no line editing, no signal keys, no extensions, so one
// key ends the wait; pastes marked where TERM names a terminal that can mark
// them. It is ours to set while we are in the foreground, or when the
// terminal is not our controlling one (a new session: no job control
// applies). The mode we give back is the one we found, or the one the
// terminal had when `fg` resumed us (the shell's, or set by stty meanwhile).
//
// What each event does in each state; stopped, we are as in the background
// until SIGCONT. Away from a terminal, one byte (or none, at the end of
// input) ends the wait and signals act as they would. The tests' rows name
// these cells.
//
// | event                  | key mode in place             | in the background             |
// |------------------------|-------------------------------|-------------------------------|
// | a key                  | ends the wait: mode back, all | left unread, for the shell    |
// |                        | of its bytes taken            |                               |
// | a signal key           | mode back, input dropped, the | the shell's to act on         |
// |                        | signal raised in our group    |                               |
// | an ending signal       | mode back, line ended, ends   | ends us; the line ended only  |
// |                        | us by that signal             | where a write cannot stop us  |
// | SIGTSTP                | mode back while the terminal  | stops us                      |
// |                        | still has it, stops us unless |                               |
// |                        | a SIGCONT came meanwhile; key |                               |
// |                        | mode again if no stop came    |                               |
// | SIGSTOP, then SIGCONT  | key mode again, if the        | waits on                      |
// |                        | terminal lost it              |                               |
// | SIGCONT in the         | mode back while the terminal  | waits on, mode left alone     |
// | background             | still has it; waits on        |                               |
// | SIGCONT in the         | (still in place: nothing)     | key mode, from the terminal's |
// | foreground             |                               | mode at that moment           |
// | the foreground back,   | -                             | the same, within the settle   |
// | unannounced (bash fg)  |                               | time                          |
//
// A stop gives the mode back while the terminal is ours; once the shell
// has taken it, only if it still has ours, so that the mode the shell puts
// in place (bash's) stays.
// An ending signal's own writes wait at most the settle time: output held
// by Ctrl-S cannot hold the end.
// Inside a marked paste a signal key's byte is text.
//
// In every state a signal ignored at entry stays ignored, as the caller
// wants, and our own output never ends us: when it cannot be written (no
// reader, a file at its size limit) it is lost and the wait goes on.
//
// Functions marked [handlers] are reached from signal handlers: they make
// async-signal-safe calls only.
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

// ---- Output ----

constexpr char message[] = "Appuyez sur une touche pour continuer...";
// Bracketed paste: while it is on, the terminal sends a paste between marks.
constexpr char marking_on[] = "\x1b[?2004h";
constexpr char marking_off[] = "\x1b[?2004l";
constexpr char paste_start[] = "\x1b[200~";
constexpr char paste_end[] = "\x1b[201~";

// Set once a signal is ending us: the handler holds every other signal off,
// so a write that output held by Ctrl-S could keep for ever must not wait.
volatile std::sig_atomic_t ending = 0;

// Writes all of it, waiting in poll() where a blocking write would wait, so
// that a descriptor an earlier program left non-blocking loses nothing and
// keeps its flags. Our writes ignore SIGPIPE and SIGXFSZ: a reader gone or a
// file at its size limit loses the text, not the wait. Once we are ending,
// what cannot be written within the settle time is lost, not the end.
// [handlers]
void say(int descriptor, char const* text, std::size_t size)
{
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction pipe_before = {};
    struct sigaction size_before = {};
    sigaction(SIGPIPE, &ignore, &pipe_before);
    sigaction(SIGXFSZ, &ignore, &size_before);
    while (size > 0) {
        pollfd writable{descriptor, POLLOUT, 0};
        if (ending != 0 && poll(&writable, 1, settle_ms) != 1) {
            break;
        }
        ssize_t const written = write(descriptor, text, size);
        if (written >= 0) {
            text += written;
            size -= static_cast<std::size_t>(written);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd ready{descriptor, POLLOUT, 0};
            poll(&ready, 1, no_limit);
        } else if (errno != EINTR) {
            break;
        }
    }
    sigaction(SIGPIPE, &pipe_before, nullptr);
    sigaction(SIGXFSZ, &size_before, nullptr);
}

// [handlers]
void end_line()
{
    say(STDOUT_FILENO, "\n", 1);
}

// ---- Signal plumbing ----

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

sigset_t caught; // every signal we handle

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

// [handlers]
sigset_t just(int signal_number)
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal_number);
    return set;
}

// Holds signals off (by default every one we catch) while the mode changes,
// so that a handler never sees it half done; never around a write, which
// output stopped by Ctrl-S may hold for ever. [handlers]
class SignalsHeld {
  public:
    explicit SignalsHeld(sigset_t const& held = caught) { sigprocmask(SIG_BLOCK, &held, &before_); }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
    SignalsHeld(SignalsHeld const&) = delete;
    SignalsHeld& operator=(SignalsHeld const&) = delete;

    // The mask the hold goes back to.
    sigset_t const& before() const { return before_; }

  private:
    sigset_t before_;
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

// Every handler holds all the others off, so none runs inside another. [handlers]
void catch_signal(int signal_number, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_mask = caught;
    action.sa_flags = SA_RESTART;
    sigaction(signal_number, &action, nullptr);
}

// [handlers]
bool ignored_at_entry(int signal_number)
{
    struct sigaction now = {};
    sigaction(signal_number, nullptr, &now);
    return now.sa_handler == SIG_IGN;
}

// ---- Terminal mode ----

termios saved;                               // the mode to give back
termios key_mode;                            // ours, as the terminal took it
volatile std::sig_atomic_t waiting = 0;      // for a key press
volatile std::sig_atomic_t line_open = 0;    // our message's line not ended yet
volatile std::sig_atomic_t in_mode = 0;      // key mode set and not undone
volatile std::sig_atomic_t marks_pastes = 0; // the terminal can mark pastes
volatile std::sig_atomic_t marks_on = 0;     // we asked it to, and not yet to stop

// Only the foreground may change the mode of the terminal its shell shares,
// or write to it under TOSTOP. What is not our controlling terminal (ENOTTY:
// another session's, or no terminal) has no job control over us: it is ours.
// [handlers]
bool terminal_is_ours(int descriptor)
{
    pid_t const group = tcgetpgrp(descriptor);
    return group == getpgrp() || (group == -1 && errno == ENOTTY);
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
    return in_mode != 0 && tcgetattr(STDIN_FILENO, &now) == 0 && same_mode(now, key_mode);
}

enum class Unread { kept, dropped };

// With SIGTTOU held, a change made from the background does not stop us.
// Never TCSAFLUSH: it waits for the output, which Ctrl-S may hold for ever.
// [handlers]
bool set_terminal(termios const& settings, Unread unread)
{
    SignalsHeld const held(just(SIGTTOU));
    bool const set = tcsetattr(STDIN_FILENO, TCSANOW, &settings) == 0;
    if (unread == Unread::dropped) {
        tcflush(STDIN_FILENO, TCIFLUSH);
    }
    return set;
}

// Marking is asked of the terminal we read, since stdout may lead elsewhere.
// Marks are asked for and taken back while the signal keys work: output
// stopped by Ctrl-S holds the write until Ctrl-Q, or until an interrupt
// key, which also starts it again. [handlers]
void tell_terminal(char const* sequence, std::size_t size)
{
    SignalsHeld const held(just(SIGTTOU));
    say(STDIN_FILENO, sequence, size);
}

// [handlers]
void start_marks()
{
    if (marks_pastes != 0 && marks_on == 0) {
        tell_terminal(marking_on, sizeof marking_on - 1);
        marks_on = 1;
    }
}

// [handlers]
void stop_marks()
{
    if (marks_on != 0) {
        tell_terminal(marking_off, sizeof marking_off - 1);
        marks_on = 0;
    }
}

// Key mode counts as in place only once the terminal took it. No signal
// keys: we act on them ourselves (take_key_press), so that the terminal is
// back before a stop, and so that they reach us where they would reach
// another session. [handlers]
void enter_key_mode()
{
    if (waiting == 0 || in_mode != 0 || !terminal_is_ours(STDIN_FILENO)) {
        return;
    }
    start_marks();
    {
        SignalsHeld const held;
        if (in_mode == 0 && terminal_is_ours(STDIN_FILENO)) {
            termios wanted = saved;
            wanted.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ISIG | IEXTEN);
            wanted.c_cc[VMIN] = 1;
            wanted.c_cc[VTIME] = 0;
            in_mode = set_terminal(wanted, Unread::kept) && tcgetattr(STDIN_FILENO, &key_mode) == 0 ? 1 : 0;
        }
    }
    if (in_mode == 0) {
        stop_marks(); // the foreground was lost meanwhile
    }
}

// Gives the terminal its mode back while it still has ours: once the shell
// has put its own in place (bash does when a job stops), that one stays.
// [handlers]
void leave_key_mode(Unread unread)
{
    bool given_back = false;
    {
        SignalsHeld const held;
        given_back = terminal_has_key_mode() && set_terminal(saved, unread);
        in_mode = 0;
    }
    if (given_back) {
        stop_marks();
    }
}

// [handlers]
void take_refusal(int) {}

// Changes the mode only while the terminal is ours: once the shell has taken
// it, the terminal refuses the change (SIGTTOU, caught for this call alone,
// so that it neither stops us nor makes the change again after fg).
// [handlers]
bool set_terminal_while_ours(termios const& settings)
{
    if (!terminal_is_ours(STDIN_FILENO)) {
        return false;
    }
    if (ignored_at_entry(SIGTTOU)) {
        return tcsetattr(STDIN_FILENO, TCSANOW, &settings) == 0; // nothing refuses it
    }
    struct sigaction refused = {};
    refused.sa_handler = take_refusal;
    struct sigaction before = {};
    sigaction(SIGTTOU, &refused, &before);
    bool const set = tcsetattr(STDIN_FILENO, TCSANOW, &settings) == 0;
    sigaction(SIGTTOU, &before, nullptr);
    return set;
}

// The rest of the job stops at once, and its shell may take the terminal
// back before we run, then put its own mode in place (bash does; dash puts
// none), which ours must not overwrite. So ours goes back while the
// terminal is still ours, or from the background only if it still has key
// mode: no wait there, since dash's prompt would have no echo meanwhile.
// [handlers]
void leave_key_mode_to_stop()
{
    bool given_back = false;
    {
        SignalsHeld const held;
        if (terminal_has_key_mode()) {
            given_back = set_terminal_while_ours(saved) ||
                         (terminal_has_key_mode() && set_terminal(saved, Unread::kept));
        }
        in_mode = 0;
    }
    if (given_back) {
        stop_marks();
    }
}

// ---- Handlers ----

// In the foreground, the terminal's mode now is the one to give back, unless
// it is still ours: the shell's, or what stty set while we were stopped. In
// the background, the shell's terminal gets its mode back if it still has
// ours (dash leaves it after SIGSTOP). [handlers]
void resume_wait()
{
    if (waiting == 0) {
        return;
    }
    if (!terminal_is_ours(STDIN_FILENO)) {
        leave_key_mode(Unread::kept); // continued in the background: never key mode at the prompt
        return;
    }
    if (terminal_has_key_mode()) {
        return;
    }
    termios now{};
    if (tcgetattr(STDIN_FILENO, &now) == 0) {
        saved = now;
    }
    in_mode = 0;
    enter_key_mode();
}

void on_ending_signal(int signal_number)
{
    ending = 1;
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
    leave_key_mode_to_stop();
    // A SIGCONT held meanwhile (a quick fg) has already continued the rest
    // of the job; our stop would discard it and leave us stopped alone.
    sigset_t pending;
    if (sigpending(&pending) != 0 || sigismember(&pending, SIGCONT) != 1) {
        act_by_default(signal_number);
    }
    // Continued, or never stopped (an orphaned group): stop by this handler
    // again next time, and wait on.
    catch_signal(signal_number, on_stop);
    resume_wait();
}

void on_continue(int)
{
    ErrnoKept const kept;
    resume_wait();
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

// ---- Input ----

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
    SignalsHeld const held; // SIGCONT may change the mode to give back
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
    leave_key_mode(Unread::dropped); // as the terminal's interrupt drops it
    kill(0, signal_number);
    // Continued, or never stopped (an orphaned group): the wait goes on.
    enter_key_mode();
}

// bash's `fg` of a job running in the background sends no SIGCONT, so the
// foreground can come back unannounced. Until it does, nothing is read (the
// input is the shell's, and the read would stop us), and we look again
// after each settle time; then key mode goes in place.
void wait_for_the_foreground()
{
    while (!terminal_is_ours(STDIN_FILENO)) {
        poll(nullptr, 0, settle_ms);
    }
    enter_key_mode();
}

// Waits for the first byte of a key press in the foreground: after any
// signal (SIGCONT in the background among them) we look at the foreground
// again, since bash's later fg sends none. Without key mode in place (the
// foreground lost while it was set) we also look after each settle time.
void wait_for_input()
{
    for (;;) {
        wait_for_the_foreground();
        pollfd ready{STDIN_FILENO, POLLIN, 0};
        int events = 0;
        {
            // Held until ppoll, so that a handler cannot take key mode away
            // between our look at it and the wait.
            SignalsHeld const held;
            timespec const settle{0, settle_ms * 1000000L};
            events = ppoll(&ready, 1, in_mode != 0 ? nullptr : &settle, &held.before());
        }
        if (events > 0 || (events < 0 && errno != EINTR)) {
            return;
        }
    }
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
        if (limit == no_limit) {
            wait_for_input();
        }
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

void wait_for_key_press()
{
    char const* const term = std::getenv("TERM");
    marks_pastes = term != nullptr && *term != '\0' && std::strcmp(term, "dumb") != 0 ? 1 : 0;
    line_open = 1; // before any handler can see it
    catch_signals();
    waiting = 1;
    enter_key_mode();

    take_key_press();

    waiting = 0;
    leave_key_mode(Unread::dropped); // whatever came after the settle time
    // Written with the handlers free: only a signal in the instant after the
    // write ends the line a second time.
    end_line();
    line_open = 0;
}

} // namespace

int main()
{
    say(STDOUT_FILENO, message, sizeof message - 1);
    if (tcgetattr(STDIN_FILENO, &saved) == 0) {
        wait_for_key_press();
    } else {
        char byte;
        [[maybe_unused]] ssize_t const taken = take_input(&byte, 1, no_limit);
        end_line();
    }
    return 0;
}
