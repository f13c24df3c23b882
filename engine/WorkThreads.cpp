// SPDX-License-Identifier: GPL-3.0-or-later
#include "WorkThreads.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>

namespace scratchwell {

std::vector<std::jthread> StartThreads(std::size_t count, const ThreadWork& work, const ThreadFactory& factory)
{
    std::vector<std::jthread> threads;
    threads.reserve(count);
    for (std::size_t n = 0; n < count; ++n) {
        try {
            threads.push_back(factory ? factory(work) : std::jthread(work));
        } catch (const std::system_error&) {
            break;  // the system has no more to give; those started do the work
        }
    }
    return threads;
}

void RunPieces(std::size_t pieces, std::size_t threads, const std::function<void(std::size_t)>& work,
               std::stop_token stop, const ThreadFactory& factory)
{
    std::atomic<std::size_t> next{0};
    // What a helper thread threw (out of memory, say) goes to the caller, not to std::terminate.
    std::mutex failedLock;
    std::exception_ptr failed;
    const auto take = [&](const std::stop_token& own) {
        for (std::size_t piece = next++; piece < pieces; piece = next++) {
            if (stop.stop_requested() || own.stop_requested()) return;
            work(piece);
        }
    };
    const auto helperTake = [&](const std::stop_token& own) {
        try {
            take(own);
        } catch (...) {
            next = pieces;  // no piece more is begun
            const std::lock_guard lock(failedLock);
            if (!failed) failed = std::current_exception();
        }
    };
    const std::size_t others = std::min(pieces, std::max<std::size_t>(threads, 1)) - (pieces > 0 ? 1 : 0);
    {
        std::vector<std::jthread> helpers = StartThreads(others, helperTake, factory);
        try {
            take(std::stop_token());
        } catch (...) {
            next = pieces;
            throw;  // the helpers are joined first, as the vector goes
        }
    }  // joins
    if (failed) std::rethrow_exception(failed);
}

}  // namespace scratchwell
