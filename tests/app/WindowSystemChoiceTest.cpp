// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowSystemChoice.h"

#include <gtest/gtest.h>

using scratchwell::PreferredPlatform;

namespace {

// Feeds PreferredPlatform a table of environments and compares the Qt platform string it returns.
// A platform the user chose gives an empty result, as does an environment with no sign of Wayland.
// Wayland together with DISPLAY gives "xcb;wayland", a list that Qt tries from left to right;
// Wayland without DISPLAY gives "wayland".
struct Case {
    const char* name;
    QByteArray qpaPlatform, sessionType, waylandDisplay, display;
    QByteArray expected;
};

TEST(WindowSystemChoice, X11WhereverItIsReachableUnlessTheUserChose)
{
    const Case cases[] = {
        {"X11 session", "", "x11", "", ":0", ""},
        {"no session type, X only", "", "", "", ":0", ""},
        {"Wayland session with XWayland", "", "wayland", "wayland-0", ":0", "xcb;wayland"},
        {"Wayland socket and DISPLAY, no session type", "", "", "/run/sway/wayland-1", ":1", "xcb;wayland"},
        {"Wayland session type and DISPLAY, no socket named", "", "wayland", "", ":0", "xcb;wayland"},
        {"pure Wayland", "", "wayland", "wayland-0", "", "wayland"},
        {"pure Wayland, no session type", "", "", "wayland-0", "", "wayland"},
        {"user chose wayland", "wayland", "wayland", "wayland-0", ":0", ""},
        {"user chose xcb", "xcb", "wayland", "wayland-0", "", ""},
        {"user chose offscreen", "offscreen", "", "", "", ""},
        {"nothing at all", "", "", "", "", ""},
        {"tty session", "", "tty", "", "", ""},
    };
    // EXPECT_EQ lets the remaining rows run after a mismatch, and the name tells which row failed.
    for (const Case& c : cases)
        EXPECT_EQ(PreferredPlatform(c.qpaPlatform, c.sessionType, c.waylandDisplay, c.display), c.expected) << c.name;
}

}  // namespace
