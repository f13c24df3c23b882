// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramEnd.h"

#include <unistd.h>
#include <cstdio>

namespace scratchwell {

// Flushes all stdio output itself, because _exit skips destructors, atexit handlers and stdio's
// own flush.
void ImmediateProgramEnd::endNow()
{
    std::fflush(nullptr);
    ::_exit(0);
}

}  // namespace scratchwell
