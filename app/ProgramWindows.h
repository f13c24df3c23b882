// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "DesktopNotifications.h"
#include "StartupWindows.h"
#include "StatusWindowOpeners.h"

#include <memory>

namespace scratchwell {

struct codeMain;
class Refresher;
struct Services;
class Desktop;
class frmStatus;
class frmSplash;
class frmOptions;

// The real windows behind the start-up sequence and the status window's commands.
class ProgramWindows final : public StartupWindows, public StatusWindowOpeners {
public:
    ProgramWindows(codeMain& state, Refresher& refresher, Services& services, Desktop& desktop);
    ~ProgramWindows() override;

    void ShowSplash() override;
    void UnloadSplash() override;
    void SetSplashKeyPreview(bool on) override;
    void LoadFirstRunOptions() override;
    void ShowFirstRunOptions() override;
    void LoadStatusWindow() override;
    void ShowStatusWindow() override;
    bool TrayAvailable() const override;
    void ShowTrayNotice(const QString& title, const QString& text) override;
    void ShowBusy(bool busy) override;

    void ShowContents(StatusWindowAccess& status) override;
    void ShowOptions(StatusWindowAccess& status) override;
    void ShowAbout(StatusWindowAccess& status) override;

    // The session ends (a signal, the session manager): the status window's unload as at
    // Exit; before it is loaded (or with "/l") there is nothing to save and the end is at once.
    void EndSession();

private:
    codeMain& state_;
    Refresher& refresher_;
    Services& services_;
    Desktop& desktop_;
    std::unique_ptr<frmSplash> splash_;
    std::unique_ptr<frmOptions> firstRunOptions_;
    std::unique_ptr<frmStatus> status_;
    DesktopNotifications notifications_;
};

}  // namespace scratchwell
