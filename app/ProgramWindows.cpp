#include "ProgramWindows.h"

#include "Services.h"
#include "codeMain.h"
#include "frmAbout.h"
#include "frmMore.h"
#include "frmOptions.h"
#include "frmSplash.h"
#include "frmStatus.h"

#include <QSystemTrayIcon>

namespace scratchwell {

ProgramWindows::ProgramWindows(codeMain& state, Services& services)
    : state_(state), services_(services)
{
}

ProgramWindows::~ProgramWindows() = default;

void ProgramWindows::ShowSplash()
{
    // A start-over finds the splash still up after a removed folder: it stays as it is.
    if (splash_) return;
    splash_ = std::make_unique<frmSplash>(services_.programEnd);
    splash_->show();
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
    status_ = std::make_unique<frmStatus>(state_, services_, *this);
    status_->Form_Load();
}

void ProgramWindows::ShowStatusWindow()
{
    if (status_) status_->show();
}

bool ProgramWindows::TrayAvailable() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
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
