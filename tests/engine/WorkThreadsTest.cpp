// SPDX-License-Identifier: GPL-3.0-or-later
#include "WorkThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <set>
#include <system_error>
#include <thread>
#include <vector>

using scratchwell::RunPieces;
using scratchwell::StartOrRun;
using scratchwell::StartThreads;
using scratchwell::ThreadFactory;
using scratchwell::ThreadWork;

namespace {

// Makes real threads until `allowed` are made, then refuses as the system does when it has none.
ThreadFactory Allowing(std::size_t allowed, std::atomic<std::size_t>& asked)
{
    return [allowed, &asked](ThreadWork work) {
        // Refused requests count too, and the count before this one is compared: with 2 allowed,
        // the requests that see 0 and 1 get a thread and the one that sees 2 throws.
        if (asked++ >= allowed) throw std::system_error(EAGAIN, std::generic_category(), "no thread");
        return std::jthread(std::move(work));
    };
}

}  // namespace

// Every piece runs once, on the threads that could be had and the caller, whatever the system refuses.
TEST(RunPieces, EveryPieceRunsOnceWhateverThreadsTheSystemGives)
{
    struct Case {
        std::size_t pieces, threads, allowed;
    };
    for (const Case c : {Case{0, 4, 4}, Case{1, 4, 4}, Case{100, 4, 4}, Case{100, 4, 1}, Case{100, 4, 0},
                         Case{100, 1, 4}, Case{3, 8, 8}}) {
        SCOPED_TRACE(testing::Message() << c.pieces << " pieces, " << c.threads << " threads, " << c.allowed
                                        << " allowed");
        std::atomic<std::size_t> asked{0};
        std::vector<std::atomic<int>> runs(c.pieces);
        std::mutex lock;
        std::set<std::thread::id> seen;
        RunPieces(
            c.pieces, c.threads,
            [&](std::size_t piece) {
                ++runs[piece];
                // The counters are atomic, but the set is shared by the threads and needs the
                // lock.
                const std::lock_guard guard(lock);
                seen.insert(std::this_thread::get_id());
            },
            {}, Allowing(c.allowed, asked));
        for (std::size_t p = 0; p < c.pieces; ++p) EXPECT_EQ(runs[p], 1) << "piece " << p;
        // The caller takes one share itself, so 100 pieces, 4 threads and 1 allowed give min(1, 4
        // - 1) = 1 helper. With no pieces nothing is subtracted, since 0 - 1 would wrap to a huge
        // unsigned value.
        const std::size_t helpers = std::min(c.allowed, std::min(c.threads, c.pieces) - (c.pieces > 0 ? 1 : 0));
        // An upper bound only: a quick thread may finish the pieces before another gets one.
        EXPECT_LE(seen.size(), helpers + 1);
        if (helpers == 0 && c.pieces > 0) {
            EXPECT_EQ(*seen.begin(), std::this_thread::get_id());
        }
    }
}

TEST(RunPieces, NoPieceIsBegunOnceStopIsRequested)
{
    std::stop_source stopped;
    stopped.request_stop();
    int runs = 0;
    RunPieces(
        10, 1, [&](std::size_t) { ++runs; }, stopped.get_token());
    EXPECT_EQ(runs, 0);

    // Asked to stop half way on the calling thread alone: the pieces begun are done, no more.
    std::stop_source halfWay;
    std::atomic<std::size_t> asked{0};
    std::vector<std::size_t> done;
    RunPieces(
        10, 4,
        [&](std::size_t piece) {
            done.push_back(piece);
            // Piece 3 is recorded before the stop, so it belongs to the result, and piece 4 must
            // not begin. With no helper allowed, the vector needs no lock and keeps the order.
            if (piece == 3) halfWay.request_stop();
        },
        halfWay.get_token(), Allowing(0, asked));
    EXPECT_EQ(done, (std::vector<std::size_t>{0, 1, 2, 3}));
}

TEST(StartThreads, GivesWhatTheSystemHasAndNeverThrows)
{
    for (const std::size_t allowed : {0U, 2U, 5U}) {
        std::atomic<std::size_t> asked{0};
        std::atomic<int> ran{0};
        std::size_t started = 0;
        {
            std::vector<std::jthread> threads = StartThreads(
                5, [&](std::stop_token) { ++ran; }, Allowing(allowed, asked));
            // Read before the block ends, where each jthread asks for stop and joins, which makes
            // the count in ran final. The work ignores its token, so a thread that starts late
            // still counts.
            started = threads.size();
        }
        EXPECT_EQ(started, allowed);
        EXPECT_EQ(ran, static_cast<int>(allowed));
    }
}

TEST(StartOrRun, RunsOnTheCallingThreadWhenNoThreadCanBeHad)
{
    std::atomic<std::size_t> asked{0};
    std::thread::id ranOn;
    std::jthread none = StartOrRun([&](std::stop_token) { ranOn = std::this_thread::get_id(); }, Allowing(0, asked));
    EXPECT_FALSE(none.joinable());
    EXPECT_EQ(ranOn, std::this_thread::get_id());

    // With a thread, the work runs there and is asked to stop when the thread goes.
    std::atomic<bool> sawStop{false};
    {
        // The loop ends only on a stop request, which the jthread's destructor makes before it
        // joins, so sawStop is set by the end of the block.
        std::jthread one = StartOrRun([&](std::stop_token stop) {
            while (!stop.stop_requested()) std::this_thread::yield();
            sawStop = true;
        });
        EXPECT_TRUE(one.joinable());
    }
    EXPECT_TRUE(sawStop);
}
