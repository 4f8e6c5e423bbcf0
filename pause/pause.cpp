// Stand-in for the "pause" command that POSIX shells lack: says so, waits for
// one key press, and gives the terminal back exactly as it found it, whatever
// ends the wait.
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The bytes of one key or of one paste, even split by a slow link, follow
// each other well within this; a person's next key press comes later.
constexpr int settle_ms = 100;
constexpr int no_limit = -1;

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

termios saved;                          // the terminal as we found it
volatile std::sig_atomic_t waiting = 0; // for a key press
volatile std::sig_atomic_t in_mode = 0; // our mode is in place
sigset_t caught;                        // every signal we handle

bool in_foreground()
{
    return tcgetpgrp(STDIN_FILENO) == getpgrp();
}

// With SIGTTOU blocked, a change made from the background does not stop us.
void set_terminal(termios const& settings, int when)
{
    sigset_t ttou;
    sigset_t before;
    sigemptyset(&ttou);
    sigaddset(&ttou, SIGTTOU);
    sigprocmask(SIG_BLOCK, &ttou, &before);
    tcsetattr(STDIN_FILENO, when, &settings);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

// No echo and no line editing, so one key ends the wait; ISIG stays on, so
// Ctrl-C and Ctrl-Z do what they always do. Only the foreground may change the
// mode of the terminal its shell shares.
void enter_key_mode()
{
    if (!in_foreground()) {
        return;
    }
    termios key_mode = saved;
    key_mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    key_mode.c_cc[VMIN] = 1;
    key_mode.c_cc[VTIME] = 0;
    in_mode = 1;
    set_terminal(key_mode, TCSANOW);
}

void leave_key_mode(int when)
{
    if (in_mode != 0) {
        set_terminal(saved, when);
        in_mode = 0;
    }
}

// Ends or stops the process by the signal's own default action, so that the
// caller sees the true cause.
void act_by_default(int signal_number)
{
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal_number);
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
    leave_key_mode(TCSANOW);
    act_by_default(signal_number);
}

void on_stop(int signal_number)
{
    // The rest of the job stops at once, and its shell may already have taken
    // the terminal back and put its own mode in place: that one stays.
    if (in_foreground()) {
        leave_key_mode(TCSANOW);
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
    if (waiting != 0) {
        enter_key_mode();
    }
}

void catch_signals()
{
    sigemptyset(&caught);
    sigaddset(&caught, SIGTSTP);
    sigaddset(&caught, SIGCONT);
    for (int const signal_number : ending_signals) {
        sigaddset(&caught, signal_number);
    }
#ifdef SIGRTMIN
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
        sigaddset(&caught, signal_number);
    }
#endif
    // Every handler holds all the others off, so none runs inside another.
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        if (signal_number != SIGTSTP && signal_number != SIGCONT &&
            sigismember(&caught, signal_number) == 1) {
            catch_signal(signal_number, on_ending_signal);
        }
    }
    catch_signal(SIGTSTP, on_stop);
    catch_signal(SIGCONT, on_continue);
}

// Holds the caught signals off while the mode changes, so that a handler
// never sees it half done.
class SignalsHeld {
  public:
    SignalsHeld() { sigprocmask(SIG_BLOCK, &caught, &before_); }
    ~SignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
    SignalsHeld(SignalsHeld const&) = delete;
    SignalsHeld& operator=(SignalsHeld const&) = delete;

  private:
    sigset_t before_;
};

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

void wait_for_key_press()
{
    catch_signals();
    {
        SignalsHeld const held;
        waiting = 1;
        enter_key_mode();
    }

    // A key such as an arrow sends several bytes and a paste many: take them
    // as long as they keep coming, so that none is left for the shell.
    char bytes[256];
    if (take_input(bytes, sizeof bytes, no_limit) > 0) {
        while (take_input(bytes, sizeof bytes, settle_ms) > 0) {
        }
    }

    SignalsHeld const held;
    waiting = 0;
    leave_key_mode(TCSAFLUSH); // and drops whatever came after the settle time
}

} // namespace

int main()
{
    std::fputs("Appuyez sur une touche pour continuer...", stdout);
    std::fflush(stdout);

    if (tcgetattr(STDIN_FILENO, &saved) == 0) {
        wait_for_key_press();
    } else {
        char byte;
        [[maybe_unused]] ssize_t const taken = take_input(&byte, 1, no_limit);
    }

    std::fputs("\n", stdout);
    return 0;
}
