/*
 * Runs cmd's own pause and ignores its status; preparing streams does nothing.
 */
#include "host.hpp"

#include <cstdlib>

namespace host {

void prepare_streams() {}

void run_pause()
{
    [[maybe_unused]] int const status = std::system("pause");
}

} // namespace host
