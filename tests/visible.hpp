// Bytes made readable, for failure messages; plain C++, for every host.
#pragma once

#include <string>
#include <string_view>

namespace process {

std::string visible(std::string_view bytes);

} // namespace process
