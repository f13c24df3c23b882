#include "KeepRule.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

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
    case KeepReason::Open: return "open";
    case KeepReason::Locked: return "locked";
    case KeepReason::Newer: return "newer";
    case KeepReason::Excluded: return "excluded";
    case KeepReason::None: break;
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
            timespec now {};
            ::clock_gettime(CLOCK_REALTIME, &now);
            nowNs = static_cast<std::int64_t>(now.tv_sec) * NsPerSecond + now.tv_nsec;
        }
        cutoffNs_ = nowNs - newerThanNs_;
    }
}

void KeepRule::startReading() const
{
    if (!keepOpen_) return;
    std::call_once(readStarted_, [this] {
        pendingLocks_ = std::async(std::launch::async, ReadFlockTable);
        pendingOpen_ = std::async(std::launch::async, [this] { return InUseSet::Read(true, false, processes_); });
    });
}

void KeepRule::readTables() const
{
    if (!keepOpen_) return;
    bool startedHere = false;
    std::call_once(readStarted_, [&] {
        pendingLocks_ = std::async(std::launch::async, ReadFlockTable);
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
        if (::statx(dirFd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, STATX_INO | STATX_MTIME | STATX_CTIME,
                    &st) != 0)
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

bool ClearKeeper::keeps(int parentFd, std::size_t depth, std::string_view path, const char* name)
{
    if (!rule_.active()) return false;
    const bool folder = path.ends_with('/');
    if (folder && keptFolders_.contains(std::string(path))) return true;
    const std::string_view parentPath = path.substr(0, path.rfind('/', path.size() - 2) + 1);
    if (parentPath != folder_) enterFolder(parentFd, parentPath);
    // Folders are few: each is read, for its lock as well.
    const KeepReason reason = folder || rule_.needsTimes() ? rule_.check(parentFd, name, nullptr)
                                                           : fileReason(parentFd, name);
    if (reason != KeepReason::None || underLockedFolder(parentFd, depth, parentPath)) {
        keepFoldersAbove(path);
        return true;
    }
    return false;
}

void ClearKeeper::enterFolder(int fd, std::string_view path)
{
    folder_ = path;
    inodes_.clear();
    struct stat st {};
    mayHoldOpen_ = rule_.keepsOpen() && (::fstat(fd, &st) != 0 || rule_.openFiles().anyOpenOn(st.st_dev) ||
                                         rule_.anyLocked());
    device_ = st.st_dev;
    if (!mayHoldOpen_ || rule_.needsTimes()) return;
    const int listing = ::openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* dir = ::fdopendir(listing);
    if (dir == nullptr) {
        ::close(listing);
        return;
    }
    while (const dirent* e = ::readdir(dir)) inodes_.emplace(e->d_name, e->d_ino);
    ::closedir(dir);
}

// A file of the folder entered last, by the inode its listing gave (read afresh when the name
// was not in it).
KeepReason ClearKeeper::fileReason(int parentFd, const char* name) const
{
    if (!mayHoldOpen_) return KeepReason::None;
    const auto found = inodes_.find(name);
    if (found == inodes_.end()) return rule_.check(parentFd, name, nullptr);
    const EntryId id{device_, found->second};
    if (rule_.isLocked(id)) return KeepReason::Locked;
    return rule_.openReason(id);
}

// Whether the folder behind parentFd, or one above it up to the watched folder, is locked
// now. Walks up through "..", relative to the descriptor, only when the lock table has entries.
bool ClearKeeper::underLockedFolder(int parentFd, std::size_t depth, std::string_view parentPath)
{
    if (!rule_.anyLocked()) return false;
    const auto known = lockedAbove_.find(std::string(parentPath));
    if (known != lockedAbove_.end()) return known->second;
    bool locked = rule_.isLockedFolder(parentFd);
    int fd = parentFd;
    for (std::size_t up = 0; !locked && up < depth; ++up) {
        const int above = ::openat(fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd != parentFd) ::close(fd);
        fd = above;
        if (fd < 0) break;
        locked = rule_.isLockedFolder(fd);
    }
    if (fd >= 0 && fd != parentFd) ::close(fd);
    lockedAbove_.emplace(parentPath, locked);
    return locked;
}

void ClearKeeper::keepFoldersAbove(std::string_view path)
{
    if (path.ends_with('/')) path.remove_suffix(1);
    for (auto slash = path.rfind('/'); slash != std::string_view::npos && slash > 0; slash = path.rfind('/')) {
        path = path.substr(0, slash);
        if (!keptFolders_.emplace(std::string(path) + '/').second) break;  // and all above it already
    }
}

}  // namespace scratchwell
