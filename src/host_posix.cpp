// The POSIX host: standard streams that wait where a blocking call would,
// and "pause" run as system() runs it, by fork and exec of /bin/sh, which
// execs the pause in turn: the job is us and the pause, and what would stop,
// continue or end us is passed on to the pause and followed once it has.
#include "host.hpp"

#include "ending_signals.hpp"
#include "pause_contract.hpp"
#include "waiting_io.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <poll.h>
#include <streambuf>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

// ---- The standard streams ----

// The library's stdin, with the waiting added: std::cin's formatted read
// stays the reader and what follows the number stays unread.
class WaitingInput : public std::streambuf {
  protected:
    int_type underflow() override
    {
        int const byte = take();
        return byte == EOF ? traits_type::eof() : std::ungetc(byte, stdin);
    }
    int_type uflow() override
    {
        int const byte = take();
        return byte == EOF ? traits_type::eof() : byte;
    }

  private:
    // Without line editing a terminal's read of 0 means nothing yet; once it
    // has hung up, tcgetattr fails and the 0 is the end.
    static int take()
    {
        for (;;) {
            int const byte = std::getc(stdin);
            if (byte != EOF) {
                return byte;
            }
            bool const again = std::ferror(stdin) != 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
            termios mode{};
            bool const nothing_yet =
                std::feof(stdin) != 0 && tcgetattr(STDIN_FILENO, &mode) == 0 && (mode.c_lflag & ICANON) == 0;
            if (!again && !nothing_yet) {
                return EOF;
            }
            std::clearerr(stdin);
            waiting_io::wait_for(STDIN_FILENO, POLLIN);
        }
    }
};

// stdout with the waiting added, unbuffered as the library's own is here.
class WaitingOutput : public std::streambuf {
  protected:
    int_type overflow(int_type byte) override
    {
        char const text = traits_type::to_char_type(byte);
        return traits_type::eq_int_type(byte, traits_type::eof()) ||
                       waiting_io::write_all(STDOUT_FILENO, &text, 1)
                   ? traits_type::not_eof(byte)
                   : traits_type::eof();
    }
    std::streamsize xsputn(char const* text, std::streamsize size) override
    {
        return waiting_io::write_all(STDOUT_FILENO, text, static_cast<std::size_t>(size)) ? size : 0;
    }
};

WaitingInput waiting_input;
WaitingOutput waiting_output;
std::streambuf* library_input = nullptr;
std::streambuf* library_output = nullptr;

// ---- The pause's job ----

bool ignored_or_blocked(int signal_number, sigset_t const& caller_mask)
{
    struct sigaction now = {};
    sigaction(signal_number, nullptr, &now);
    return now.sa_handler == SIG_IGN || sigismember(&caller_mask, signal_number) == 1;
}

// The signals we take in turn while the pause runs: SIGCHLD; the interrupt
// and quit keys, which we ignore as system() does; and those that would stop,
// continue or end us, which we pass on. What the caller blocks stays so; what
// it ignores, taken too since blocked, is let go as it comes.
sigset_t watched_signals(sigset_t const& caller_mask)
{
    sigset_t watched;
    sigemptyset(&watched);
    auto watch = [&](int signal_number) {
        if (sigismember(&caller_mask, signal_number) != 1) {
            sigaddset(&watched, signal_number);
        }
    };
    watch(SIGTSTP);
    watch(SIGCONT);
    for (int const signal_number : ending_signals) {
        watch(signal_number);
    }
    for (int signal_number = SIGRTMIN; signal_number <= SIGRTMAX; ++signal_number) {
        watch(signal_number);
    }
    sigaddset(&watched, SIGCHLD);
    return watched;
}

// A SIGCONT pending for us: whatever stopped the pause has been undone.
bool continue_pending()
{
    sigset_t pending;
    return sigpending(&pending) == 0 && sigismember(&pending, SIGCONT) == 1;
}

// Where the pause was stopped or ended with no chance to give the mode back.
void give_mode_back(termios const& at_start)
{
    termios now{};
    if (tcgetattr(STDIN_FILENO, &now) != 0 || !pause_contract::is_key_mode(now) ||
        pause_contract::is_key_mode(at_start)) {
        return;
    }
    // From the background too, as the pause itself would.
    sigset_t no_tty_stop;
    sigemptyset(&no_tty_stop);
    sigaddset(&no_tty_stop, SIGTTOU);
    sigset_t before;
    sigprocmask(SIG_BLOCK, &no_tty_stop, &before);
    tcsetattr(STDIN_FILENO, TCSANOW, &at_start);
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

// By the signal that stopped or ended the pause, so that the shell sees the
// same; SIGSTOP where the caller ignores or blocks that one.
void act_by_default(int signal_number, sigset_t const& caller_mask)
{
    if (ignored_or_blocked(signal_number, caller_mask)) {
        signal_number = SIGSTOP;
    }
    struct sigaction by_default = {};
    by_default.sa_handler = SIG_DFL;
    struct sigaction before = {};
    sigaction(signal_number, &by_default, &before);
    sigset_t just_this;
    sigemptyset(&just_this);
    sigaddset(&just_this, signal_number);
    // Raised while blocked, so that one pending already makes one stop, not two.
    raise(signal_number);
    sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    // Continued.
    sigprocmask(SIG_BLOCK, &just_this, nullptr);
    sigaction(signal_number, &before, nullptr);
}

// The child: /bin/sh as the caller would start it, told to become the pause.
[[noreturn]] void become_the_pause(sigset_t const& caller_mask, struct sigaction const& sigchld_before,
                                   int job_socket)
{
    sigaction(SIGCHLD, &sigchld_before, nullptr);
    // What the caller ignores is set ignored again: qemu-user keeps that
    // to itself, and /bin/sh would meet those signals in their default.
    for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
        struct sigaction now = {};
        if (sigaction(signal_number, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) {
            sigaction(signal_number, &now, nullptr);
        }
    }
    if (job_socket >= 0 && fcntl(job_socket, F_SETFD, 0) == 0) {
        char number[16];
        std::snprintf(number, sizeof number, "%d", job_socket);
        setenv(pause_contract::job_socket_variable, number, 1);
    }
    sigprocmask(SIG_SETMASK, &caller_mask, nullptr);
    // exec: no shell stays between us and the pause, whatever /bin/sh is.
    execl("/bin/sh", "sh", "-c", "exec pause", static_cast<char*>(nullptr));
    _exit(127);
}

} // namespace

namespace host {

void prepare_streams()
{
    // A reader gone or an output file over its size limit must cost neither
    // the pause step nor the exit status. Caught rather than ignored, so the
    // pause command starts with these signals as the caller gave them.
    for (int const signal_number : {SIGPIPE, SIGXFSZ}) {
        if (std::signal(signal_number, [](int) {}) == SIG_IGN) {
            std::signal(signal_number, SIG_IGN);
        }
    }
    library_input = std::cin.rdbuf(&waiting_input);
    library_output = std::cout.rdbuf(&waiting_output);
}

void run_pause()
{
    // The streams outlive ours; all our output is out.
    std::cin.rdbuf(library_input);
    std::cout.rdbuf(library_output);

    sigset_t caller_mask;
    sigprocmask(SIG_SETMASK, nullptr, &caller_mask);
    sigset_t const watched = watched_signals(caller_mask);
    // Ignored, SIGCHLD would reap the child unseen.
    struct sigaction by_default = {};
    by_default.sa_handler = SIG_DFL;
    struct sigaction sigchld_before = {};
    sigaction(SIGCHLD, &by_default, &sigchld_before);
    termios at_start{};
    bool const at_a_terminal = tcgetattr(STDIN_FILENO, &at_start) == 0;
    int job_socket[2] = {-1, -1};
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, job_socket) != 0) {
        job_socket[0] = job_socket[1] = -1;
    }

    // Blocked from before the fork, so that a signal key's signal is never lost.
    sigprocmask(SIG_BLOCK, &watched, nullptr);
    pid_t const child = fork();
    if (child == 0) {
        become_the_pause(caller_mask, sigchld_before, job_socket[1]);
    }
    if (job_socket[1] >= 0) {
        close(job_socket[1]);
    }
    int ending = 0;
    int status = 0;
    while (child > 0) {
        siginfo_t info{};
        int const signal_number = sigwaitinfo(&watched, &info);
        if (signal_number != SIGCHLD && ignored_or_blocked(signal_number, caller_mask)) {
            continue;
        }
        if (signal_number == SIGCHLD) {
            pid_t const changed = waitpid(child, &status, WNOHANG | WUNTRACED);
            if (changed == child && WIFSTOPPED(status)) {
                if (at_a_terminal) {
                    give_mode_back(at_start);
                }
                // A continue since has undone it. (Only a race reaches this:
                // the job continued between the pause's stop and our look.)
                if (!continue_pending()) {
                    act_by_default(WSTOPSIG(status), caller_mask);
                }
            } else if (changed == child || (changed == -1 && errno == ECHILD)) {
                break;
            }
        } else if (signal_number == SIGINT || signal_number == SIGQUIT) {
            // From the terminal, to the whole job: the pause may have missed it.
            if (info.si_code == SI_KERNEL && job_socket[0] >= 0) {
                char const key_signal = static_cast<char>(signal_number);
                send(job_socket[0], &key_signal, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            }
        } else if (signal_number > 0) {
            if (signal_number != SIGTSTP && signal_number != SIGCONT && ending == 0) {
                ending = signal_number;
            }
            kill(child, signal_number);
        }
    }
    if (at_a_terminal) {
        give_mode_back(at_start);
    }
    if (job_socket[0] >= 0) {
        close(job_socket[0]);
    }
    // The interrupt and quit keys stay ignored until the pause is over.
    timespec const now{0, 0};
    sigset_t keys;
    sigemptyset(&keys);
    sigaddset(&keys, SIGINT);
    sigaddset(&keys, SIGQUIT);
    while (sigtimedwait(&keys, nullptr, &now) > 0) {
    }
    sigaction(SIGCHLD, &sigchld_before, nullptr);
    if (ending != 0) {
        act_by_default(WIFSIGNALED(status) ? WTERMSIG(status) : ending, caller_mask);
    }
    sigprocmask(SIG_SETMASK, &caller_mask, nullptr);
}

} // namespace host
