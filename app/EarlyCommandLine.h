// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

namespace scratchwell {

// What the command line settles before any Qt object exists: --help and --version print and
// end the program (status 0), an argument that is neither "/s", "/l" nor one of Qt's options
// is named on standard error and ends it with status 2, as GNU programs do, and a missing
// display ends it with one line instead of Qt's abort.
// Returns the exit status when the program is to end now; otherwise the start goes on
// (the switches "/l" and "/s" are left to the start-up sequence).
std::optional<int> HandleEarlyCommandLine(int argc, const char* const argv[]);

}  // namespace scratchwell
