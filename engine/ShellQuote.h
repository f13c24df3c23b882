// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace scratchwell {

// True when name holds a control character (C0, DEL, C1), a backslash or bytes that are not
// UTF-8: printed raw, such a name could forge a second line or move the terminal's cursor.
bool NeedsShellEscape(std::string_view name);

// name as a shell reads it back, in the form of `ls --quoting-style=shell-escape`: in single
// quotes, a quote as '\'', and each run of control characters or stray bytes as $'...' with
// \a \b \t \n \v \f \r or three octal digits. A name that needs no escape is returned as it
// is, unless always (then it is still put in single quotes, for a message).
std::string ShellQuoted(std::string_view name, bool always = false);

}  // namespace scratchwell
