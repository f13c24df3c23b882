// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramPath.h"

#include <QCoreApplication>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>
#include <climits>

namespace scratchwell {

QByteArray ProgramFilePath()
{
    QByteArray path(PATH_MAX, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), static_cast<std::size_t>(path.size()));
    if (length <= 0 || length >= path.size()) return QFile::encodeName(QCoreApplication::applicationFilePath());
    path.truncate(length);
    // A program file replaced while it runs (an upgrade) is named "... (deleted)"; the new
    // file is at the path.
    const QByteArray deleted(" (deleted)");
    if (path.endsWith(deleted)) path.chop(deleted.size());
    return path;
}

namespace {

bool SameFile(const QByteArray& a, const QByteArray& b)
{
    struct stat sa {
    }, sb{};
    return ::stat(a.constData(), &sa) == 0 && ::stat(b.constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// The first executable regular file of that name in the PATH value's folders, as the shell's
// search finds it (an empty entry is the current folder); empty when there is none. Kept on
// bytes: QStandardPaths::findExecutable works on QString and would lose non-UTF-8 folders.
QByteArray FindOnPath(const QByteArray& name, const QByteArray& pathVariable)
{
    for (const QByteArray& folder : pathVariable.split(':')) {
        const QByteArray candidate = (folder.isEmpty() ? QByteArray(".") : folder) + '/' + name;
        struct stat st {};
        if (::stat(candidate.constData(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.constData(), X_OK) == 0)
            return candidate;
    }
    return {};
}

}  // namespace

QByteArray AutostartProgram(const QByteArray& programPath, const QByteArray& pathVariable)
{
    const QByteArray name = programPath.mid(programPath.lastIndexOf('/') + 1);
    if (name.isEmpty() || pathVariable.isEmpty()) return programPath;
    const QByteArray found = FindOnPath(name, pathVariable);
    return !found.isEmpty() && SameFile(found, programPath) ? name : programPath;
}

}  // namespace scratchwell
