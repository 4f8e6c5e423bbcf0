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
#include <unistd.h>
#endif

namespace {

// True when the read failed only because a terminal an earlier program left
// non-blocking had nothing yet; then waits until input comes. The terminal's
// flags are shared with the shell, so they stay as they were found.
bool input_comes_later()
{
#ifndef _WIN32
    if (std::ferror(stdin) != 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && isatty(STDIN_FILENO) == 1) {
        pollfd ready{STDIN_FILENO, POLLIN, 0};
        while (poll(&ready, 1, -1) == -1 && errno == EINTR) {
        }
        std::clearerr(stdin);
        std::cin.clear();
        return true;
    }
#endif
    return false;
}

bool read_number(std::int32_t& number)
{
    while (!(std::cin >> number)) {
        if (!input_comes_later()) {
            return false;
        }
    }
    return true;
}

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
#endif
    std::cout << "Donnez un entier : ";
    std::int32_t number = 0;
    // On overflow the library stores the nearest limit; a failed read counts as 0: even.
    if (!read_number(number)) {
        number = 0;
    }
    std::cout << ((number & 1) != 0 ? "Il est impair." : " Il est pair.") << std::endl << std::endl;
    // What the pause command makes of it changes nothing here.
    [[maybe_unused]] int const pause_status = std::system("pause");
    return 0;
}
