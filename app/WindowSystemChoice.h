// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace scratchwell {

// The Qt platform the program asks for when the user has not chosen one (QT_QPA_PLATFORM):
// in a Wayland session with an X server reachable (XWayland, DISPLAY set) X11, with Wayland
// as the fallback, since only X11 lets the status window place itself, be dragged and stay
// on top; with Wayland alone, Wayland. Empty: Qt's own choice.
QByteArray PreferredPlatform(const QByteArray& qpaPlatform, const QByteArray& sessionType,
                             const QByteArray& waylandDisplay, const QByteArray& display);

// Puts PreferredPlatform for this environment into QT_QPA_PLATFORM for the QApplication about
// to be made, and takes it out again afterwards, so that programs started later (the default
// program of an opened file) make their own choice.
class WindowSystemChoice final {
public:
    WindowSystemChoice();
    void ApplicationCreated() const;

private:
    bool chosen_ = false;
};

}  // namespace scratchwell
