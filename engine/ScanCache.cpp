// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScanCache.h"

#include "HeapUse.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <functional>
#include <iterator>

namespace scratchwell {

namespace {

constexpr std::int64_t Second = 1'000'000'000;
// Without nanoseconds, times may also be rounded to whole seconds, or to two (FAT).
constexpr std::int64_t CoarseExtra = 2 * Second;
// Offsets of the wall clock that move back by more than this are a clock set back, not slewing.
constexpr std::int64_t ClockStepLimit = Second / 10;

std::int64_t Nanoseconds(const timespec& time)
{
    return static_cast<std::int64_t>(time.tv_sec) * Second + time.tv_nsec;
}

std::int64_t Now(clockid_t clock)
{
    timespec time{};
    ::clock_gettime(clock, &time);
    return Nanoseconds(time);
}

std::int64_t Nanoseconds(const statx_timestamp& time)
{
    return static_cast<std::int64_t>(time.tv_sec) * Second + time.tv_nsec;
}

// The stamp of relative below dirFd ("" for dirFd itself), never following a link at its end.
bool StampAt(int dirFd, const char* relative, ScanCache::Stamp& stamp)
{
    struct statx st {};
    constexpr unsigned wanted = STATX_INO | STATX_MTIME | STATX_CTIME;
    const int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | (relative[0] == '\0' ? AT_EMPTY_PATH : 0);
    if (::statx(dirFd, relative, flags, wanted | STATX_MNT_ID, &st) != 0) return false;
    if ((st.stx_mask & wanted) != wanted) return false;
    stamp.identity.device = makedev(st.stx_dev_major, st.stx_dev_minor);
    stamp.identity.inode = st.stx_ino;
    stamp.identity.mount = (st.stx_mask & STATX_MNT_ID) != 0 ? st.stx_mnt_id : 0;
    stamp.modified = Nanoseconds(st.stx_mtime);
    stamp.changed = Nanoseconds(st.stx_ctime);
    return true;
}

// Local file systems whose folder times the kernel sets itself on every change of the folder.
bool KeepsOwnTimes(long type)
{
    switch (static_cast<unsigned long>(type)) {
        case EXT4_SUPER_MAGIC:  // also ext2 and ext3
        case XFS_SUPER_MAGIC:
        case BTRFS_SUPER_MAGIC:
        case TMPFS_MAGIC:
        case F2FS_SUPER_MAGIC:
            return true;
        default:
            return false;
    }
}

}  // namespace

ScanCache::ListsMark ScanCache::MarkOf(const FoundPaths& folders, const FoundPaths& files)
{
    return {folders.identity(),
            files.identity(),
            folders.size(),
            files.size(),
            folders.empty() ? std::string() : folders.back(),
            files.empty() ? std::string() : files.back()};
}

std::uint32_t ScanCache::PathText::add(std::string_view path)
{
    const std::size_t bytes = path.size() + 1;
    if (bytes > BlockBytes) return None;
    if (used_ + bytes > BlockBytes) {
        if (blocks_.size() >= (std::size_t{1} << 16) - 1) return None;  // the last position is None
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(BlockBytes));
        used_ = 0;
    }
    char* at = blocks_.back().get() + used_;
    std::memcpy(at, path.data(), path.size());
    at[path.size()] = '\0';
    const auto position = static_cast<std::uint32_t>((blocks_.size() - 1) << 16 | used_);
    used_ += bytes;
    return position;
}

ScanCache::Folder& ScanCache::Records::emplace_back()
{
    if (size_ == blocks_.size() * PerBlock) blocks_.push_back(std::make_unique<Folder[]>(PerBlock));
    Folder& folder = (*this)[size_++];
    folder = Folder{};
    return folder;
}

std::optional<std::uint32_t> ScanCache::volumeOf(const FolderIdentity& identity) const
{
    for (std::size_t i = 0; i < volumes_.size(); ++i)
        if (volumes_[i].device == identity.device && volumes_[i].mount == identity.mount)
            return static_cast<std::uint32_t>(i);
    return std::nullopt;
}

FolderIdentity ScanCache::identityOf(const Folder& folder) const
{
    const Volume& volume = volumes_[folder.volume];
    return {volume.device, static_cast<ino_t>(folder.inode), volume.mount};
}

ScanCache::Folder* ScanCache::meet(std::string_view relative, const Stamp& stamp, bool times, bool listed)
{
    std::optional<std::uint32_t> volume = volumeOf(stamp.identity);
    if (!volume && volumes_.size() < Folder::MostVolumes) {
        volume = static_cast<std::uint32_t>(volumes_.size());
        volumes_.push_back({stamp.identity.device, stamp.identity.mount});
    }
    const bool room =
        volume && watchedIndex_ <= Folder::MostWatched && meeting_.folders.size() < FolderIndex::MostEntries;
    const std::uint32_t path = room ? meeting_.paths.add(relative) : PathText::None;
    if (path == PathText::None) {
        meeting_.whole = false;
        return nullptr;
    }
    Folder& folder = meeting_.folders.emplace_back();
    folder.inode = static_cast<std::uint64_t>(stamp.identity.inode);
    folder.modified = stamp.modified;
    folder.changed = stamp.changed;
    folder.relative = path;
    folder.volume = *volume & (Folder::MostVolumes - 1);
    folder.watched = watchedIndex_ & Folder::MostWatched;
    folder.times = times ? 1 : 0;
    folder.listed = listed ? 1 : 0;
    folder.byNotice = 0;
    folder.kept = 0;
    return &folder;
}

ScanCache::Folder* ScanCache::lastKept(const FolderIdentity& identity)
{
    const std::optional<std::uint32_t> volume = volumeOf(identity);
    if (!volume) return nullptr;
    const auto inode = static_cast<std::uint64_t>(identity.inode);
    const auto found = lastIndex_.find(FolderIndex::Hash(inode, *volume), [&](FolderIndex::Entry entry) {
        const Folder& folder = last_.folders[entry];
        return folder.inode == inode && folder.volume == *volume && folder.kept != 0;
    });
    return found ? &last_.folders[*found] : nullptr;
}

void ScanCache::forget()
{
    last_ = {};
    lastIndex_.reset();
    keptFolders_ = 0;
    volumes_.clear();
    names_.reset();
    liveBytes_ = 0;
    usable_ = false;
}

bool ScanCache::Trusted(const Stamp& stamp, std::int64_t readStart, std::int64_t quietTime)
{
    const bool coarse = stamp.modified % Second == 0 && stamp.changed % Second == 0;
    const std::int64_t limit = readStart - quietTime - (coarse ? CoarseExtra : 0);
    return stamp.modified < limit && stamp.changed < limit;
}

void ScanCache::beginScan(const std::vector<std::string>& exclusionEndings)
{
    const std::int64_t offset = Now(CLOCK_REALTIME) - Now(CLOCK_BOOTTIME);
    // A walk that never ended (stopped, or out of memory) took some of the listings along.
    if (exclusionEndings != exclusions_ || offset < clockOffset_ - ClockStepLimit || walking_) {
        forget();
        exclusions_ = exclusionEndings;
    }
    // The lists of the last scan may be read on other threads while this one runs: what it
    // writes goes into blocks of its own.
    if (names_) names_ = names_->fork();
    oldNames_.reset();
    reusedBytes_ = 0;
    lastPlaced_ = NameStore::NoPosition;
    clockOffset_ = offset;
    reads_ = 0;
    reuses_ = 0;
    meeting_ = {};
    current_ = nullptr;
    unlisting_.clear();
    watchedIndex_ = 0;
    sure_ = true;
    walking_ = true;
}

std::shared_ptr<NameStore> ScanCache::beginNames()
{
    // Each scan that reads a folder again writes its names again; the old ones stay with the
    // lists that used them, and in the blocks this store shares with theirs. Once those hold
    // more than what is in use, the names in use are written into a new store as their folders
    // are met (the others go with the old lists).
    if (!names_) names_ = std::make_shared<NameStore>();
    else if (names_->usedBytes() > 2 * liveBytes_ + NameStore::BlockBytes)
        oldNames_ = std::exchange(names_, std::make_shared<NameStore>());
    return names_;
}

bool ScanCache::unchanged(const std::vector<WatchedMark>& watched, const std::vector<int>& fds, const ListsMark& lists,
                          const KeepRule* keep)
{
    kept_ = false;
    byNotices_ = false;
    const bool quiet = watching_ && watch_.quiet();
    if (stillAsMet(watched, fds, lists, keep, quiet)) {
        if (!quiet) arm();  // found unchanged: notices from now on stand for this state
        kept_ = true;
        byNotices_ = quiet && allWatched_;
        walking_ = false;
        return true;
    }
    // The walk that follows records all of it again, and takes the listings it reuses from
    // the old record: only its paths can go first.
    last_.paths = {};
    usable_ = false;
    return false;
}

bool ScanCache::stillAsMet(const std::vector<WatchedMark>& watched, const std::vector<int>& fds, const ListsMark& lists,
                           const KeepRule* keep, bool quiet) const
{
    const bool keeping = keep != nullptr && keep->active();
    if (keeping && keep->needsTimes()) return false;
    if (!usable_ || watched != watched_ || lists != lists_ || fds.size() != watched.size()) return false;
    for (std::size_t i = 0; i < last_.folders.size(); ++i) {
        const Folder& met = last_.folders[i];
        const int fd = fds[met.watched];
        if (quiet && met.byNotice && fd >= 0) continue;  // a change would have come as a notice
        Stamp now;
        if (fd < 0 || !StampAt(fd, last_.paths.at(met.relative), now) || !(now.identity == identityOf(met)))
            return false;
        if (met.times && (now.modified != met.modified || now.changed != met.changed)) return false;
    }
    // The listings are those of the tree now: the same entries must be in use.
    return sameInUse(keeping ? keep : nullptr);
}

bool ScanCache::holdsEntries() const
{
    for (std::size_t i = 0; i < last_.folders.size(); ++i)
        if (last_.folders[i].kept != 0 && last_.folders[i].listing.size() != 0) return true;
    return false;
}

ScanCache::Held ScanCache::heldOnTree(const KeepRule& keep) const
{
    const auto onTree = [this](const EntryId& id) {
        return std::find(devices_.begin(), devices_.end(), id.device) != devices_.end();
    };
    const auto sortedOnTree = [&](const EntryIdSet& ids) {
        std::vector<EntryId> held;
        std::copy_if(ids.begin(), ids.end(), std::back_inserter(held), onTree);
        std::sort(held.begin(), held.end());
        return held;
    };
    return {sortedOnTree(keep.openFiles().openIds()), sortedOnTree(keep.lockedIds()), true};
}

bool ScanCache::sameInUse(const KeepRule* keep) const
{
    if (keep == nullptr || !keep->active() || !holdsEntries()) return inUse(keep) == inUse_;
    Held held = heldOnTree(*keep);
    if (heldOnTree_.known && held == heldOnTree_) return true;
    if (inUse(keep) != inUse_) return false;
    heldOnTree_ = std::move(held);
    return true;
}

void ScanCache::arm()
{
    if (!watching_) return;
    // By place in the record, which is the tree's order.
    std::vector<std::uint32_t> listed;
    for (std::size_t i = 0; i < last_.folders.size(); ++i) {
        Folder& met = last_.folders[i];
        met.byNotice = 0;
        if (met.listed != 0) listed.push_back(static_cast<std::uint32_t>(i));
    }
    // Past the budget, the folders changed last are watched (the likeliest to change again, so
    // that a change is told by a notice at once), and the others are looked at one by one.
    const std::size_t budget = watch_.budget();
    allWatched_ = listed.size() <= budget;
    if (!allWatched_) {
        const auto changedLast = [this](std::uint32_t a, std::uint32_t b) {
            const Folder& x = last_.folders[a];
            const Folder& y = last_.folders[b];
            return std::max(x.modified, x.changed) > std::max(y.modified, y.changed);
        };
        std::nth_element(listed.begin(), listed.begin() + static_cast<std::ptrdiff_t>(budget), listed.end(),
                         changedLast);
        listed.resize(budget);
        // In the tree's order again: the watches are taken in the order the scan met them.
        std::sort(listed.begin(), listed.end());
    }
    watch_.arm(listed.size(), [&](std::size_t n) {
        const Folder& met = last_.folders[listed[n]];
        return TreeWatch::Folder{watched_[met.watched].path, last_.paths.at(met.relative), identityOf(met),
                                 met.modified, met.changed};
    });
    for (const std::uint32_t i : listed) last_.folders[i].byNotice = 1;
}

void ScanCache::beginWatched(std::size_t watchedIndex)
{
    watchedIndex_ = watchedIndex;
    if (unlisting_.size() <= watchedIndex) unlisting_.resize(watchedIndex + 1);
}

void ScanCache::leftOut(std::string_view relative, const FolderIdentity& identity)
{
    Stamp stamp;
    stamp.identity = identity;
    meet(relative, stamp, false, false);
}

void ScanCache::unopened(int rootFd, std::string_view relative, int error, std::string_view path)
{
    if (unlisting_.size() <= watchedIndex_) unlisting_.resize(watchedIndex_ + 1);
    unlisting_[watchedIndex_].emplace_back(std::string(path), error);
    // Only a folder closed to the user stays so until its own times change; other failures
    // (too many open files, a folder gone meanwhile) may pass without any sign.
    Stamp stamp;
    const std::string name(relative);
    if (error != EACCES || !StampAt(rootFd, name.c_str(), stamp) || !Trusted(stamp, Now(CLOCK_REALTIME), quietTime_)) {
        sure_ = false;
        return;
    }
    meet(name, stamp, true, false);
}

std::vector<EntryId> ScanCache::inUse(const KeepRule* keep) const
{
    std::vector<EntryId> used;
    if (keep == nullptr || !keep->active()) return used;
    // Without a single entry below the watched folders nothing can be open or locked in the
    // tree (a watched folder's own lock matters only for what lies in it): /proc stays unread.
    if (!holdsEntries()) return used;
    for (std::size_t n = 0; n < last_.folders.size(); ++n) {
        const Folder& folder = last_.folders[n];
        if (folder.kept == 0) continue;
        const dev_t device = volumes_[folder.volume].device;
        const auto inode = static_cast<ino_t>(folder.inode);
        if (keep->isLocked({device, inode})) used.push_back({device, inode});
        for (std::size_t i = 0; i < folder.listing.size(); ++i) {
            const ino_t entry = folder.listing.inode(*names_, i);
            if (keep->openReason({device, entry}) != KeepReason::None) used.push_back({device, entry});
        }
    }
    std::sort(used.begin(), used.end());
    return used;
}

void ScanCache::endScan(const std::vector<WatchedMark>& watched, ListsMark lists, const KeepRule* keep)
{
    // The folders this scan did not meet go with the old record.
    last_ = std::exchange(meeting_, {});
    current_ = nullptr;
    walking_ = false;
    keptFolders_ = 0;
    for (std::size_t i = 0; i < last_.folders.size(); ++i) keptFolders_ += last_.folders[i].kept;
    lastIndex_.reset(keptFolders_);
    const auto hashOf = [this](FolderIndex::Entry entry) {
        const Folder& folder = last_.folders[entry];
        return FolderIndex::Hash(folder.inode, folder.volume);
    };
    for (std::size_t i = 0; i < last_.folders.size(); ++i)
        if (last_.folders[i].kept != 0)
            lastIndex_.insert(hashOf(static_cast<FolderIndex::Entry>(i)), static_cast<FolderIndex::Entry>(i), hashOf);
    oldNames_.reset();
    liveBytes_ = names_ ? names_->ownBytes() + reusedBytes_ : 0;
    usable_ = sure_ && (keep == nullptr || !keep->needsTimes());
    inUse_ = inUse(keep);
    devices_.clear();
    for (std::size_t i = 0; i < last_.folders.size(); ++i) {
        const Folder& folder = last_.folders[i];
        const dev_t device = volumes_[folder.volume].device;
        if (folder.kept != 0 && std::find(devices_.begin(), devices_.end(), device) == devices_.end())
            devices_.push_back(device);
    }
    heldOnTree_ = {};
    if (keep != nullptr && keep->active() && holdsEntries()) heldOnTree_ = heldOnTree(*keep);
    if (!last_.whole) usable_ = false;
    unlisted_ = std::exchange(unlisting_, {});
    unlisted_.resize(watched.size());
    watched_ = watched;
    lists_ = std::move(lists);
    if (!usable_) return;
    // What the walk freed goes back first: the watches' table is the last thing a scan makes,
    // and would otherwise add to the scan's peak rather than reuse what its lists left.
    ReturnFreeHeap();
    arm();
}

bool ScanCache::KeepsListingsOn(int fd)
{
    struct statfs fs {};
    return ::fstatfs(fd, &fs) == 0 && KeepsOwnTimes(fs.f_type);
}

bool ScanCache::cachedFileSystem(int fd, dev_t device)
{
    const auto known = fileSystems_.find(device);
    if (known != fileSystems_.end()) return known->second;
    return fileSystems_.emplace(device, KeepsListingsOn(fd)).first->second;
}

void ScanCache::ReadStamp(int fd, ReadAhead& read)
{
    read.readStart = Now(CLOCK_REALTIME);
    read.stamped = StampAt(fd, "", read.stamp);
    read.ownTimes = read.stamped && KeepsListingsOn(fd);
}

const FolderListing* ScanCache::reuse(std::string_view relative, const Stamp& stamp)
{
    current_ = meet(relative, stamp, true, true);
    Folder* old = lastKept(stamp.identity);
    if (old == nullptr) return nullptr;
    if (old->modified != stamp.modified || old->changed != stamp.changed || current_ == nullptr) {
        old->listing = {};
        old->kept = 0;
        return nullptr;
    }
    --reads_;
    ++reuses_;
    Folder& folder = *current_;
    folder.listing = std::move(old->listing);
    folder.kept = 1;
    old->kept = 0;
    if (oldNames_) folder.listing.moveNames(*oldNames_, *names_);
    else
        reusedBytes_ += folder.listing.storedBytes();
    folder.listing.restore(reused_, *names_);
    lastPlaced_ = folder.listing.namesAt();
    return &reused_;
}

const FolderListing& ScanCache::listingRead(std::string_view relative, const ReadAhead& read,
                                            const FolderListing& listing)
{
    ++reads_;
    lastPlaced_ = NameStore::NoPosition;
    if (!read.stamped || !read.ownTimes) {
        sure_ = false;
        return listing;
    }
    if (const FolderListing* kept = reuse(relative, read.stamp)) return *kept;
    keep(read.stamp, read.readStart, listing);
    return listing;
}

const FolderListing& ScanCache::listing(int fd, std::string_view relative)
{
    ++reads_;
    lastPlaced_ = NameStore::NoPosition;
    const std::int64_t readStart = Now(CLOCK_REALTIME);
    Stamp stamp;
    if (!StampAt(fd, "", stamp) || !cachedFileSystem(fd, stamp.identity.device)) {
        sure_ = false;
        ReadFolderListing(fd, uncached_);
        return uncached_;
    }
    if (const FolderListing* kept = reuse(relative, stamp)) return *kept;
    ReadFolderListing(fd, uncached_);
    keep(stamp, readStart, uncached_);
    return uncached_;
}

void ScanCache::keep(const Stamp& stamp, std::int64_t readStart, const FolderListing& listing)
{
    // The folder's record is the one reuse() made just before, from the same stamp.
    if (listing.error != 0 || !Trusted(stamp, readStart, quietTime_) || !KeptListing::Fits(listing) ||
        current_ == nullptr) {
        sure_ = false;
        return;
    }
    if (!names_) names_ = std::make_shared<NameStore>();
    current_->listing = KeptListing(listing, *names_);
    current_->kept = 1;
    lastPlaced_ = current_->listing.namesAt();
}

}  // namespace scratchwell
