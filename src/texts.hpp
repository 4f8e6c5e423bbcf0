// The texts users read (texts.h), for C++.
#pragma once

#include <string_view>

namespace texts {

#define TEXT(name, text) inline constexpr std::string_view name = (text);
#include "texts.h"
#undef TEXT

} // namespace texts
