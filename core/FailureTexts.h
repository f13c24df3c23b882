// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <string>

namespace scratchwell {

// The text of a RefusalCause, or of an errno, in English: what the command-line tool prints.
std::string RefusalText(int refusal);

// The same for the windows: our own refusals in the user's language, the system's texts as
// the system gives them.
QString ErrorText(int error);

}  // namespace scratchwell
