#include "ClearLock.h"

#include <chrono>
#include <thread>

namespace scratchwell {

namespace {

// How often a waiting clear looks at the lock again, and at a Cancel.
constexpr std::chrono::milliseconds PollInterval{40};

}  // namespace

ClearLock::Result ClearLock::tryAcquire()
{
    switch (lock_.tryAcquire()) {
    case InstanceLock::Result::Held: return Result::Held;
    case InstanceLock::Result::Taken: return Result::Taken;
    case InstanceLock::Result::Unavailable: break;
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
