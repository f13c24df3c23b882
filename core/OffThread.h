// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WorkThreads.h"

#include <QMetaObject>
#include <QObject>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <utility>

namespace scratchwell {

// Runs work(stop) on a thread of its own and hands what it returns to done(result) on the
// receiver's thread, through the receiver's event queue, so that done runs between two events
// like any other handler. work must own everything it reads (copies, not the shared state).
//
// Keep the returned thread in the receiver: destroying it asks the work to stop and waits for
// it, and a result still queued for the receiver is dropped with the receiver.
template <typename Work, typename Done>
std::jthread RunOffThread(QObject* receiver, Work work, Done done)
{
    using Result = std::invoke_result_t<Work&, std::stop_token>;
    auto run = [receiver, work = std::move(work), done = std::move(done)](std::stop_token stop) mutable {
        Result result = work(stop);
        QMetaObject::invokeMethod(
            receiver, [done = std::move(done), result = std::move(result)]() mutable { done(std::move(result)); },
            Qt::QueuedConnection);
    };
    return StartOrRun(std::move(run));  // without a thread, the result still arrives through the queue
}

}  // namespace scratchwell
