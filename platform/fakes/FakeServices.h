// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AutostartStore.h"
#include "FakeDialogs.h"
#include "FakeSettingsStore.h"
#include "ProgramEnd.h"
#include "Services.h"
#include "Shell.h"
#include "Sound.h"

#include <QList>
#include <QStringList>

namespace scratchwell::fakes {

// Records play and stop requests: "play:<file>" and "stop".
class FakeSound final : public Sound {
public:
    void play(const QString& file) override { requests << QStringLiteral("play:") + file; }
    void stop() override { requests << QStringLiteral("stop"); }
    QStringList requests;
};

// Records what was opened and answers at once with result (above 32 is success).
class FakeShell final : public Shell {
public:
    void openPath(const QByteArray& localPath, QObject* context, Finished finished) override
    {
        openedBytes << localPath;
        answer(QString::fromUtf8(localPath), context, finished);
    }
    void openUrl(const QString& url, QObject* context, Finished finished) override
    {
        openedBytes << url.toUtf8();
        answer(url, context, finished);
    }
    QStringList opened;
    QList<QByteArray> openedBytes;
    int result = 33;

private:
    void answer(const QString& what, QObject* context, const Finished& finished)
    {
        opened << what;
        if (context != nullptr) finished(result);
    }
};

// Records writes and removals; answers with writeFailure and removeFailure (empty: done).
class FakeAutostartStore final : public AutostartStore {
public:
    QString readCommand() const override { return command; }
    QString writeCommand(const QByteArray& programPath) override
    {
        calls << QStringLiteral("write:") + QString::fromUtf8(programPath);
        if (writeFailure.isEmpty()) command = QString::fromUtf8(programPath);
        return writeFailure;
    }
    QString remove() override
    {
        calls << QStringLiteral("remove");
        if (removeFailure.isEmpty()) command.clear();
        return removeFailure;
    }
    QString entryPath() const override
    {
        return QStringLiteral("/home/user/.config/autostart/org.scratchwell.Scratchwell.desktop");
    }
    QString command;
    QStringList calls;
    QString writeFailure;
    QString removeFailure;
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
