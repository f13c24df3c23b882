// SPDX-License-Identifier: GPL-3.0-or-later
#include "Refresher.h"

#include "FolderScan.h"
#include "HeapUse.h"
#include "OffThread.h"
#include "codeMain.h"

#include <QTimer>
#include <utility>

namespace scratchwell {

namespace {

// How often progress is looked at and, when it changed, reported: 20 times a second.
constexpr int ProgressInterval = 50;

// Runs scans and clears on worker threads and brings their results back to the thread that owns
// the state. A scan goes from BeginScan through RunScan to ScanDone, taking the cache along and
// handing it back; a clear goes from StartClear through RunClearJob to ClearDone, taking the found
// lists along unless it scans first. Both may run at once, and listsLent_ decides whether a
// finished clear may still put its lists back. ScanNow and ClearNow do the same work on the
// calling thread.
ScanEnd EndOf(const ScanLists& lists)
{
    return {.replaced = !lists.unchanged && !lists.outOfMemory && !lists.stopped,
            .outOfMemory = lists.outOfMemory,
            .stopped = lists.stopped,
            .kept = lists.kept};
}

// The lists a clear is lent: none when it scans first. Its keep settings are those of its scan.
ClearRequest LentLists(codeMain& state, const ClearJob& job, const ScanRequest& rescan)
{
    // With scanFirst this stays empty apart from the keep settings, and the state's lists stay
    // readable while the clear runs.
    ClearRequest lent;
    if (!job.scanFirst) lent = PrepareClear(state);
    lent.keep = rescan.keep;
    return lent;
}

}  // namespace

Refresher::Refresher(codeMain& state, QObject* parent) : QObject(parent), state_(state)
{
    progressTimer_ = new QTimer(this);
    progressTimer_->setInterval(ProgressInterval);
    connect(progressTimer_, &QTimer::timeout, this, &Refresher::ReportProgress);
}

Refresher::~Refresher()
{
    // Needed before the threads are joined: the work listens to scanStop_ and clearStop_, not to
    // the token of its own jthread, so without this the join would wait for the full scan or
    // clear.
    Cancel();
}

RefreshProgress Refresher::Progress() const
{
    // A clear takes precedence, so a scan running beside it does not show until the clear has
    // ended.
    if (clearing_ && clearShared_) {
        const ClearShared& shared = *clearShared_;
        if (shared.waiting) return {RefreshProgress::Phase::WaitingForClear, 0, 0, 0};
        if (shared.scanning) return {RefreshProgress::Phase::Scan, 0, 0, 0};
        return {RefreshProgress::Phase::Clear, shared.progress.done, shared.progress.removed, shared.total};
    }
    if (scanning_) return {RefreshProgress::Phase::Scan, 0, 0, 0};
    return {};
}

void Refresher::ReportProgress()
{
    const RefreshProgress now = Progress();
    // Comes before the comparison, so that the timer also stops when the idle state was reported
    // already.
    if (!scanning_ && !clearing_) progressTimer_->stop();
    if (now == reported_) return;
    reported_ = now;
    emit ProgressReported(now);
}

void Refresher::FollowProgress()
{
    ReportProgress();
    if (!progressTimer_->isActive()) progressTimer_->start();
}

void Refresher::StartScan()
{
    AssertStateThread();
    // One scan at a time; the lists stay those of the last finished scan until it is done.
    if (scanning_) {
        // A flag, not a counter: five requests during one scan lead to a single further scan.
        rescanWanted_ = true;
        return;
    }
    BeginScan();
}

void Refresher::BeginScan()
{
    scanning_ = true;
    // A stop request cannot be taken back, so each scan needs a new source.
    scanStop_ = std::stop_source();
    // The cache goes with the scan and comes back with its result: one scan uses it at a time.
    std::shared_ptr<ScanCache> cache = std::move(scanCache_);
    // Empty after a scan that was stopped or ran out of memory, since ScanDone drops that cache.
    if (!cache) cache = std::make_shared<ScanCache>();
    // PrepareScan runs here, on the state's thread, while the captures are built. Assigning over
    // the previous jthread joins it; its result was queued before ScanDone could run, so little is
    // left to wait for.
    scanThread_ = RunOffThread(
        this,
        [request = PrepareScan(state_), cache = std::move(cache),
         stop = scanStop_.get_token()](std::stop_token) mutable {
            ScanLists lists = RunScan(request, nullptr, cache.get(), stop);
            return std::make_pair(std::move(lists), std::move(cache));
        },
        [this](std::pair<ScanLists, std::shared_ptr<ScanCache>> result) {
            ScanDone(std::move(result.first), std::move(result.second));
        });
    FollowProgress();
}

void Refresher::ScanDone(ScanLists lists, std::shared_ptr<ScanCache> cache)
{
    // A scan stopped half way leaves its cache half made: the next one starts afresh.
    if (!lists.outOfMemory && !lists.stopped) scanCache_ = std::move(cache);
    scanning_ = false;
    // Read before the lists are moved into ApplyScan.
    ScanEnd end = EndOf(lists);
    if (!ApplyScan(state_, std::move(lists))) {
        // No ScanFinished for this round: the repeated scan reports the end for both, and
        // rescanWanted_ is left as it was.
        BeginScan();  // the lists it found unchanged were replaced or lent meanwhile
        return;
    }
    if (end.replaced) {
        kept_ = end.kept;
        listsLent_ = false;  // a clear running now keeps its lists to itself
    }
    end.kept = kept_;
    // What the last lists and the scan's own buffers held.
    if (end.replaced || end.outOfMemory) ReturnFreeHeap();
    const bool again = std::exchange(rescanWanted_, false) && !end.stopped;
    // Started before the signal, so a handler of ScanFinished that asks Scanning() sees that
    // another scan is under way.
    if (again) BeginScan();
    ReportProgress();
    emit ScanFinished(end);
}

void Refresher::CancelScan()
{
    rescanWanted_ = false;
    scanStop_.request_stop();
}

void Refresher::CancelClear()
{
    clearStop_.request_stop();
}

void Refresher::Cancel()
{
    CancelScan();
    CancelClear();
}

ScanEnd Refresher::ScanNow(const ScanRequest& request, std::vector<KeptEntry>* kept)
{
    AssertStateThread();
    ScanLists lists = RunScan(request, kept);
    ScanEnd end = EndOf(lists);
    ApplyScan(state_, std::move(lists));  // nothing else runs meanwhile
    if (end.replaced) kept_ = end.kept;
    end.kept = kept_;
    return end;
}

ClearEnd Refresher::RunClearJob(const ClearRequest& lent, const ScanRequest& rescan, const ClearJob& job,
                                ClearShared& shared)
{
    ClearEnd end;
    const std::stop_token stop = shared.progress.stop;
    ClearLock lock;  // held until the clear is done
    end.lock = job.waitForTurn ? lock.acquire([&stop] { return stop.stop_requested(); },
                                              [&shared, &job] {
                                                  // Lets Progress() on the other thread report
                                                  // WaitingForClear; it is reset below however the
                                                  // wait ends.
                                                  shared.waiting = true;
                                                  if (job.waiting) job.waiting();
                                              })
                               : lock.tryAcquire();
    shared.waiting = false;
    if (end.lock == ClearLock::Result::Cancelled) {
        // A cancelled wait is reported as stopped alone, so that callers do not take it for a lock
        // failure.
        end.lock = ClearLock::Result::Held;
        end.stopped = true;
        return end;
    }
    if (end.lock != ClearLock::Result::Held) {
        end.lockPath = lock.path();
        end.lockError = lock.error();
        return end;
    }

    const bool ownScan = job.scanFirst || lock.waited();
    ClearRequest fresh;
    if (ownScan) {
        shared.scanning = true;
        // No cache is passed, because a refresh on the other worker may be using it at this
        // moment.
        ScanLists now = RunScan(rescan, nullptr, nullptr, stop);
        shared.scanning = false;
        if (now.outOfMemory) {
            end.outOfMemory = end.outOfMemoryInScan = true;
            return end;
        }
        if (now.stopped) {
            end.stopped = true;
            return end;
        }
        end.kept = now.kept;
        fresh = {std::move(now.scanned), std::move(now.folders), std::move(now.files), lent.keep};
        // Replaces the count of the lent lists. If 15 entries were lent and the new scan finds 10
        // files and 2 folders, progress runs to 12.
        shared.total = fresh.files.size() + fresh.folders.size();
    }
    const ClearRequest& lists = ownScan ? fresh : lent;
    end.watched = lists.watched;
    if (job.goAhead && !job.goAhead(lists.watched)) {
        end.refused = true;
        return end;
    }

    std::optional<ExclusionMatcher> excluded;
    if (job.excludedKeepTheirFolders) excluded.emplace(rescan.exclusions);
    // Adds to end.kept, which already holds the counts of the clear's own scan, or zeros when the
    // lent lists are used.
    end.failures = RunClear(lists, &shared.progress, &end.outOfMemory, &end.kept, excluded ? &*excluded : nullptr);
    if (end.outOfMemory) return end;
    // A stop that arrives after the last entry changes nothing: 15 of 15 done is complete, while 7
    // of 15 with a stop requested is stopped.
    end.stopped = stop.stop_requested() && shared.progress.done != shared.total;
    end.complete = shared.progress.done == shared.total;
    return end;
}

void Refresher::StartClear(ClearJob job)
{
    AssertStateThread();
    if (clearing_) return;
    clearing_ = true;
    ScanRequest rescan = job.scan ? *job.scan : PrepareScan(state_);  // for a clear that scans of its own
    ClearRequest lent = LentLists(state_, job, rescan);
    listsLent_ = !job.scanFirst;
    clearStop_ = std::stop_source();
    clearShared_ = std::make_shared<ClearShared>();
    clearShared_->progress.stop = clearStop_.get_token();
    // Counted here because lent is moved into the worker just below.
    clearShared_->total = lent.files.size() + lent.folders.size();
    clearThread_ = RunOffThread(
        this,
        [lent = std::move(lent), rescan = std::move(rescan), job = std::move(job),
         shared = clearShared_](std::stop_token) mutable {
            ClearResult result{std::move(lent), {}};
            // The job reads the lists through a reference into result, so they travel back
            // unchanged in the same object as the end.
            result.end = RunClearJob(result.lists, rescan, job, *shared);
            return result;
        },
        [this](ClearResult result) { ClearDone(std::move(result)); });
    FollowProgress();
}

void Refresher::ClearDone(ClearResult result)
{
    // The flag is false when the clear scanned first, or when ScanDone applied newer lists
    // meanwhile; the old ones are then discarded with result.
    if (listsLent_) ReturnClearedLists(state_, std::move(result.lists));
    listsLent_ = false;
    clearShared_.reset();
    // Cleared before the signal, so that a handler of ClearFinished can start the next clear at
    // once.
    clearing_ = false;
    ReportProgress();
    emit ClearFinished(result.end);
}

ClearEnd Refresher::ClearNow(ClearJob job)
{
    AssertStateThread();
    ScanRequest rescan = job.scan ? *job.scan : PrepareScan(state_);
    ClearRequest lent = LentLists(state_, job, rescan);
    ClearShared shared;
    shared.total = lent.files.size() + lent.folders.size();
    ClearEnd end = RunClearJob(lent, rescan, job, shared);
    // Mirrors the condition in LentLists: only lists that were taken out of the state go back.
    if (!job.scanFirst) ReturnClearedLists(state_, std::move(lent));
    return end;
}

}  // namespace scratchwell
