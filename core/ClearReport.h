// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FailureTexts.h"
#include "FolderClear.h"

#include <QString>
#include <cstddef>
#include <limits>
#include <vector>

namespace scratchwell {

// The message that reports failed removals: one cause on the "Cause: " line, or one line per
// failure under "Causes: ". Empty text when nothing failed. A text longer than maxLines shows
// the causes that fit and ends with a line saying how many more failed.
QString ClearReportText(const std::vector<ClearFailure>& failures,
                        std::size_t maxLines = std::numeric_limits<std::size_t>::max());

inline const char* const ClearReportTitle = QT_TRANSLATE_NOOP("ClearReport", "Scratchwell - Error:");

}  // namespace scratchwell
