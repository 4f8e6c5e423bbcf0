// Asks for one whole number and says whether it is odd or even.
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <iostream>
#ifndef _WIN32
#include <poll.h>
#include <streambuf>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace {

#ifndef _WIN32
// An earlier program may have left our streams non-blocking, in the file
// description we share with the shell, so the flags stay as they are: where
// a blocking call would have waited, we wait in poll().
void wait_for(int descriptor, short events)
{
    pollfd ready{descriptor, events, 0};
    while (poll(&ready, 1, -1) == -1 && errno == EINTR) {
    }
}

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
            wait_for(STDIN_FILENO, POLLIN);
        }
    }
};

// stdout with the waiting added, unbuffered as the library's own is here.
class WaitingOutput : public std::streambuf {
  protected:
    int_type overflow(int_type byte) override
    {
        char const text = traits_type::to_char_type(byte);
        return traits_type::eq_int_type(byte, traits_type::eof()) || put(&text, 1)
                   ? traits_type::not_eof(byte)
                   : traits_type::eof();
    }
    std::streamsize xsputn(char const* text, std::streamsize size) override
    {
        return put(text, static_cast<std::size_t>(size)) ? size : 0;
    }

  private:
    static bool put(char const* text, std::size_t size)
    {
        while (size > 0) {
            ssize_t const written = write(STDOUT_FILENO, text, size);
            if (written >= 0) {
                text += written;
                size -= static_cast<std::size_t>(written);
            } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
                wait_for(STDOUT_FILENO, POLLOUT);
            } else if (errno != EINTR) {
                return false;
            }
        }
        return true;
    }
};

// As system("pause") does, but by fork: a stop at any instant, even before
// the shell's exec, stops us with it, and `fg` resumes both.
void run_pause()
{
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction interrupt_before = {};
    struct sigaction quit_before = {};
    sigaction(SIGINT, &ignore, &interrupt_before);
    sigaction(SIGQUIT, &ignore, &quit_before);
    sigset_t child_ended;
    sigemptyset(&child_ended);
    sigaddset(&child_ended, SIGCHLD);
    sigset_t mask_before;
    sigprocmask(SIG_BLOCK, &child_ended, &mask_before);
    pid_t const child = fork();
    if (child == 0) {
        sigaction(SIGINT, &interrupt_before, nullptr);
        sigaction(SIGQUIT, &quit_before, nullptr);
        sigprocmask(SIG_SETMASK, &mask_before, nullptr);
        execl("/bin/sh", "sh", "-c", "pause", static_cast<char*>(nullptr));
        _exit(127);
    }
    if (child > 0) {
        // Our handlers restart it (signal() has BSD semantics here).
        waitpid(child, nullptr, 0);
    }
    sigaction(SIGINT, &interrupt_before, nullptr);
    sigaction(SIGQUIT, &quit_before, nullptr);
    sigprocmask(SIG_SETMASK, &mask_before, nullptr);
}
#endif

} // namespace

int main()
{
#ifndef _WIN32
    // A reader gone or an output file over its size limit must cost neither
    // the pause step nor the exit status. Caught rather than ignored, so the
    // pause command starts with these signals as the caller gave them.
    for (int const signal_number : {SIGPIPE, SIGXFSZ}) {
        if (std::signal(signal_number, [](int) {}) == SIG_IGN) {
            std::signal(signal_number, SIG_IGN);
        }
    }
    WaitingInput input;
    WaitingOutput output;
    std::streambuf* const library_input = std::cin.rdbuf(&input);
    std::streambuf* const library_output = std::cout.rdbuf(&output);
#endif
    std::cout << "Donnez un entier : ";
    std::int32_t number = 0;
    // On overflow the library stores the nearest limit; a failed read counts as 0: even.
    if (!(std::cin >> number)) {
        number = 0;
    }
    std::cout << ((number & 1) != 0 ? "Il est impair." : " Il est pair.") << std::endl << std::endl;
#ifndef _WIN32
    // The streams outlive ours; all our output is out.
    std::cin.rdbuf(library_input);
    std::cout.rdbuf(library_output);
    run_pause();
#else
    // What the pause command makes of it changes nothing here.
    [[maybe_unused]] int const pause_status = std::system("pause");
#endif
    return 0;
}
