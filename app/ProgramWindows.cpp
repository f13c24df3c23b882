#include "ProgramWindows.h"

#include "BusyPointer.h"
#include "Services.h"
#include "codeMain.h"
#include "frmStatus.h"

#include <QSystemTrayIcon>

// The other windows join as their libraries are built (see CMakeLists.txt); until then their
// steps are skipped and the busy pointer they would reset is reset here.
#if __has_include("frmSplash.h") && __has_include("frmAbout.h")
#define SCRATCHWELL_HAS_PRESENTATION 1
#include "frmAbout.h"
#include "frmSplash.h"
#endif
#if __has_include("frmOptions.h")
#define SCRATCHWELL_HAS_OPTIONS 1
#include "frmOptions.h"
#endif
#if __has_include("frmMore.h")
#define SCRATCHWELL_HAS_CONTENTS 1
#include "frmMore.h"
#endif

namespace scratchwell {

#ifndef SCRATCHWELL_HAS_PRESENTATION
class frmSplash {};
#endif
#ifndef SCRATCHWELL_HAS_OPTIONS
class frmOptions {};
#endif

ProgramWindows::ProgramWindows(codeMain& state, Services& services)
    : state_(state), services_(services)
{
}

ProgramWindows::~ProgramWindows() = default;

void ProgramWindows::ShowSplash()
{
#ifdef SCRATCHWELL_HAS_PRESENTATION
    // A start-over finds the splash still up after a removed folder: it stays as it is.
    if (splash_) return;
    splash_ = std::make_unique<frmSplash>(services_.programEnd);
    splash_->show();
#endif
}

void ProgramWindows::UnloadSplash()
{
    splash_.reset();
}

void ProgramWindows::SetSplashKeyPreview([[maybe_unused]] bool on)
{
#ifdef SCRATCHWELL_HAS_PRESENTATION
    if (splash_) splash_->SetKeyPreview(on);
#endif
}

void ProgramWindows::LoadFirstRunOptions()
{
#ifdef SCRATCHWELL_HAS_OPTIONS
    firstRunOptions_ = std::make_unique<frmOptions>(state_, services_, nullptr, nullptr);
#endif
}

void ProgramWindows::ShowFirstRunOptions()
{
#ifdef SCRATCHWELL_HAS_OPTIONS
    if (firstRunOptions_) firstRunOptions_->exec();
#endif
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

void ProgramWindows::ShowContents([[maybe_unused]] StatusWindowAccess& status)
{
#ifdef SCRATCHWELL_HAS_CONTENTS
    // Deletes itself when it closes.
    auto* more = new frmMore(state_, services_, &status, status.Widget());
    more->show();
#else
    SetBusyPointer(false);
#endif
}

void ProgramWindows::ShowOptions([[maybe_unused]] StatusWindowAccess& status)
{
#ifdef SCRATCHWELL_HAS_OPTIONS
    frmOptions options(state_, services_, &status, status.Widget());
    options.exec();
#else
    SetBusyPointer(false);
#endif
}

void ProgramWindows::ShowAbout([[maybe_unused]] StatusWindowAccess& status)
{
#ifdef SCRATCHWELL_HAS_PRESENTATION
    frmAbout about(state_, services_, &status, status.Widget());
    about.exec();
#else
    SetBusyPointer(false);
#endif
}

}  // namespace scratchwell
