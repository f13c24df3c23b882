// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClearLock.h"

#include <QByteArray>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>
#include <chrono>
#include <thread>

namespace scratchwell {

namespace {

// How often a waiting clear looks at the lock again, and at a Cancel.
constexpr std::chrono::milliseconds PollInterval{40};

constexpr const char* LockName = "scratchwell-clear.lock";

// A private folder of the user's own: the lock file's place.
bool IsOwnPrivateFolder(const QByteArray& path)
{
    struct stat st {};
    return path.startsWith('/') && ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) &&
           st.st_uid == ::geteuid() && (st.st_mode & 077) == 0;
}

InstanceLock MakeLock()
{
    for (const QByteArray& folder : {qgetenv("XDG_RUNTIME_DIR"), "/run/user/" + QByteArray::number(::geteuid())})
        if (IsOwnPrivateFolder(folder)) return InstanceLock::AtPath(QFile::decodeName(folder + '/' + LockName));
    return InstanceLock(QString::fromLatin1(LockName));
}

}  // namespace

ClearLock::ClearLock() : lock_(MakeLock()) {}

ClearLock::Result ClearLock::tryAcquire()
{
    switch (lock_.tryAcquire()) {
        case InstanceLock::Result::Held:
            return Result::Held;
        case InstanceLock::Result::Taken:
            return Result::Taken;
        case InstanceLock::Result::Unavailable:
            break;
    }
    return Result::Unavailable;
}

ClearLock::Result ClearLock::acquire(const std::function<bool()>& cancelled, const std::function<void()>& waiting)
{
    // Polled rather than a blocking flock: a wait on another thread must end at a Cancel.
    for (;;) {
        const Result result = tryAcquire();
        if (result != Result::Taken) return result;
        if (!waited_) {
            waited_ = true;
            if (waiting) waiting();
        }
        if (cancelled && cancelled()) return Result::Cancelled;
        std::this_thread::sleep_for(PollInterval);
    }
}

}  // namespace scratchwell
