#pragma once

#include "AutostartStore.h"
#include "FakeDialogs.h"
#include "FakeSettingsStore.h"
#include "ProgramEnd.h"
#include "Services.h"
#include "Shell.h"
#include "Sound.h"

#include <QStringList>

namespace scratchwell::fakes {

// Records play and stop requests: "play:<file>" and "stop".
class FakeSound final : public Sound {
public:
    void play(const QString& file) override { requests << QStringLiteral("play:") + file; }
    void stop() override { requests << QStringLiteral("stop"); }
    QStringList requests;
};

// Records what was opened and answers with result (above 32 is success).
class FakeShell final : public Shell {
public:
    int openPath(const QString& localPath) override { opened << localPath; return result; }
    int openUrl(const QString& url) override { opened << url; return result; }
    QStringList opened;
    int result = 33;
};

class FakeAutostartStore final : public AutostartStore {
public:
    QString readCommand() const override { return command; }
    void writeCommand(const QString& programPath) override
    {
        command = programPath;
        calls << QStringLiteral("write:") + programPath;
    }
    void remove() override
    {
        command.clear();
        calls << QStringLiteral("remove");
    }
    QString command;
    QStringList calls;
};

// Counts the ends instead of ending; code under test returns after calling it.
class FakeProgramEnd final : public ProgramEnd {
public:
    void endNow() override { ++ends; }
    int ends = 0;
};

// One of each fake, wired into a Services bundle.
struct FakeServices {
    FakeSettingsStore settings;
    FakeDialogs dialogs;
    FakeSound sound;
    FakeShell shell;
    FakeAutostartStore autostart;
    FakeProgramEnd programEnd;
    Services services{settings, dialogs, sound, shell, autostart, programEnd};
};

}  // namespace scratchwell::fakes
