// Asks for one whole number and says whether it is odd or even.
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <iostream>
#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>

namespace {

// A terminal an earlier program left non-blocking fails the read at once. Its
// flags belong to the open file description the shell shares, so the read
// goes through a fresh, blocking description of the same terminal instead.
void read_terminal_blocking()
{
    int const flags = fcntl(STDIN_FILENO, F_GETFL);
    if (flags == -1 || (flags & O_NONBLOCK) == 0) {
        return;
    }
    char const* const name = ttyname(STDIN_FILENO); // none for a pipe or a file
    int const fresh = name != nullptr ? open(name, (flags & O_ACCMODE) | O_NOCTTY) : -1;
    if (fresh != -1) {
        dup2(fresh, STDIN_FILENO);
        close(fresh);
    }
}

} // namespace
#endif

int main()
{
#ifndef _WIN32
    read_terminal_blocking();
    // A reader gone or an output file over its size limit must cost neither
    // the pause step nor the exit status. Caught rather than ignored, so the
    // pause command starts with these signals in their default state.
    for (int const signal_number : {SIGPIPE, SIGXFSZ}) {
        std::signal(signal_number, [](int) {});
    }
#endif
    std::cout << "Donnez un entier : ";
    std::int32_t number = 0;
    // On overflow the library stores the nearest limit; a failed read counts as 0: even.
    if (!(std::cin >> number)) {
        number = 0;
    }
    std::cout << ((number & 1) != 0 ? "Il est impair." : " Il est pair.") << std::endl << std::endl;
    // What the pause command makes of it changes nothing here.
    [[maybe_unused]] int const pause_status = std::system("pause");
    return 0;
}
