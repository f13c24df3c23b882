#include "InstanceLock.h"
#include "ProgramWindows.h"
#include "QtServices.h"
#include "Startup.h"
#include "codeMain.h"

#include <QApplication>

namespace {

// Holds the program's lock from the first successful check to the end of the process.
class LockedInstance final : public scratchwell::InstanceGuard {
public:
    bool AnotherInstanceRunning() override
    {
        if (!held_) held_ = lock_.tryAcquire();
        return !held_;
    }

private:
    scratchwell::InstanceLock lock_;
    bool held_ = false;
};

}  // namespace

int main(int argc, char* argv[])
{
    using namespace scratchwell;

    QApplication app(argc, argv);
    // The program ends through the status window's unload (or the splash's Escape), never
    // because its last visible window went away.
    QApplication::setQuitOnLastWindowClosed(false);

    QtServices system;
    Services& services = system.services;

    codeMain state;
    LockedInstance instance;
    ProgramWindows windows(state, services);
    Main(state, services, windows, instance, CommandLine(QApplication::arguments().mid(1)));
    return QApplication::exec();
}
