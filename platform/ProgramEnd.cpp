// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramEnd.h"

#include <cstdio>
#include <unistd.h>

namespace scratchwell {

void ImmediateProgramEnd::endNow()
{
    std::fflush(nullptr);
    ::_exit(0);
}

}  // namespace scratchwell
