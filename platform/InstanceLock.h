// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace scratchwell {

// Single-instance detection: a file in the user's runtime folder, locked with flock while the
// instance runs. The kernel lets go of the lock when its holder ends, however it ends, so only
// a live holder ever blocks: a lock file left behind, empty, garbled or replaced by a folder
// is taken over. Without a runtime folder the file lies in the temporary folder and its name
// carries the user's id, so that one user's instance never refuses another's.
class InstanceLock final {
public:
    explicit InstanceLock(const QString& name = QStringLiteral("scratchwell.lock"));
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // True when this process now holds the lock, or when nothing that lives could hold it;
    // false when another instance runs.
    bool tryAcquire();

    QString path() const { return path_; }

private:
    QString path_;
    int fd_ = -1;
};

}  // namespace scratchwell
