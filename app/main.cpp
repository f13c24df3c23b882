// SPDX-License-Identifier: GPL-3.0-or-later
#include "BuildInfo.h"
#include "EarlyCommandLine.h"
#include "HeapUse.h"
#include "InstanceLock.h"
#include "ProgramWindows.h"
#include "QtDesktop.h"
#include "QtServices.h"
#include "Refresher.h"
#include "SessionEnd.h"
#include "Startup.h"
#include "WindowSystemChoice.h"
#include "codeMain.h"

#include <QApplication>
#include <cstring>

namespace {

// Holds the program's lock from the first successful check to the end of the process.
class LockedInstance final : public scratchwell::InstanceGuard {
public:
    bool AnotherInstanceRunning() override
    {
        if (!held_) held_ = lock_.tryAcquire() == scratchwell::InstanceLock::Result::Held;
        return !held_;
    }
    QString LockFailure() const override
    {
        if (held_ || lock_.error() == 0) return {};
        return QStringLiteral("%1: %2").arg(lock_.path(), QString::fromLocal8Bit(std::strerror(lock_.error())));
    }

private:
    scratchwell::InstanceLock lock_;
    bool held_ = false;
};

}  // namespace

int main(int argc, char* argv[])
{
    using namespace scratchwell;
    ShareFewHeaps();
    if (const auto status = HandleEarlyCommandLine(argc, argv)) return *status;

    const WindowSystemChoice windowSystem;
    QApplication app(argc, argv);
    windowSystem.ApplicationCreated();
    // One identity for the desktop: the Wayland app id names the menu entry, and on X11 the
    // WM_CLASS class (the application name) is the entry's StartupWMClass, whatever the
    // program file is called.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(build::AppId));
    QCoreApplication::setApplicationName(QStringLiteral("scratchwell"));
    // The program ends through the status window's unload (or the splash's Escape), never
    // because its last visible window went away.
    QApplication::setQuitOnLastWindowClosed(false);

    QtServices system;
    Services& services = system.services;

    codeMain state;
    Refresher refresher(state);  // the only writer of the found lists
    LockedInstance instance;
    QtDesktop desktop;
    ProgramWindows windows(state, refresher, services, desktop);
    // A signal or the session manager's end of the session unloads as Exit does.
    // Within two seconds of the signal whatever windows are open: a logout does not wait.
    SessionEnd sessionEnd;
    SessionEnd::EndAtLatestAfter(2);
    QObject::connect(&sessionEnd, &SessionEnd::ending, [&windows, &system] {
        system.ending = true;
        windows.EndSession();
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&windows, &system] {
        system.ending = true;
        windows.EndSession();
    });
    Main(state, services, windows, instance, SwitchesOf(QApplication::arguments().mid(1)));
    return QApplication::exec();
}
