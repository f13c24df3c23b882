#pragma once

#include "FolderClear.h"

#include <QString>
#include <vector>

namespace scratchwell {

// The system's message text for an error number.
QString ErrorText(int error);

// The message that reports failed removals: one cause on the "Cause: " line, or one line per
// failure under "Causes: ". Empty text when nothing failed.
QString ClearReportText(const std::vector<ClearFailure>& failures);

inline const QString ClearReportTitle = QStringLiteral("Scratchwell - Error:");

}  // namespace scratchwell
