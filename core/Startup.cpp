// SPDX-License-Identifier: GPL-3.0-or-later
#include "Startup.h"

#include "Dialogs.h"
#include "LoadConfig.h"
#include "MissingFolders.h"
#include "ProgramEnd.h"
#include "Services.h"
#include "SettingsKeys.h"
#include "SettingsStore.h"
#include "StartupWindows.h"
#include "codeMain.h"

#include <QCoreApplication>

namespace scratchwell {

namespace {

// A new user has just finished the first configuration and sees no window: say once where
// the program went.
void ShowTrayNoticeOnce(Services& services, StartupWindows& windows)
{
    SettingsStore& store = services.settings;
    // The empty default makes a key that was never written differ from "1", so the notice appears.
    if (store.read(keys::Application, keys::StatusWindow, keys::TrayNoticeShown, {}) == QLatin1String("1")) return;
    windows.ShowTrayNotice(QStringLiteral("Scratchwell"),
                           QCoreApplication::translate("Startup",
                                                       "Scratchwell keeps watching your folders from the tray. "
                                                       "Click its icon there to show the status window."));
    // Written after the notice is shown: a run that ends in between shows it again instead of
    // losing it.
    store.write(keys::Application, keys::StatusWindow, keys::TrayNoticeShown, QStringLiteral("1"));
}

}  // namespace

// Both switches can be set at once; Main tests splashOnly first, so "/l" wins over "/s". Unknown
// arguments are passed over.
StartSwitches SwitchesOf(const QStringList& argumentsWithoutProgram)
{
    StartSwitches switches;
    for (const QString& argument : argumentsWithoutProgram) {
        if (argument.compare(QLatin1String("/s"), Qt::CaseInsensitive) == 0) switches.status = true;
        if (argument.compare(QLatin1String("/l"), Qt::CaseInsensitive) == 0) switches.splashOnly = true;
    }
    return switches;
}

// Loops until one pass finds no other instance, loads the configuration and has no missing folder
// to settle, then opens the windows that the switches ask for. Runs on the GUI thread, as it shows
// windows and message boxes.
void Main(codeMain& state, Services& services, StartupWindows& windows, InstanceGuard& instance,
          const StartSwitches& switches)
{
    // Declared outside the loop because the pass that shows the options dialog ends in continue,
    // and the tray notice is decided after a later pass.
    bool configuredNow = false;
    // Each start-over is one more pass of this loop.
    for (;;) {
        if (instance.AnotherInstanceRunning()) {
            // Without a lock nothing would keep a second copy out: never a silent start.
            if (const QString failure = instance.LockFailure(); !failure.isEmpty()) {
                services.dialogs.messageBox(
                    nullptr,
                    QCoreApplication::translate("Startup",
                                                "Scratchwell could NOT start!!\n\n"
                                                "It cannot make sure that it runs only once: %1...")
                        .arg(failure),
                    QCoreApplication::translate("Startup", "Scratchwell - Error:"), MessageIcon::Error,
                    MessageButtons::Ok);
                // The return must follow: endNow() asks for the end, and without the return the
                // sequence would go on to load the configuration and open windows.
                services.programEnd.endNow();
                return;
            }
            services.dialogs.messageBox(nullptr, QCoreApplication::translate("Startup", "Scratchwell already active!!"),
                                        QCoreApplication::translate("Startup", "Scratchwell - Duplicate Instance..."),
                                        MessageIcon::Error, MessageButtons::Ok);
            services.programEnd.endNow();
            return;
        }

        windows.ShowBusy(true);
        windows.ShowSplash();
        // Lets the splash paint before LoadConfig keeps this thread busy.
        QCoreApplication::processEvents();

        if (!LoadConfig(state, services.settings)) {
            // Set before the options dialog is loaded and cleared once it has closed, so its load
            // handling already sees the first-run state.
            state.FirstRun = true;
            windows.LoadFirstRunOptions();
            QCoreApplication::processEvents();
            // The splash and the hourglass go before the message box, which waits for the user;
            // the next pass brings both back.
            windows.UnloadSplash();
            windows.ShowBusy(false);
            services.dialogs.messageBox(nullptr,
                                        QCoreApplication::translate("Startup", "Please configure this program..."),
                                        QCoreApplication::translate("Startup", "Scratchwell - Request:"),
                                        MessageIcon::Warning, MessageButtons::Ok);
            // Blocks until the dialog closes. The next pass then reads the settings store again,
            // and the user is asked once more if LoadConfig still returns false.
            windows.ShowFirstRunOptions();
            state.FirstRun = false;
            configuredNow = true;
            continue;
        }

        // Validate 0 is the user's "do not check that the folders exist on startup".
        if (state.Validate != 0 && AskToRemoveMissingFolder(state, services, nullptr)) continue;
        // Reached with a loaded configuration when checking is off or AskToRemoveMissingFolder
        // returned false. When it returns true, the pass starts over with the splash still up, so
        // ShowSplash() must cope with a second call.
        break;
    }

    if (!switches.splashOnly) {
        // Loaded even when it stays hidden, since loading starts the refreshes and creates the
        // tray icon that the notice below needs.
        windows.LoadStatusWindow();
        QCoreApplication::processEvents();
        // Without a notification area the hidden window could never be reached.
        const bool shown = switches.status || !windows.TrayAvailable();
        if (shown) windows.ShowStatusWindow();
        windows.UnloadSplash();
        QCoreApplication::processEvents();
        if (configuredNow && !shown) ShowTrayNoticeOnce(services, windows);
    } else {
        // With "/l" the splash stays up and no status window is loaded.
        windows.SetSplashKeyPreview(false);
    }
    windows.ShowBusy(false);
}

}  // namespace scratchwell
