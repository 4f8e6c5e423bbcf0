// Preloaded into the pause: a terminal that refuses every change of mode.
#include <cerrno>
#include <termios.h>

extern "C" int tcsetattr(int, int, termios const*)
{
    errno = EIO;
    return -1;
}
