// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace scratchwell {

struct codeMain;
struct Services;
class StartupWindows;

// Whether another copy of the program already runs. Asked at every pass of the sequence;
// once this process holds the program's lock the answer stays false.
class InstanceGuard {
public:
    virtual ~InstanceGuard() = default;
    // True also when no lock can be had at all: then LockFailure() says why.
    virtual bool AnotherInstanceRunning() = 0;
    // Empty, or the lock file and the cause that kept the lock from being had.
    virtual QString LockFailure() const { return {}; }
};

// The switches of the program's command line. Each is a whole argument in any case ("/S"
// counts), never a part of one ("--config=/home/x" holds no "/s"); the program's own path
// is not among the arguments.
struct StartSwitches {
    bool status = false;      // "/s": show the status window
    bool splashOnly = false;  // "/l": the splash screen alone
};
StartSwitches SwitchesOf(const QStringList& argumentsWithoutProgram);

// The start-up sequence: single instance, splash, configuration (first run, missing
// folders), then the status window as the switches "/l" and "/s" ask. Returns when the
// event loop is to take over, or after services.programEnd.endNow() was asked for.
void Main(codeMain& state, Services& services, StartupWindows& windows, InstanceGuard& instance,
          const StartSwitches& switches);

}  // namespace scratchwell
