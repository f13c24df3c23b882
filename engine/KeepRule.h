#pragma once

#include "InUse.h"

#include <cstdint>
#include <future>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace scratchwell {

// Why an entry below a watched folder stays although a clear would otherwise remove it.
enum class KeepReason { None, Open, Locked, Newer, Excluded };

// "open", "locked", "newer", "excluded" ("" for None).
std::string_view KeepReasonName(KeepReason reason);

struct KeepOptions {
    bool keepOpen = true;               // files other programs hold open, folders they flock
    std::int64_t newerThanMinutes = 0;  // entries changed less than this long ago; 0 is off
    std::int64_t nowNs = 0;             // the time ages are judged at, since 1970; 0: the clock's
};

// One moment's answer to "is this entry still in use": the open files read when it is first
// asked about an entry or when the caller starts the read beside its work (a scan that meets no
// entry reads nothing under /proc), the lock table read beside the caller's work from then on
// (it can take the kernel a while), and the time at construction. Thread-safe, so a scan may share it between threads.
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
};

// The clear's second look, just before each removal, against the open files and locks of that
// moment: an entry that stays takes the folders above it along, so that no removal of a folder
// that still holds it is tried (and none is reported as a failure).
class ClearKeeper final {
public:
    explicit ClearKeeper(const KeepOptions& options) : rule_(options) {}

    bool active() const { return rule_.active(); }

    // path: the entry's full path (a folder's ends with "/"); name: its name in the folder behind
    // parentFd, which lies depth folders below its watched folder (0: the watched folder itself).
    bool keeps(int parentFd, std::size_t depth, std::string_view path, const char* name);

private:
    bool underLockedFolder(int parentFd, std::size_t depth, std::string_view parentPath);
    void keepFoldersAbove(std::string_view path);
    void enterFolder(int fd, std::string_view path);
    KeepReason fileReason(int parentFd, const char* name) const;

    KeepRule rule_;
    // The folder whose entries are being removed: its device, and its names' inodes when
    // anything open lies on that device (one listing costs far less than a stat per entry).
    std::string folder_;
    dev_t device_ = 0;
    bool mayHoldOpen_ = false;
    std::unordered_map<std::string, ino_t> inodes_;
    std::unordered_set<std::string> keptFolders_;
    std::unordered_map<std::string, bool> lockedAbove_;  // by folder path
};

}  // namespace scratchwell
