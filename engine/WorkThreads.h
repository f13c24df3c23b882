// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>
#include <utility>
#include <vector>

namespace scratchwell {

// What a thread runs; asked to stop through the token when its std::jthread goes.
using ThreadWork = std::function<void(std::stop_token)>;

// Makes one thread running work, or throws std::system_error when the system has none to
// give. An empty one makes real threads; tests hand in one that refuses.
using ThreadFactory = std::function<std::jthread(ThreadWork)>;

// Starts up to count threads, each running work. Fewer, or none, when the system refuses
// a thread: the caller then does the work with what it got.
std::vector<std::jthread> StartThreads(std::size_t count, const ThreadWork& work, const ThreadFactory& factory = {});

// Runs work(piece) for every piece in [0, pieces) on the calling thread and up to
// threads - 1 others, and returns when all are done. What threads cannot be had, the
// calling thread makes up for. Once stop is requested, no piece not yet begun is begun.
void RunPieces(std::size_t pieces, std::size_t threads, const std::function<void(std::size_t)>& work,
               std::stop_token stop = {}, const ThreadFactory& factory = {});

// Runs work on a thread of its own, or on the calling thread (with a token that never
// stops) when no thread can be had; then the returned thread is empty.
template <typename Work>
std::jthread StartOrRun(Work work, const ThreadFactory& factory = {})
{
    // Shared, so that the work is still at hand when no thread can be made.
    auto shared = std::make_shared<Work>(std::move(work));
    std::vector<std::jthread> started = StartThreads(
        1, [shared](std::stop_token stop) { (*shared)(std::move(stop)); }, factory);
    if (started.empty()) {
        (*shared)(std::stop_token());
        return {};
    }
    return std::move(started.front());
}

}  // namespace scratchwell
