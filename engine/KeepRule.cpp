// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeepRule.h"

#include "WorkThreads.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <ctime>
#include <new>

namespace scratchwell {

namespace {

constexpr std::int64_t NsPerSecond = 1'000'000'000;
constexpr std::int64_t MaxMinutes = std::int64_t{1} << 32;  // far beyond any sensible setting

std::int64_t Nanoseconds(const statx_timestamp& t)
{
    return static_cast<std::int64_t>(t.tv_sec) * NsPerSecond + t.tv_nsec;
}

}  // namespace

std::string_view KeepReasonName(KeepReason reason)
{
    switch (reason) {
        case KeepReason::Open:
            return "open";
        case KeepReason::Locked:
            return "locked";
        case KeepReason::Newer:
            return "newer";
        case KeepReason::Excluded:
            return "excluded";
        case KeepReason::None:
            break;
    }
    return {};
}

KeepRule::KeepRule(const KeepOptions& options, ProcessMemo* processes)
    : keepOpen_(options.keepOpen),
      processes_(processes),
      newerThanNs_(std::clamp<std::int64_t>(options.newerThanMinutes, 0, MaxMinutes) * 60 * NsPerSecond)
{
    if (newerThanNs_ > 0) {
        std::int64_t nowNs = options.nowNs;
        if (nowNs == 0) {
            timespec now{};
            ::clock_gettime(CLOCK_REALTIME, &now);
            nowNs = static_cast<std::int64_t>(now.tv_sec) * NsPerSecond + now.tv_nsec;
        }
        cutoffNs_ = nowNs - newerThanNs_;
    }
}

void KeepRule::startLockRead() const
{
    std::packaged_task<EntryIdSet()> readLocks(ReadFlockTable);
    pendingLocks_ = readLocks.get_future();
    lockReader_ = StartOrRun([readLocks = std::move(readLocks)](std::stop_token) mutable { readLocks(); });
}

void KeepRule::startReading() const
{
    if (!keepOpen_) return;
    std::call_once(readStarted_, [this] {
        startLockRead();
        std::packaged_task<InUseSet()> readOpen([this] { return InUseSet::Read(true, false, processes_); });
        pendingOpen_ = readOpen.get_future();
        openReader_ = StartOrRun([readOpen = std::move(readOpen)](std::stop_token) mutable { readOpen(); });
    });
}

void KeepRule::readTables() const
{
    if (!keepOpen_) return;
    bool startedHere = false;
    std::call_once(readStarted_, [&] {
        startLockRead();
        startedHere = true;
    });
    // Read here when nobody started it: a thread of its own would only be waited for.
    open_ = startedHere ? InUseSet::Read(true, false, processes_) : pendingOpen_.get();
}

const EntryIdSet& KeepRule::locked() const
{
    openFiles();  // starts the read of the lock table
    std::call_once(locksTaken_, [this] {
        if (pendingLocks_.valid()) locked_ = pendingLocks_.get();
    });
    return locked_;
}

KeepReason KeepRule::check(int dirFd, const char* name, const EntryId* listed, bool withLocks) const
{
    if (!active()) return KeepReason::None;
    EntryId id = listed != nullptr ? *listed : EntryId{};
    struct statx st {};
    bool timesRead = false;
    if (needsTimes() || listed == nullptr) {
        if (::statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_INO | STATX_MTIME | STATX_CTIME, &st) !=
            0)
            return errno == ENOENT || !needsTimes() ? KeepReason::None : KeepReason::Newer;
        id = {makedev(st.stx_dev_major, st.stx_dev_minor), st.stx_ino};
        timesRead = true;
    }
    if (withLocks && isLocked(id)) return KeepReason::Locked;
    if (const KeepReason reason = openReason(id); reason != KeepReason::None) return reason;
    if (needsTimes() && timesRead) {
        // Status changes count (a rename, a new link, chmod), access does not: reading keeps nothing.
        const std::int64_t changed = std::max(Nanoseconds(st.stx_mtime), Nanoseconds(st.stx_ctime));
        if (changed > cutoffNs_) return KeepReason::Newer;
    }
    return KeepReason::None;
}

bool KeepRule::isLockedFolder(int fd) const
{
    if (!keepOpen_ || !anyLocked()) return false;
    struct stat st {};
    return ::fstat(fd, &st) == 0 && isLocked({st.st_dev, st.st_ino});
}

namespace {

KeepOptions AgesOnly(KeepOptions options)
{
    options.keepOpen = false;
    return options;
}

}  // namespace

ClearKeeper::ClearKeeper(const KeepOptions& options, std::chrono::milliseconds reread)
    : keepOpen_(options.keepOpen), ages_(AgesOnly(options)), reread_(reread)
{
}

ClearKeeper::~ClearKeeper()
{
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (rereader_.joinable()) rereader_.join();
}

// One read of the open files and locks, added to what the reads before it saw.
void ClearKeeper::readOnce()
{
    const KeepRule now(KeepOptions{.keepOpen = true, .newerThanMinutes = 0, .nowNs = 0});
    const EntryIdSet& open = now.openFiles().openIds();
    const EntryIdSet& locked = now.lockedIds();
    std::shared_ptr<const Seen> before;
    {
        const std::lock_guard lock(mutex_);
        before = latest_;
    }
    auto seen = before ? std::make_shared<Seen>(*before) : std::make_shared<Seen>();
    seen->open.insert(open.begin(), open.end());
    seen->locked.insert(locked.begin(), locked.end());
    for (const EntryId& id : open)
        if (std::find(seen->openDevices.begin(), seen->openDevices.end(), id.device) == seen->openDevices.end())
            seen->openDevices.push_back(id.device);
    const std::lock_guard lock(mutex_);
    latest_ = std::move(seen);
    reads_.fetch_add(1);
}

void ClearKeeper::rereadLoop()
{
    auto next = std::chrono::steady_clock::now() + reread_;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            if (wake_.wait_until(lock, next, [this] { return stopping_; })) return;
        }
        // The next read is due reread after this one began, however long this one takes.
        next = std::chrono::steady_clock::now() + reread_;
        try {
            readOnce();
        } catch (const std::bad_alloc&) {
            // What is open now is unknown: the clear stops at its next question (see seen()).
            rereadFailed_ = true;
            return;
        }
    }
}

void ClearKeeper::count(KeepReason reason)
{
    if (reason == KeepReason::Newer) ++newer_;
    else if (reason == KeepReason::Open || reason == KeepReason::Locked)
        ++inUse_;
}

std::shared_ptr<const ClearKeeper::Seen> ClearKeeper::latest()
{
    if (rereadFailed_) throw std::bad_alloc();
    std::call_once(firstRead_, [this] {
        readOnce();  // the first read before the first removal
        // Without a thread to be had the first read stands for the whole clear.
        std::vector<std::jthread> started = StartThreads(1, [this](std::stop_token) { rereadLoop(); });
        if (!started.empty()) rereader_ = std::move(started.front());
    });
    const std::lock_guard lock(mutex_);
    return latest_;
}

const ClearKeeper::Seen& ClearKeeper::Look::seen()
{
    if (keeper_.rereadFailed_) throw std::bad_alloc();
    if (!seen_ || keeper_.reads_.load(std::memory_order_acquire) != seenReads_) {
        // The count first: a read that lands meanwhile is taken up at the next question.
        seenReads_ = keeper_.reads_.load(std::memory_order_acquire);
        seen_ = keeper_.latest();
    }
    return *seen_;
}

bool ClearKeeper::Look::isLockedFolder(const FolderIdentity& identity)
{
    if (!keeper_.keepOpen_) return false;
    const Seen& now = seen();
    return !now.locked.empty() && now.locked.contains({identity.device, identity.inode});
}

void ClearKeeper::Look::beginFolder(int fd)
{
    folderFd_ = fd;
    inodes_.clear();
    listed_ = false;
    struct stat st {};
    folderKnown_ = ::fstat(fd, &st) == 0;
    device_ = st.st_dev;
    lookAgain();
}

// Whether anything open or locked may lie in the folder begun last, by what the reads so far
// saw; when so, its names' inodes are listed once (the names keep their inodes whatever is read).
void ClearKeeper::Look::lookAgain()
{
    if (!keeper_.keepOpen_) return;
    const Seen& now = seen();
    folderReads_ = seenReads_;
    mayHoldOpen_ = !folderKnown_ || !now.locked.empty() ||
                   std::find(now.openDevices.begin(), now.openDevices.end(), device_) != now.openDevices.end();
    if (!mayHoldOpen_ || listed_ || keeper_.ages_.needsTimes()) return;
    listed_ = true;
    const int listing = ::openat(folderFd_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* dir = ::fdopendir(listing);
    if (dir == nullptr) {
        ::close(listing);
        return;
    }
    while (const dirent* e = ::readdir(dir)) inodes_.emplace(e->d_name, e->d_ino);
    ::closedir(dir);
}

KeepReason ClearKeeper::Look::reason(int fd, const char* name, bool folder, std::int64_t changedNs)
{
    if (!keeper_.active()) return KeepReason::None;
    const KeepRule& ages = keeper_.ages_;
    if (fd != folderFd_) beginFolder(fd);
    else if (keeper_.keepOpen_ && keeper_.reads_.load(std::memory_order_relaxed) != folderReads_)
        lookAgain();
    if (!folder && !ages.needsTimes()) return fileReason(fd, name);
    // Folders are few: each is read, for its lock as well; with the age rule every entry is.
    struct statx st {};
    if (::statx(fd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_INO | STATX_MTIME | STATX_CTIME, &st) != 0)
        return errno == ENOENT || !ages.needsTimes() ? KeepReason::None : KeepReason::Newer;
    if (keeper_.keepOpen_) {
        const Seen& now = seen();
        const EntryId id{makedev(st.stx_dev_major, st.stx_dev_minor), st.stx_ino};
        if (now.locked.contains(id)) return KeepReason::Locked;
        if (now.open.contains(id)) return KeepReason::Open;
    }
    if (ages.needsTimes()) {
        // Status changes count (a rename, a new link, chmod), access does not: reading keeps nothing.
        if (changedNs < 0) changedNs = std::max(Nanoseconds(st.stx_mtime), Nanoseconds(st.stx_ctime));
        if (ages.isNewer(changedNs)) return KeepReason::Newer;
    }
    return KeepReason::None;
}

// A file of the folder begun last, by the inode its listing gave (read afresh when the name
// was not in it).
KeepReason ClearKeeper::Look::fileReason(int fd, const char* name)
{
    if (!mayHoldOpen_) return KeepReason::None;
    const Seen& now = seen();
    EntryId id{device_, 0};
    const auto found = inodes_.find(name);
    if (found != inodes_.end()) {
        id.inode = found->second;
    } else {
        struct stat st {};
        if (::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return KeepReason::None;
        id = {st.st_dev, st.st_ino};
    }
    if (now.locked.contains(id)) return KeepReason::Locked;
    return now.open.contains(id) ? KeepReason::Open : KeepReason::None;
}

}  // namespace scratchwell
