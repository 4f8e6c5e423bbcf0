// Reads and writes that wait in poll() where a blocking call would wait: an
// earlier program may have left a descriptor we share with the shell
// non-blocking, and its flags stay as they are. Async-signal-safe.
#pragma once

#include <cstddef>

namespace waiting_io {

constexpr int no_limit = -1;

// True once the descriptor is ready for `events`, false past `limit_ms`.
bool wait_for(int descriptor, short events, int limit_ms = no_limit);

// Writes all of it; false on an error, or when a part cannot be written
// within `limit_ms`, which is then lost.
bool write_all(int descriptor, char const* text, std::size_t size, int limit_ms = no_limit);

} // namespace waiting_io
