// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramWindows.h"

#include "BuildInfo.h"
#include "BusyPointer.h"
#include "Desktop.h"
#include "ProgramEnd.h"
#include "Services.h"
#include "codeMain.h"
#include "frmAbout.h"
#include "frmMore.h"
#include "frmOptions.h"
#include "frmSplash.h"
#include "frmStatus.h"

#include <QWidget>

namespace scratchwell {

namespace {
// Long enough for a window manager to map and expose the splash, short enough not to be
// noticed when a display never does.
constexpr int SplashPaintLimitMs = 1000;
}  // namespace

ProgramWindows::ProgramWindows(codeMain& state, Refresher& refresher, Services& services, Desktop& desktop)
    : state_(state),
      refresher_(refresher),
      services_(services),
      desktop_(desktop),
      notifications_(QStringLiteral("Scratchwell"), QString::fromLatin1(build::AppId))
{
}

ProgramWindows::~ProgramWindows() = default;

void ProgramWindows::ShowSplash()
{
    // A start-over finds the splash still up after a removed folder: it stays as it is.
    if (splash_) return;
    splash_ = std::make_unique<frmSplash>(services_.programEnd);
    splash_->show();
    splash_->WaitUntilPainted(SplashPaintLimitMs);
}

void ProgramWindows::UnloadSplash()
{
    splash_.reset();
}

void ProgramWindows::SetSplashKeyPreview(bool on)
{
    if (splash_) splash_->SetKeyPreview(on);
}

void ProgramWindows::LoadFirstRunOptions()
{
    firstRunOptions_ = std::make_unique<frmOptions>(state_, services_, nullptr, nullptr);
}

void ProgramWindows::ShowFirstRunOptions()
{
    if (firstRunOptions_) firstRunOptions_->exec();
    firstRunOptions_.reset();
}

void ProgramWindows::LoadStatusWindow()
{
    status_ = std::make_unique<frmStatus>(state_, refresher_, services_, *this, desktop_);
    status_->Form_Load();
}

void ProgramWindows::ShowStatusWindow()
{
    if (!status_) return;
    // Shown on the user's request ("/s"): it takes the focus, as when shown from the tray.
    status_->show();
    status_->activateWindow();
}

bool ProgramWindows::TrayAvailable() const
{
    // Not QSystemTrayIcon's own answer: asking Qt before a tray host is there would keep the
    // program from using one that starts later (see QtDesktop).
    return desktop_.TrayHostPresent();
}

void ProgramWindows::EndSession()
{
    if (status_) status_->Form_Unload();
    else
        services_.programEnd.endNow();
}

void ProgramWindows::ShowTrayNotice(const QString& title, const QString& text)
{
    // The desktop's notification service where there is one. Not the tray icon's own notice:
    // on StatusNotifierItem trays Qt sends that at low urgency (GNOME shows no banner for it)
    // and swaps the tray picture for a light bulb while it lasts. XEmbed trays without such
    // a service keep the icon's balloon.
    notifications_.Notify(title, text, [this, title, text] {
        if (status_ && status_->TrayIcon() != nullptr)
            status_->TrayIcon()->showMessage(title, text, QSystemTrayIcon::Information);
    });
}

void ProgramWindows::ShowBusy(bool busy)
{
    SetBusyPointer(busy);
}

void ProgramWindows::ShowContents(StatusWindowAccess& status)
{
    // Deletes itself when it closes.
    auto* more = new frmMore(state_, services_, &status, status.Widget());
    more->show();
}

void ProgramWindows::ShowOptions(StatusWindowAccess& status)
{
    frmOptions options(state_, services_, &status, status.Widget());
    options.exec();
}

void ProgramWindows::ShowAbout(StatusWindowAccess& status)
{
    frmAbout about(state_, services_, &status, status.Widget());
    about.exec();
}

}  // namespace scratchwell
