// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ClearLock.h"
#include "FolderOps.h"
#include "ScanCache.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

class QTimer;

namespace scratchwell {

struct codeMain;

// What the work in hand is doing, as reported while it runs.
struct RefreshProgress {
    enum class Phase { Idle, Scan, WaitingForClear, Clear };
    Phase phase = Phase::Idle;
    std::size_t done = 0;     // a clear's entries tried, removed or not
    std::size_t removed = 0;  // a clear's entries removed
    std::size_t total = 0;    // a clear's entries to try (a scan knows none ahead)

    bool operator==(const RefreshProgress&) const = default;
};

// How a scan ended; its lists are in the state already (or the last ones stayed).
struct ScanEnd {
    bool replaced = false;     // new lists replaced the found lists
    bool outOfMemory = false;  // the last lists stayed
    bool stopped = false;      // cancelled: the last lists stayed
    KeptCounts kept;           // what stayed in use or newer (not replaced: as for the lists kept)
};

// How a clear is to be run; each front end chooses.
struct ClearJob {
    // Wait while another clear holds the clear lock (with Cancel working), or give up at once.
    bool waitForTurn = true;
    // Scan before clearing, whether or not the clear had to wait: the lists the state holds are
    // then not lent to the clear. Without it, only a clear that had to wait scans again (the
    // other clear changed the tree).
    bool scanFirst = false;
    // Folders that stay only because they hold excluded files are no failure.
    bool excludedKeepTheirFolders = false;
    // The scan itself, when given: the watched folders as bytes and the exclusions, instead of
    // those of the state (the keep settings are always the job's own).
    std::optional<ScanRequest> scan = {};
    // Called once, on the thread that runs the clear, when it begins to wait for another.
    std::function<void()> waiting = {};
    // Called on the thread that runs the clear after its own scan and before anything goes:
    // false clears nothing (refused).
    std::function<bool(const std::vector<ScannedFolder>&)> goAhead = {};
};

// How a clear ended.
struct ClearEnd {
    std::vector<ClearFailure> failures;
    std::vector<ScannedFolder> watched;                // the watched folders as the cleared lists' scan found them
    bool complete = false;                             // every entry was tried (false after Cancel)
    bool stopped = false;                              // cancelled while waiting, scanning or clearing
    bool refused = false;                              // goAhead said no: nothing was done
    bool outOfMemory = false;                          // it stopped for want of memory; failures are empty then
    bool outOfMemoryInScan = false;                    // that happened in its own scan: nothing was removed
    ClearLock::Result lock = ClearLock::Result::Held;  // Taken (not waiting) or Unavailable: nothing was done
    QString lockPath;
    int lockError = 0;
    KeptCounts kept;  // what stayed: in its own scan, and what was in use when its turn came
};

// The refresh of the found lists for one program run: the scan, the clear and the refresh
// cache, and the worker threads they run on. Owned by main (or a test) like codeMain and
// handed by reference to the windows that ask it for work; the command-line tool runs the same
// work on its own thread through the blocking calls.
//
// The found lists (FoundFolders, FoundFiles, ScannedFolders) stay in codeMain, where the windows
// read them, but only this class writes them: a scan's result is applied on the state's
// thread, and a clear borrows the lists while it runs and puts them back unless a scan has
// replaced them meanwhile. Everything here runs on the state's thread but the workers, which
// get copies and hand their results back through the event queue.
//
// Cancel is one std::stop_token per piece of work; a clear's own scan stops with the clear.
// Progress is reported by ProgressReported at most every 50 ms, while anything runs and only
// when it changed; each piece of work ends with exactly one ScanFinished or ClearFinished.
class Refresher final : public QObject {
    Q_OBJECT

public:
    explicit Refresher(codeMain& state, QObject* parent = nullptr);
    ~Refresher() override;  // stops the work in hand and waits for it

    // Scans on a worker from the state's settings, with the refresh cache. One scan at a time:
    // asked while one runs, another follows once it is done.
    void StartScan();
    // Clears on a worker; ClearFinished once it has ended. Nothing happens while one runs.
    void StartClear(ClearJob job = {});
    void CancelScan();   // also a scan that is only wanted
    void CancelClear();  // with the scan of a clear that had to wait
    void Cancel();

    // The same work, run on the calling thread to its end. The scan uses no cache; kept, when
    // given, receives what stays (see RunScan).
    ScanEnd ScanNow(const ScanRequest& request, std::vector<KeptEntry>* kept = nullptr);
    ClearEnd ClearNow(ClearJob job);

    bool Scanning() const { return scanning_; }
    bool Clearing() const { return clearing_; }
    // What the last scan applied left out because it is in use or newer.
    const KeptCounts& Kept() const { return kept_; }
    RefreshProgress Progress() const;

signals:
    void ProgressReported(const scratchwell::RefreshProgress& progress);
    void ScanFinished(const scratchwell::ScanEnd& end);
    void ClearFinished(const scratchwell::ClearEnd& end);

private:
    // What a worker and this thread share while a clear runs.
    struct ClearShared {
        ClearProgress progress;
        std::atomic<bool> waiting{false};   // for another clear to end
        std::atomic<bool> scanning{false};  // its own scan
        std::atomic<std::size_t> total{0};  // entries to try
    };
    struct ClearResult {
        ClearRequest lists;  // lent by the state, when they were
        ClearEnd end;
    };

    void BeginScan();
    void ScanDone(ScanLists lists, std::shared_ptr<ScanCache> cache);
    void ClearDone(ClearResult result);
    // Runs a whole clear: its turn, its own scan when it needs one, the clear itself.
    static ClearEnd RunClearJob(const ClearRequest& lent, const ScanRequest& rescan, const ClearJob& job,
                                ClearShared& shared);
    void ReportProgress();
    void FollowProgress();

    codeMain& state_;
    // What the refreshes read, so that the next reads only what changed; lent to each scan.
    std::shared_ptr<ScanCache> scanCache_ = std::make_shared<ScanCache>();
    KeptCounts kept_;
    bool scanning_ = false;
    bool rescanWanted_ = false;
    bool clearing_ = false;
    bool listsLent_ = false;
    std::stop_source scanStop_;
    std::stop_source clearStop_;
    std::shared_ptr<ClearShared> clearShared_;
    RefreshProgress reported_;
    QTimer* progressTimer_ = nullptr;
    // Last: waited for before anything else goes.
    std::jthread scanThread_;
    std::jthread clearThread_;
};

}  // namespace scratchwell
