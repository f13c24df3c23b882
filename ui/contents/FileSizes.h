// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FoundPaths.h"

#include <cstdint>
#include <string>
#include <vector>

namespace scratchwell {

// The size in bytes of each path (raw bytes, as the scan found it), or -1 where it cannot be
// read (the file is gone). A link is sized itself, never followed.
//
// A size query is a system call per file and dominates the contents listing, so a long list
// is split among a few worker threads; the caller waits for all of them, and they touch
// nothing but their own part of the result.
std::vector<std::int64_t> ReadFileSizes(const FoundPaths& paths);

}  // namespace scratchwell
