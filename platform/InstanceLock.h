// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace scratchwell {

// Single-instance detection: a file in the user's runtime folder, locked with flock while the
// instance runs. The kernel lets go of the lock when its holder ends, however it ends, so only
// a live holder ever blocks: a lock file left behind, empty or garbled is taken over. Only a
// regular file of the user with one link is used (opened without following a link); anything
// else in its place (a folder, a link, another user's file, a hard link to some other file) is
// removed and a fresh file made in its place, and nothing is ever written to a file that was
// not just made or checked so. Without a runtime folder the file lies in the temporary folder
// and its name carries the user's id, so that one user's instance never refuses another's.
class InstanceLock final {
public:
    enum class Result { Held, Taken, Unavailable };

    explicit InstanceLock(const QString& name = QStringLiteral("scratchwell.lock"));
    // A lock at exactly this path (for tests and for other locks of the program).
    static InstanceLock AtPath(const QString& path);
    ~InstanceLock();
    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    InstanceLock& operator=(InstanceLock&&) = delete;

    // Held when this process now holds the lock, Taken when another instance holds it, and
    // Unavailable when no lock can be had here (see error()).
    Result tryAcquire();

    // The errno of the last Unavailable answer.
    int error() const { return error_; }
    QString path() const { return path_; }

private:
    struct ExactPath {};
    InstanceLock(ExactPath, const QString& path) : path_(path) {}

    QString path_;
    int fd_ = -1;
    int error_ = 0;
};

}  // namespace scratchwell
