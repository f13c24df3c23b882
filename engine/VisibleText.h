// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace scratchwell {

// The text on one line with every control character made visible: "\n", "\t", "\r", and
// "\xHH" or "\uHHHH" for the others (C0, DEL, C1, the line and paragraph separators).
// A list cell shows a name with a line feed whole instead of its first line only.
QString VisibleText(const QString& text);

}  // namespace scratchwell
