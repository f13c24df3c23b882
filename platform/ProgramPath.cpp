#include "ProgramPath.h"

#include <QCoreApplication>
#include <QFile>

#include <climits>
#include <unistd.h>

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

}  // namespace scratchwell
