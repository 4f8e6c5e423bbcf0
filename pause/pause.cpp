// Stand-in for the "pause" command that POSIX shells lack: says so, waits for
// one key press, and gives the terminal back exactly as it found it.
#include <csignal>
#include <cstdio>
#include <initializer_list>
#include <termios.h>
#include <unistd.h>

namespace {

termios saved; // the terminal as we found it

void restore_and_die(int signal_number)
{
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    std::signal(signal_number, SIG_DFL);
    std::raise(signal_number);
}

void wait_for_key_press()
{
    struct sigaction on_interrupt = {};
    on_interrupt.sa_handler = restore_and_die;
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(signal_number, &on_interrupt, nullptr);
    }

    termios raw = saved;
    raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);

    // A key such as an arrow arrives as several bytes at once; one read takes
    // them all, so nothing is left over for the shell.
    char key[64];
    [[maybe_unused]] ssize_t const taken = read(STDIN_FILENO, key, sizeof key);

    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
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
        [[maybe_unused]] ssize_t const taken = read(STDIN_FILENO, &byte, 1);
    }

    std::fputs("\n", stdout);
    return 0;
}
