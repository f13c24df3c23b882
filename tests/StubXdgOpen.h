// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGlobal>

// An xdg-open of the test's own, put first on PATH while it lives: it records its argument's
// bytes exactly, runs `then` (shell commands, e.g. "sleep 1") and exits with exitCode.
class StubXdgOpen final {
public:
    // PATH is saved before anything changes it, so that the destructor can restore it.
    explicit StubXdgOpen(int exitCode, const QByteArray& then = {}) : oldPath_(qgetenv("PATH"))
    {
        const QByteArray dir = QFile::encodeName(dir_.path());
        QFile script(dir_.filePath(QStringLiteral("xdg-open")));
        if (!script.open(QIODevice::WriteOnly)) qFatal("cannot write the xdg-open stub");
        // The argument is written under another name and then renamed, so once ran() is true
        // argument() reads all of its bytes. ended is touched after `then`, so ran() without
        // ended() means those commands have not run to their end.
        script.write(
            "#!/bin/sh\n"
            "printf '%s' \"$1\" > '" +
            dir + "/argument.part' && mv '" + dir + "/argument.part' '" + dir + "/argument'\n" + then +
            "\n"
            "touch '" +
            dir +
            "/ended'\n"
            "exit " +
            QByteArray::number(exitCode) + "\n");
        // Linux refuses to execute a file that is still open for writing (ETXTBSY).
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The old PATH stays behind the stub's folder, because the script needs mv and touch.
        qputenv("PATH", dir + ':' + oldPath_);
    }
    ~StubXdgOpen() { qputenv("PATH", oldPath_); }
    StubXdgOpen(const StubXdgOpen&) = delete;
    StubXdgOpen& operator=(const StubXdgOpen&) = delete;

    bool ran() const { return QFile::exists(dir_.filePath(QStringLiteral("argument"))); }
    bool ended() const { return QFile::exists(dir_.filePath(QStringLiteral("ended"))); }
    QByteArray argument() const
    {
        QFile file(dir_.filePath(QStringLiteral("argument")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir dir_;
    QByteArray oldPath_;
};
