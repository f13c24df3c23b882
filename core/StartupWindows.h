// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QString;

namespace scratchwell {

// The windows the start-up sequence drives. The program hands in its real windows; tests
// hand in a recorder. "Load" creates a window and runs its load handling without showing it.
class StartupWindows {
public:
    virtual ~StartupWindows() = default;

    // The splash: loaded and shown modeless; unloaded again; its key preview for "/l".
    virtual void ShowSplash() = 0;
    virtual void UnloadSplash() = 0;
    virtual void SetSplashKeyPreview(bool on) = 0;

    // The options dialog in first-run mode: loaded hidden, then shown modally. The second
    // call returns once the dialog has closed and been discarded.
    virtual void LoadFirstRunOptions() = 0;
    virtual void ShowFirstRunOptions() = 0;

    // The status window: loaded hidden (which starts its refreshes and its tray icon),
    // then shown on request.
    virtual void LoadStatusWindow() = 0;
    virtual void ShowStatusWindow() = 0;

    // False when the desktop has no notification area to hold the tray icon.
    virtual bool TrayAvailable() const = 0;

    // A passing notification from the status window's tray icon.
    virtual void ShowTrayNotice(const QString& title, const QString& text) = 0;

    // The application-wide hourglass while the sequence works.
    virtual void ShowBusy(bool busy) = 0;
};

}  // namespace scratchwell
