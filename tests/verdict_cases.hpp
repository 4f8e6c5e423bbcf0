// The table of cases as the host's process tests use it.
#pragma once

#include "process.hpp"
#include "verdict_table.hpp"

#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace verdicts {

// A good run on this host: exactly this stdout, empty stderr, status 0, and
// one pause call with all output already out.
inline process::Expected good_run(std::string const& out)
{
    return {out, process::one_pause_call(out.size())};
}

inline void PrintTo(Case const& c, std::ostream* os)
{
    *os << process::visible(c.input);
}

} // namespace verdicts
