// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace scratchwell {

// The one-sentence summary of a scan shown as the tray tip: "12 file(s) in 3 folder(s)",
// "5 file(s)", " in 2 folder(s)" (no files: it begins with a space), or "Folders empty".
QString MiniCaptionText(qsizetype files, qsizetype folders);

// The lines that follow the tray tip when a scan left entries out because they are in use or
// changed lately: "\nKept in use: 3", "\nKept as changed lately: 2"; empty when none were.
QString KeptCaptionText(qsizetype inUse, qsizetype newer);

}  // namespace scratchwell
