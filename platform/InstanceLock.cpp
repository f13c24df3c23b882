// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstanceLock.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <string>
#include <utility>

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

// Only a file this process may treat as its own lock: regular, the user's, and no other name
// of some other file (a hard link would have the pid written into that file).
bool IsOwnLockFile(const struct stat& st)
{
    return S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1;
}

// Clears away what stands in the lock file's place: it is no lock of a live instance. False
// with errno set when it stays.
bool RemoveInTheWay(const QByteArray& path)
{
    if (::unlink(path.constData()) == 0 || errno == ENOENT) return true;
    const int error = errno;
    if (error == EISDIR || error == EPERM) {
        if (::rmdir(path.constData()) == 0 || errno == ENOENT) return true;
        if (errno == ENOTDIR) errno = error;
    }
    return false;
}

// Whether path names the very file open at fd (nobody swapped it meanwhile).
bool StillAt(const QByteArray& path, int fd)
{
    struct stat named {};
    struct stat held {};
    return ::lstat(path.constData(), &named) == 0 && ::fstat(fd, &held) == 0 && named.st_dev == held.st_dev &&
           named.st_ino == held.st_ino;
}

}  // namespace

InstanceLock::InstanceLock(const QString& name) : path_(LockPath(name)) {}

InstanceLock InstanceLock::AtPath(const QString& path)
{
    return InstanceLock(ExactPath{}, path);
}

InstanceLock::InstanceLock(InstanceLock&& other) noexcept
    : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)), error_(other.error_)
{
}

InstanceLock::~InstanceLock()
{
    if (fd_ >= 0) ::close(fd_);  // lets go of the lock; the file stays for the next holder
}

InstanceLock::Result InstanceLock::tryAcquire()
{
    if (fd_ >= 0) return Result::Held;
    error_ = 0;
    const QByteArray path = QFile::encodeName(path_);
    const auto unavailable = [this](int error) {
        error_ = error;
        return Result::Unavailable;
    };
    // A few rounds: each one either finds the file to use or clears what stands in its place;
    // another starting instance may do the same meanwhile.
    for (int round = 0; round < 4; ++round) {
        constexpr int flags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
        int fd = ::open(path.constData(), flags);
        if (fd < 0 && errno == ENOENT) {
            fd = ::open(path.constData(), flags | O_CREAT | O_EXCL, 0600);
            if (fd < 0 && errno == EEXIST) continue;  // made by another meanwhile: look again
            if (fd < 0) return unavailable(errno);
        }
        if (fd < 0) {
            // A link (ELOOP), a folder, a file that cannot be opened: not a lock to use.
            const int error = errno;
            if (!RemoveInTheWay(path)) return unavailable(error == ELOOP ? errno : error);
            continue;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            const int error = errno;
            ::close(fd);
            return unavailable(error);
        }
        if (!IsOwnLockFile(st)) {
            ::close(fd);
            if (!RemoveInTheWay(path)) return unavailable(errno);
            continue;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(fd);
            if (error == EWOULDBLOCK) return Result::Taken;
            return unavailable(error);
        }
        // Removed or replaced between the open and the lock: a lock on a file without that
        // name would keep nobody out.
        if (!StillAt(path, fd)) {
            ::close(fd);
            continue;
        }
        // The process id is for people who look; the lock itself is the flock.
        const std::string pid = std::to_string(::getpid()) + "\n";
        const bool noted = ::ftruncate(fd, 0) == 0 && ::write(fd, pid.data(), pid.size()) > 0;
        (void)noted;
        fd_ = fd;
        error_ = 0;
        return Result::Held;
    }
    return unavailable(EAGAIN);
}

}  // namespace scratchwell
