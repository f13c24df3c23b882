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
