// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FolderClear.h"
#include "FolderScan.h"

#include <vector>

namespace scratchwell {

// A clear's failures with what its scan could not list: a folder whose listing failed or was
// cut short is a failure with that cause. A watched folder (never removed) is one of its own,
// before the others; a folder below that stayed fails with the listing's cause rather than
// "not empty"; one the clear removed anyway (it was empty, only unreadable) is no failure.
std::vector<ClearFailure> WithListingFailures(std::vector<ClearFailure> failures,
                                              const std::vector<ScannedFolder>& scanned);

}  // namespace scratchwell
