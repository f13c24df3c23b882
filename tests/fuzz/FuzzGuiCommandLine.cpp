// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line before any Qt object exists (--help, --version, the display
// check). With no display set, it ends in a message, never in a window.
#include "EarlyCommandLine.h"
#include "FuzzArguments.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    scratchwell::fuzz::Arguments arguments("scratchwell", data, size);
    (void)scratchwell::HandleEarlyCommandLine(arguments.argc(), arguments.argv());
    std::fflush(stdout);
    return 0;
}
