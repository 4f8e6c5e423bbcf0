// The POSIX host: standard streams that wait where a blocking call would,
// and "pause" run as system() runs it, by fork and exec of /bin/sh, with the
// job kept whole: we stop or end only once the pause has given the terminal
// back, since the shell takes it back the moment we do.
#include "host.hpp"

#include "ending_signals.hpp"
#include "waiting_io.hpp"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <poll.h>
#include <streambuf>
#include <sys/wait.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif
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

// The signals we take in turn while the pause runs: those that would stop or
// end us, the interrupt and quit keys, which we ignore as system() does,
// the child's news, and SIGCONT, which tells a stop's news from before it.
// What the caller ignores or holds stays so.
sigset_t watched_signals(sigset_t const& caller_mask)
{
    sigset_t watched;
    sigemptyset(&watched);
    sigaddset(&watched, SIGCHLD);
    auto watch = [&](int signal_number) {
        if (!ignored_or_blocked(signal_number, caller_mask)) {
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
    return watched;
}

// Key mode has neither line editing nor echo.
bool looks_like_key_mode(termios const& mode)
{
    return (mode.c_lflag & (ICANON | ECHO)) == 0;
}

// A SIGCONT held for us: whatever stopped us since has been undone.
bool continue_pending()
{
    sigset_t pending;
    return sigpending(&pending) == 0 && sigismember(&pending, SIGCONT) == 1;
}

// The pause gives the terminal its mode back on its way to a stop or an
// end, but /bin/sh between us may stop or end at once: we wait for the mode
// (at most a second, for a pause that never does), while the terminal is
// still ours.
void wait_for_the_mode_back(termios const& at_start)
{
    if (looks_like_key_mode(at_start)) {
        return;
    }
    timespec const millisecond{0, 1000000L};
    for (int tries = 0; tries < 1000 && tcgetpgrp(STDIN_FILENO) == getpgrp(); ++tries) {
        termios now{};
        if (tcgetattr(STDIN_FILENO, &now) != 0 || !looks_like_key_mode(now)) {
            return;
        }
        nanosleep(&millisecond, nullptr);
    }
}

// /bin/sh may end before the pause it runs, which is then ours: it is given a
// second to give the terminal back, end its line and end.
void wait_for_the_rest()
{
    timespec const millisecond{0, 1000000L};
    for (int tries = 0; tries < 1000 && waitpid(-1, nullptr, WNOHANG) != -1; ++tries) {
        nanosleep(&millisecond, nullptr);
    }
}

// By the signal that stopped or ended the pause, so that the shell sees the
// same; SIGSTOP where the caller ignores or holds that one.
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
    // Raised while held, so that one pending already makes one stop, not two.
    raise(signal_number);
    sigprocmask(SIG_UNBLOCK, &just_this, nullptr);
    // Continued.
    sigprocmask(SIG_BLOCK, &just_this, nullptr);
    sigaction(signal_number, &before, nullptr);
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
    struct sigaction child_news_before = {};
    sigaction(SIGCHLD, &by_default, &child_news_before);
    termios at_start{};
    bool const at_a_terminal = tcgetattr(STDIN_FILENO, &at_start) == 0;

#ifdef __linux__
    // What the child leaves (the pause, once /bin/sh has ended) comes to us.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
#endif
    // Held from before the fork, so that no signal meets a half-made child.
    sigprocmask(SIG_BLOCK, &watched, nullptr);
    pid_t const child = fork();
    if (child == 0) {
        sigaction(SIGCHLD, &child_news_before, nullptr);
        // What the caller ignores is set ignored again: qemu-user keeps that
        // to itself, and /bin/sh would meet those signals in their default.
        for (int signal_number = 1; signal_number < NSIG; ++signal_number) {
            struct sigaction now = {};
            if (sigaction(signal_number, nullptr, &now) == 0 && now.sa_handler == SIG_IGN) {
                sigaction(signal_number, &now, nullptr);
            }
        }
        sigprocmask(SIG_SETMASK, &caller_mask, nullptr);
        execl("/bin/sh", "sh", "-c", "pause", static_cast<char*>(nullptr));
        _exit(127);
    }
    // We stop or end as the pause did, once it has given the terminal back.
    auto act_after_the_pause = [&](int signal_number) {
        if (at_a_terminal) {
            wait_for_the_mode_back(at_start);
        }
        act_by_default(signal_number, caller_mask);
    };
    // A stop that a continue has undone meanwhile is past: the group's
    // SIGSTOP, which may reach the child before us, stops us too.
    auto stop_after_the_pause = [&](int signal_number) {
        if (at_a_terminal) {
            wait_for_the_mode_back(at_start);
        }
        if (!continue_pending()) {
            act_by_default(signal_number, caller_mask);
        }
    };
    int ending = 0;
    if (child > 0) {
        // A signal key pressed before the child was there was meant for it
        // too. (Only a race reaches this: the schedule test's early Ctrl-C.)
        sigset_t early;
        sigpending(&early);
        for (int const key_signal : {SIGINT, SIGQUIT}) {
            if (sigismember(&watched, key_signal) == 1 && sigismember(&early, key_signal) == 1) {
                kill(child, key_signal);
            }
        }
        // A signal key's signal that the pause may not have met: dash, as
        // /bin/sh, catches it while it starts the pause by vfork, and the
        // child that becomes the pause takes it in dash's handler.
        int key_signal = 0;
        for (;;) {
            siginfo_t info{};
            timespec const grace{0, 20 * 1000000L};
            int const signal_number =
                key_signal != 0 ? sigtimedwait(&watched, &info, &grace) : sigwaitinfo(&watched, &info);
            if (signal_number == -1 && errno == EAGAIN) {
                // The job goes on past the key: the job is given it again, once.
                kill(0, key_signal);
                key_signal = 0;
            } else if ((signal_number == SIGINT || signal_number == SIGQUIT) && info.si_code == SI_KERNEL) {
                key_signal = key_signal != 0 ? key_signal : signal_number;
            } else if (signal_number == SIGCHLD) {
                int status = 0;
                pid_t const news = waitpid(child, &status, WNOHANG | WUNTRACED);
                // A continue since (the group's, that reached us before the
                // child) makes the news old: the job runs again. (Only a race
                // reaches this.)
                if (news == child && WIFSTOPPED(status) && !continue_pending()) {
                    stop_after_the_pause(WSTOPSIG(status));
                } else if (news == child || (news == -1 && errno == ECHILD)) {
                    break;
                }
            } else if (signal_number == SIGTSTP) {
                // Not waiting for the child's stop: a shell in vfork never stops.
                kill(child, SIGTSTP);
                stop_after_the_pause(SIGTSTP);
            } else if (signal_number > 0 && signal_number != SIGINT && signal_number != SIGQUIT &&
                       signal_number != SIGCONT) {
                ending = ending != 0 ? ending : signal_number;
                kill(child, signal_number); // it ends first, then we do
            }
        }
    }
    // The interrupt and quit keys stay ignored until the pause is over.
    timespec const now{0, 0};
    sigset_t keys;
    sigemptyset(&keys);
    sigaddset(&keys, SIGINT);
    sigaddset(&keys, SIGQUIT);
    while (sigtimedwait(&keys, nullptr, &now) > 0) {
    }
    if (ending != 0) {
        wait_for_the_rest();
    }
#ifdef __linux__
    prctl(PR_SET_CHILD_SUBREAPER, 0);
#endif
    sigaction(SIGCHLD, &child_news_before, nullptr);
    if (ending != 0) {
        act_after_the_pause(ending);
    }
    sigprocmask(SIG_SETMASK, &caller_mask, nullptr);
}

} // namespace host
