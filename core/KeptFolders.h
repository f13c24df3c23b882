// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ExclusionMatcher.h"
#include "FolderClear.h"

#include <vector>

namespace scratchwell {

// The failures without the folders that stay only because they hold excluded files (and
// folders that stay for that reason): keeping those is what the exclusions ask for.
std::vector<ClearFailure> WithoutFoldersKeptForExclusions(const std::vector<ClearFailure>& failures,
                                                          const ExclusionMatcher& exclusions);

}  // namespace scratchwell
