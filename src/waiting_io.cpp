#include "waiting_io.hpp"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace waiting_io {

bool wait_for(int descriptor, short events, int limit_ms)
{
    pollfd ready{descriptor, events, 0};
    for (;;) {
        int const count = poll(&ready, 1, limit_ms);
        // Only EINTR polls again; a timeout (0) or another error (-1) gives false.
        if (count >= 0 || errno != EINTR) {
            // POLLERR and POLLHUP count as ready too, so the write that follows meets the error
            // itself.
            return count > 0;
        }
    }
}

bool write_all(int descriptor, char const* text, std::size_t size, int limit_ms)
{
    while (size > 0) {
        // Asked first under a limit: a blocking write held by Ctrl-S never returns.
        if (limit_ms != no_limit && !wait_for(descriptor, POLLOUT, limit_ms)) {
            return false;
        }
        ssize_t const written = write(descriptor, text, size);
        // No progress is an error, as for any careful writer: it would loop for ever.
        if (written == 0) {
            return false;
        }
        if (written > 0) {
            text += written;
            size -= static_cast<std::size_t>(written);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!wait_for(descriptor, POLLOUT, limit_ms)) {
                return false;
            }
        } else if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

} // namespace waiting_io
