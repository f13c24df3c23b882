// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowSystemChoice.h"

#include <QtGlobal>

namespace scratchwell {

// Chooses a platform purely from the four values passed in; the constructor feeds it the
// environment and must run before QApplication reads the result.
QByteArray PreferredPlatform(const QByteArray& qpaPlatform, const QByteArray& sessionType,
                             const QByteArray& waylandDisplay, const QByteArray& display)
{
    if (!qpaPlatform.isEmpty()) return {};
    const bool wayland = !waylandDisplay.isEmpty() || sessionType == "wayland";
    if (!wayland) return {};
    if (!display.isEmpty()) return QByteArrayLiteral("xcb;wayland");
    // Session type "wayland" with both display variables empty yields nothing, so Qt decides.
    return waylandDisplay.isEmpty() ? QByteArray() : QByteArrayLiteral("wayland");
}

WindowSystemChoice::WindowSystemChoice()
{
    const QByteArray platform = PreferredPlatform(qgetenv("QT_QPA_PLATFORM"), qgetenv("XDG_SESSION_TYPE"),
                                                  qgetenv("WAYLAND_DISPLAY"), qgetenv("DISPLAY"));
    if (platform.isEmpty()) return;
    chosen_ = qputenv("QT_QPA_PLATFORM", platform);
}

void WindowSystemChoice::ApplicationCreated() const
{
    // Unsetting suffices as restoration: chosen_ is true only if the variable was unset or empty
    // before.
    if (chosen_) qunsetenv("QT_QPA_PLATFORM");
}

}  // namespace scratchwell
