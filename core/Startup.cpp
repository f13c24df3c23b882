#include "Startup.h"

#include "BusyPointer.h"
#include "Dialogs.h"
#include "LoadConfig.h"
#include "ProgramEnd.h"
#include "Services.h"
#include "StartupWindows.h"
#include "TextHelpers.h"
#include "codeMain.h"

#include <QCoreApplication>

namespace scratchwell {

namespace {

QString missingFolderQuestion(const QString& folder)
{
    return folder.left(folder.size() - 1) +
           QStringLiteral("\n\nThis folder no longer exist.\n"
                          "Do you want to remove it from the specified temporary folders?");
}

// Asks about each watched folder that is gone. True when one was removed (and the shorter
// list written), so that the sequence starts over.
bool RemovedMissingFolder(codeMain& state, Services& services)
{
    const int count = state.FolderCount;
    for (int n = 1; n <= count; ++n) {
        const QString folder = state.TempFolder.value(n - 1);
        if (FolderExists(folder)) continue;
        const MessageAnswer answer =
            services.dialogs.messageBox(nullptr, missingFolderQuestion(folder),
                                        QStringLiteral("Scratchwell - Important:"),
                                        MessageIcon::Information, MessageButtons::YesNo);
        if (answer != MessageAnswer::Yes) continue;
        state.TempFolder.removeAt(n - 1);
        state.FolderCount = static_cast<int>(state.TempFolder.size());
        WriteFolderList(state, services.settings);
        return true;
    }
    return false;
}

}  // namespace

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
        if (state.Validate != 0 && RemovedMissingFolder(state, services)) continue;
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
