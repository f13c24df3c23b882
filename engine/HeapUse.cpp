// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeapUse.h"

#include <cstdlib>  // which C library this is: __GLIBC__ is defined by its headers alone
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace scratchwell {

void ShareFewHeaps()
{
#if defined(__GLIBC__)
    ::mallopt(M_ARENA_MAX, SharedHeaps);
#endif
}

void ReturnFreeHeap()
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

}  // namespace scratchwell
