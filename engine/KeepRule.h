// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InUse.h"
#include "WatchedFolder.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <thread>
#include <vector>

#include <cstddef>
#include <cstdint>
#include <future>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace scratchwell {

// Why an entry below a watched folder stays although a clear would otherwise remove it.
enum class KeepReason { None, Open, Locked, Newer, Excluded };

// "open", "locked", "newer", "excluded" ("" for None).
std::string_view KeepReasonName(KeepReason reason);

// How many entries stayed because they are in use (open, a working folder, a live socket's
// file, locked) or changed lately; excluded files are not counted.
struct KeptCounts {
    std::size_t inUse = 0;
    std::size_t newer = 0;

    std::size_t total() const { return inUse + newer; }
    void add(KeepReason reason)
    {
        if (reason == KeepReason::Newer) ++newer;
        else if (reason == KeepReason::Open || reason == KeepReason::Locked)
            ++inUse;
    }
    KeptCounts& operator+=(const KeptCounts& other)
    {
        inUse += other.inUse;
        newer += other.newer;
        return *this;
    }
    bool operator==(const KeptCounts&) const = default;
};

struct KeepOptions {
    bool keepOpen = true;               // files other programs hold open, folders they flock
    std::int64_t newerThanMinutes = 0;  // entries changed less than this long ago; 0 is off
    std::int64_t nowNs = 0;             // the time ages are judged at, since 1970; 0: the clock's
};

// One moment's answer to "is this entry still in use": the open files read when it is first
// asked about an entry or when the caller starts the read beside its work (a scan that meets no
// entry reads nothing under /proc), the lock table read beside the caller's work from then on
// (it can take the kernel a while), and the time at construction. Thread-safe, so a scan may
// share it between threads.
class KeepRule final {
public:
    // processes, when given, is the memo of earlier reads of /proc (it outlives the rule).
    explicit KeepRule(const KeepOptions& options, ProcessMemo* processes = nullptr);
    KeepRule(const KeepRule&) = delete;
    KeepRule& operator=(const KeepRule&) = delete;

    // False when nothing is ever kept: the caller makes no checks at all.
    bool active() const { return keepOpen_ || newerThanNs_ > 0; }
    bool keepsOpen() const { return keepOpen_; }
    // Only the age rule needs each entry's times; without it the scan stats nothing.
    bool needsTimes() const { return newerThanNs_ > 0; }
    // These wait for the lock table if it is still being read.
    bool anyLocked() const { return !locked().empty(); }
    bool isLocked(const EntryId& id) const { return keepOpen_ && locked().contains(id); }

    // The entry name in the folder behind dirFd. listed is its identity as the listing gave it
    // (the folder's device, the entry's inode), or null to read it; with the age rule on, the
    // entry is always read (statx, never following a link). Locked means the caller keeps
    // everything below a folder too. An entry whose times cannot be read stays, unless it is gone.
    // Without withLocks the lock table is not consulted (a scan looks at it once it is done).
    KeepReason check(int dirFd, const char* name, const EntryId* listed, bool withLocks = true) const;

    // Open or None for an entry known by its identity alone; no system call, no wait.
    KeepReason openReason(const EntryId& id) const
    {
        return keepOpen_ && openFiles().isOpen(id) ? KeepReason::Open : KeepReason::None;
    }

    // What carries a BSD lock; waits for the lock table as anyLocked does.
    const EntryIdSet& lockedIds() const { return locked(); }

    // True when the folder behind fd carries a BSD lock.
    bool isLockedFolder(int fd) const;
    // Whether a change at that time (since 1970) is newer than the age rule allows.
    bool isNewer(std::int64_t changedNs) const { return newerThanNs_ > 0 && changedNs > cutoffNs_; }

    const InUseSet& openFiles() const
    {
        std::call_once(tablesTaken_, [this] { readTables(); });
        return open_;
    }

    // Starts reading the open files and the lock table on threads of their own, when they are
    // kept, so that the caller's work goes on meanwhile; the first look at them waits for the
    // read. Without this, the first look reads the open files itself.
    void startReading() const;

private:
    const EntryIdSet& locked() const;
    void readTables() const;
    void startLockRead() const;

    bool keepOpen_;
    ProcessMemo* processes_;
    std::int64_t newerThanNs_;
    std::int64_t cutoffNs_ = 0;  // changed after this: newer
    mutable std::once_flag tablesTaken_;
    mutable std::once_flag readStarted_;
    mutable std::future<InUseSet> pendingOpen_;  // when started by startReading
    mutable InUseSet open_;
    mutable std::future<EntryIdSet> pendingLocks_;
    mutable std::once_flag locksTaken_;
    mutable EntryIdSet locked_;
    mutable std::jthread lockReader_;  // reads the lock table while the processes are read
    mutable std::jthread openReader_;  // reads the processes, when started by startReading
};

// The clear's second look, just before each removal, against the open files and locks of that
// moment: the open files and the lock table are read when the clear first asks, and again every
// reread while it runs (beside it, on a thread of its own); an entry seen open or locked by any
// read so far stays. The caller keeps the folders above an entry that stays, and everything
// below a locked folder. Shared by the threads of a clear: each asks through a Look of its own.
class ClearKeeper final {
    struct Seen;

public:
    static constexpr std::chrono::milliseconds DefaultReread{250};

    explicit ClearKeeper(const KeepOptions& options, std::chrono::milliseconds reread = DefaultReread);
    ~ClearKeeper();
    ClearKeeper(const ClearKeeper&) = delete;
    ClearKeeper& operator=(const ClearKeeper&) = delete;

    bool active() const { return keepOpen_ || ages_.needsTimes(); }
    bool judgesAges() const { return ages_.needsTimes(); }

    // One thread's questions: the folder whose entries it removes and its copy of the reads.
    class Look final {
    public:
        explicit Look(ClearKeeper& keeper) : keeper_(keeper) {}

        // Whether the folder with that identity carries a lock in any read so far.
        bool isLockedFolder(const FolderIdentity& identity);
        // Begins the entries of the folder behind fd: the entries asked about next are in it.
        void beginFolder(int fd);
        // Why the entry name of the folder begun last, behind fd, stays (None: it goes). For a
        // folder the clear has entered, changedNs is the last change it had before the clear
        // changed it (its own removals give it a new time); -1 reads its times now.
        KeepReason reason(int fd, const char* name, bool folder, std::int64_t changedNs = -1);

    private:
        const Seen& seen();
        KeepReason fileReason(int fd, const char* name);
        void lookAgain();

        ClearKeeper& keeper_;
        std::shared_ptr<const Seen> seen_;  // this thread's copy of the keeper's latest
        std::size_t seenReads_ = 0;
        // The folder whose entries are being removed: its device, and its names' inodes when
        // anything open lies on that device (one listing costs far less than a stat per entry).
        int folderFd_ = -1;
        std::size_t folderReads_ = 0;  // the reads when it was begun
        dev_t device_ = 0;
        bool folderKnown_ = false;
        bool mayHoldOpen_ = false;
        bool listed_ = false;  // inodes_ holds its names
        std::unordered_map<std::string, ino_t> inodes_;
    };

    // Whether a change at that time makes an entry newer than the age rule allows.
    bool isNewer(std::int64_t changedNs) const { return ages_.isNewer(changedNs); }

    // The reads of the open files and locks made so far.
    std::size_t reads() const { return reads_.load(); }

    // The entries kept so far for a reason of their own (the folders above them aside).
    KeptCounts counts() const { return {inUse_.load(), newer_.load()}; }
    // Counts an entry the clear leaves for that reason.
    void count(KeepReason reason);

private:
    // What any read so far saw open or locked.
    struct Seen {
        EntryIdSet open;
        EntryIdSet locked;
        std::vector<dev_t> openDevices;
    };
    // The latest reads, the first of them made (and the rereads started) on the first call.
    std::shared_ptr<const Seen> latest();
    void readOnce();
    void rereadLoop();

    bool keepOpen_;
    KeepRule ages_;  // the age rule alone; the open files are read here
    std::chrono::milliseconds reread_;

    std::once_flag firstRead_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::shared_ptr<const Seen> latest_;  // under mutex_
    std::atomic<std::size_t> reads_{0};
    std::atomic<bool> rereadFailed_{false};  // a reread ran out of memory
    std::jthread rereader_;

    std::atomic<std::size_t> inUse_{0};
    std::atomic<std::size_t> newer_{0};
};

}  // namespace scratchwell
