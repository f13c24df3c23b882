// SPDX-License-Identifier: GPL-3.0-or-later
#include "BackgroundClear.h"

#include "ClearLock.h"
#include "OffThread.h"
#include "codeMain.h"
#include "frmClearBar.h"

#include <QTimer>
#include <QWidget>
#include <cstring>
#include <utility>

namespace scratchwell {

namespace {

// How often the progress window shows the worker's count.
constexpr int BarUpdateInterval = 50;

}  // namespace

BackgroundClear::BackgroundClear(codeMain& state, QWidget* owner, Finished finished)
    : state_(state), owner_(owner), finished_(std::move(finished))
{
}

BackgroundClear::~BackgroundClear()
{
    // The worker ignores the jthread's own stop token and watches the one from stop_, so without
    // this call the join in worker_'s destructor would wait for the whole clear.
    Cancel();
}

void BackgroundClear::Start(int barDelay)
{
    if (running_) return;
    running_ = true;
    ScanRequest rescan = PrepareScan(state_);  // for a clear that has to wait its turn
    ClearRequest request = PrepareClear(state_);
    turn_ = std::make_shared<Turn>();
    // Counted now, as request is moved into the worker below.
    turn_->total = request.files.size() + request.folders.size();
    listsLent_ = true;
    progress_ = std::make_shared<ClearProgress>();
    // A stop request cannot be taken back, so each clear needs a fresh source; a cancelled one
    // would stop the next clear at once.
    stop_ = std::stop_source();
    progress_->stop = stop_.get_token();

    barTimer_ = new QTimer(this);
    barTimer_->setSingleShot(true);
    // One timer does two jobs: its first, single shot after barDelay makes the window, then it
    // repeats every 50 ms to refresh it.
    connect(barTimer_, &QTimer::timeout, this, [this] {
        if (bar_ == nullptr) {
            bar_ = new frmClearBar(owner_);
            connect(bar_, &frmClearBar::CancelRequested, this, &BackgroundClear::Cancel);
            UpdateBar();
            bar_->ShowBelowOwner();
            barTimer_->setSingleShot(false);
            barTimer_->start(BarUpdateInterval);
            return;
        }
        UpdateBar();
    });
    barTimer_->start(barDelay);

    worker_ = RunOffThread(
        this,
        [request = std::move(request), rescan = std::move(rescan), progress = progress_,
         turn = turn_](std::stop_token) mutable {
            // The lent lists go into the result first, so every return below, also after a cancel
            // or a lock failure, carries them back to Done.
            WorkerResult result{std::move(request), {}};
            ClearLock lock;  // held until the clear is done
            const ClearLock::Result locked = lock.acquire([&progress] { return progress->stop.stop_requested(); },
                                                          [&turn] { turn->waiting = true; });
            turn->waiting = false;
            if (locked == ClearLock::Result::Cancelled) return result;
            if (locked != ClearLock::Result::Held) {
                result.end.lockFailure =
                    QStringLiteral("%1: %2").arg(lock.path(), QString::fromLocal8Bit(std::strerror(lock.error())));
                return result;
            }
            if (!lock.waited()) {
                result.end.failures = RunClear(result.lists, progress.get(), &result.end.outOfMemory);
                return result;
            }
            ScanLists now = RunScan(rescan);
            if (now.outOfMemory) {
                result.end.outOfMemory = true;
                return result;
            }
            // result.lists stays untouched, since Done gives those lists back; only keep is taken
            // over from them.
            const ClearRequest fresh{std::move(now.scanned), std::move(now.folders), std::move(now.files),
                                     result.lists.keep};
            // The bar and the completeness test in Done must use the new count: with 12 entries
            // lent and 4 found by the rescan, done ends at 4.
            turn->total = fresh.files.size() + fresh.folders.size();
            result.end.failures = RunClear(fresh, progress.get(), &result.end.outOfMemory);
            return result;
        },
        [this](WorkerResult result) { Done(std::move(result)); });
}

void BackgroundClear::Cancel()
{
    stop_.request_stop();
}

void BackgroundClear::UpdateBar()
{
    if (bar_ == nullptr || !progress_) return;
    if (turn_->waiting) bar_->ShowWaiting();
    else
        bar_->UpdateClearBar(progress_->done, progress_->removed, turn_->total);
}

void BackgroundClear::Done(WorkerResult result)
{
    delete barTimer_;
    barTimer_ = nullptr;
    delete bar_;
    bar_ = nullptr;
    if (listsLent_) ReturnClearedLists(state_, std::move(result.lists));
    listsLent_ = false;
    // Worked out before progress_ and turn_ are released. A cancel that comes after the last entry
    // still counts as complete.
    result.end.complete =
        !result.end.outOfMemory && result.end.lockFailure.isEmpty() && progress_->done == turn_->total;
    progress_.reset();
    turn_.reset();
    // Cleared before the callback, because Start returns at once while running_ is set.
    running_ = false;
    finished_(std::move(result.end));
}

}  // namespace scratchwell
