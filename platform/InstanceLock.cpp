// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstanceLock.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scratchwell {

namespace {

// Qt hands out a runtime folder only when it is the user's own and private.
QString LockPath(const QString& name)
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && QDir().mkpath(runtime)) return runtime + QLatin1Char('/') + name;
    const QString tagged = name.endsWith(QLatin1String(".lock"))
                               ? name.chopped(5) + QStringLiteral("-%1.lock").arg(::geteuid())
                               : name + QStringLiteral("-%1").arg(::geteuid());
    return QDir::tempPath() + QLatin1Char('/') + tagged;
}

// Clears away what stands in the lock file's place (a folder, a link, another user's file):
// it is no lock of a live instance.
bool RemoveInTheWay(const QByteArray& path)
{
    return ::unlink(path.constData()) == 0 || ::rmdir(path.constData()) == 0;
}

}  // namespace

InstanceLock::InstanceLock(const QString& name) : path_(LockPath(name)) {}

InstanceLock::~InstanceLock()
{
    if (fd_ >= 0) ::close(fd_);  // lets go of the lock; the file stays for the next holder
}

bool InstanceLock::tryAcquire()
{
    if (fd_ >= 0) return true;
    const QByteArray path = QFile::encodeName(path_);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
            if (fd >= 0) ::close(fd);
            if (attempt == 0 && RemoveInTheWay(path)) continue;
            return true;  // no lock can be had here, so no live instance holds one either
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            // The process id is for people who look; the lock itself is the flock.
            const std::string pid = std::to_string(::getpid()) + "\n";
            const bool noted = ::ftruncate(fd, 0) == 0 && ::write(fd, pid.data(), pid.size()) > 0;
            (void)noted;
            fd_ = fd;
            return true;
        }
        const int error = errno;
        ::close(fd);
        return error != EWOULDBLOCK;
    }
    return true;
}

}  // namespace scratchwell
