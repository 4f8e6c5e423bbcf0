// gtest's name for each case of a table: the `name` the case carries, so that
// a result reads as the table does.
#pragma once

#include <string>

inline constexpr auto case_name = [](auto const& info) { return std::string(info.param.name); };
