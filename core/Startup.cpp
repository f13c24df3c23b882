#include "Startup.h"

#include "BusyPointer.h"
#include "Dialogs.h"
#include "LoadConfig.h"
#include "ProgramEnd.h"
#include "Services.h"
#include "StartupWindows.h"
#include "MissingFolders.h"
#include "codeMain.h"

#include <QCoreApplication>

namespace scratchwell {

QString CommandLine(const QStringList& argumentsWithoutProgram)
{
    return argumentsWithoutProgram.join(QLatin1Char(' '));
}

void Main(codeMain& state, Services& services, StartupWindows& windows, InstanceGuard& instance,
          const QString& commandLine)
{
    // Each start-over is one more pass of this loop.
    for (;;) {
        if (instance.AnotherInstanceRunning()) {
            services.dialogs.messageBox(nullptr, QStringLiteral("Scratchwell already active!!"),
                                        QStringLiteral("Scratchwell - Duplicate Instance..."),
                                        MessageIcon::Error, MessageButtons::Ok);
            services.programEnd.endNow();
            return;
        }

        SetBusyPointer(true);
        windows.ShowSplash();
        QCoreApplication::processEvents();

        if (!LoadConfig(state, services.settings)) {
            state.FirstRun = true;
            windows.LoadFirstRunOptions();
            QCoreApplication::processEvents();
            windows.UnloadSplash();
            SetBusyPointer(false);
            services.dialogs.messageBox(nullptr, QStringLiteral("Please configure this program..."),
                                        QStringLiteral("Scratchwell - Request:"),
                                        MessageIcon::Warning, MessageButtons::Ok);
            windows.ShowFirstRunOptions();
            state.FirstRun = false;
            continue;
        }

        // Validate 0 is the user's "do not check that the folders exist on startup".
        if (state.Validate != 0 && AskToRemoveMissingFolder(state, services, nullptr)) continue;
        break;
    }

    const QString switches = commandLine.toLower();
    if (!switches.contains(QStringLiteral("/l"))) {
        windows.LoadStatusWindow();
        QCoreApplication::processEvents();
        // Without a notification area the hidden window could never be reached.
        if (switches.contains(QStringLiteral("/s")) || !windows.TrayAvailable())
            windows.ShowStatusWindow();
        windows.UnloadSplash();
        QCoreApplication::processEvents();
    } else {
        windows.SetSplashKeyPreview(false);
    }
    SetBusyPointer(false);
}

}  // namespace scratchwell
