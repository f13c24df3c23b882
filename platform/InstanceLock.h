#pragma once

#include <QString>
#include <memory>

class QLockFile;

namespace scratchwell {

// Single-instance detection: a lock file in the user's runtime folder. A lock left by an
// instance that was killed is stale and taken over.
class InstanceLock final {
public:
    explicit InstanceLock(const QString& name = QStringLiteral("scratchwell.lock"));
    ~InstanceLock();

    // True when this process now holds the lock; false when another instance runs.
    bool tryAcquire();

private:
    std::unique_ptr<QLockFile> lock_;
};

}  // namespace scratchwell
