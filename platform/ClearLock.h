// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InstanceLock.h"

#include <QString>
#include <functional>
#include <utility>

namespace scratchwell {

// One clear at a time for the user, in the window and in the command-line tool alike: a lock
// file in the runtime folder, opened as safely as the instance lock and held with flock for
// the whole clear. The kernel lets go of it when its holder ends, however it ends.
class ClearLock final {
public:
    enum class Result { Held, Taken, Cancelled, Unavailable };

    // In $XDG_RUNTIME_DIR, or else in /run/user/UID when the user has a session there (a
    // scheduled job has no XDG_RUNTIME_DIR, the desktop does: both must meet at one lock),
    // or else where the instance lock would lie.
    ClearLock();
    explicit ClearLock(InstanceLock lock) : lock_(std::move(lock)) {}

    // Takes the lock; while another clear holds it, waits: waiting() is called once when the
    // wait begins, and cancelled() is asked every few hundredths of a second (Cancelled when
    // it says so). Without cancelled it waits as long as it takes.
    Result acquire(const std::function<bool()>& cancelled = {}, const std::function<void()>& waiting = {});
    // Takes the lock only if it is free at once (Taken when another clear holds it).
    Result tryAcquire();

    // Whether acquire had to wait for another clear.
    bool waited() const { return waited_; }
    int error() const { return lock_.error(); }
    QString path() const { return lock_.path(); }

private:
    InstanceLock lock_;
    bool waited_ = false;
};

}  // namespace scratchwell
