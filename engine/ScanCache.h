// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FolderIndex.h"
#include "FolderListing.h"
#include "FoundPaths.h"
#include "KeepRule.h"
#include "TreeWatch.h"
#include "WatchedFolder.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace scratchwell {

// What the last scan read of each folder, so that the next scan of the same watched folders
// reads again only the folders that may have changed. A folder's listing changes only together
// with its modification and change times; the change time cannot be set by any program (setting
// the modification time back with utimensat moves it forward), so a folder whose identity and
// both times are as they were holds the names it held.
//
// Times have a granularity: a change made in the same tick as the read would leave the times
// equal. A listing is therefore trusted only when both times lie well before the moment its
// read began (one second, plus two on a file system without nanosecond times); a folder
// changed more recently is read again at every scan until it has been quiet that long. Only
// local file systems whose times the kernel keeps itself are trusted; a network file system
// may report cached times. A clock set back forgets everything.
//
// Besides the listings, the cache keeps what the last scan met, in order: each folder it read
// with its times, each sub-folder it left out by identity (another mount, a watched folder) and
// each it could not open. When one statx of each of them shows nothing changed, and the lists
// handed in are still those that scan produced, the next scan keeps them as they are. The
// kernel's notices stand in for the statx of each folder it listed that is watched: without a
// notice since, those are as they were (see TreeWatch). Past the inotify budget, the folders
// changed most recently are the ones watched, and the others are looked at one by one.
//
// One scan at a time uses a cache: it belongs to whoever runs the scans and is handed to each.
class ScanCache final {
public:
    // The folder's identity and times, as one statx gives them.
    struct Stamp {
        FolderIdentity identity;
        std::int64_t modified = 0;  // nanoseconds since the epoch
        std::int64_t changed = 0;
    };

    static constexpr std::int64_t DefaultQuietTime = 1'000'000'000;

    // quietTime: how long before a read a folder's last change must lie for its listing to be
    // kept (tests shorten it); watch: whether notices may stand in for looking at each folder.
    explicit ScanCache(std::int64_t quietTime = DefaultQuietTime, bool watch = true)
        : quietTime_(quietTime), watching_(watch)
    {
    }

    // Which lists a scan left: their buffers, sizes and last entries. Lists moved elsewhere keep
    // their mark; lists emptied or replaced do not. Only scans fill the lists, so lists with
    // the mark of a scan hold what that scan found.
    struct ListsMark {
        const void* folders = nullptr;
        const void* files = nullptr;
        std::size_t folderCount = 0;
        std::size_t fileCount = 0;
        std::string lastFolder;
        std::string lastFile;
        bool operator==(const ListsMark&) const = default;
    };
    static ListsMark MarkOf(const FoundPaths& folders, const FoundPaths& files);

    // A watched folder as a scan opened it.
    struct WatchedMark {
        std::string path;
        FolderIdentity identity;
        int refusal;
        bool repeated;
        bool operator==(const WatchedMark&) const = default;
    };

    // Starts a scan: forgets everything when the exclusions are not those of the last scan or
    // when the wall clock was set back since.
    void beginScan(const std::vector<std::string>& exclusionEndings);

    // The names of the kept listings, one after another in each listing's order. A scan that
    // walks the tree gets from beginNames() the store its lists write their names into: the
    // cache's, so that the names of the listings kept and reused serve the lists too. The lists
    // of earlier scans keep the stores they used; this one then writes into blocks of its own.
    std::shared_ptr<NameStore> beginNames();
    const NameStore* names() const { return names_.get(); }
    // Where the names of the listing last handed out by listing() or listingRead() stand in
    // names(), or NameStore::NoPosition when they are not there (a listing not kept).
    NameStore::Position lastPlaced() const { return lastPlaced_; }

    // True when the last scan through this cache left the lists marked lists, found the same
    // watched folders, and nothing it met has changed since; fds are the watched folders'
    // descriptors (-1 for those not scanned), in the order of watched. With a rule that keeps
    // open files and locked folders, also the same entries of the tree are open or locked as
    // then; a rule with an age never finds the tree unchanged (ages change by themselves).
    // When false, the record of what the last scan met is dropped: the walk makes it again.
    bool unchanged(const std::vector<WatchedMark>& watched, const std::vector<int>& fds, const ListsMark& lists,
                   const KeepRule* keep = nullptr);

    // The folders below each watched folder that the last scan could not list (for unchanged).
    const std::vector<std::vector<std::pair<std::string, int>>>& lastUnlisted() const { return unlisted_; }

    // The walk reports what it meets, in order. watchedIndex: which of the watched folders it
    // is below; relative: the path below it, "" for the watched folder, names joined by "/".
    void beginWatched(std::size_t watchedIndex);
    // The names in the folder open at fd: the kept listing when the folder cannot have changed,
    // else read now (and kept when it can be trusted). Valid until the next call.
    const FolderListing& listing(int fd, std::string_view relative = {});
    // What a reader on another thread found of a folder for the walk: its stamp, when its read
    // began, and whether its file system keeps its own times (read by ReadStamp).
    struct ReadAhead {
        bool stamped = false;
        Stamp stamp;
        std::int64_t readStart = 0;
        bool ownTimes = false;
    };
    static void ReadStamp(int fd, ReadAhead& read);
    // As listing(), for a folder read ahead into listing; valid while listing is.
    const FolderListing& listingRead(std::string_view relative, const ReadAhead& read, const FolderListing& listing);
    // A sub-folder left out because of what it is (another mount, a watched folder).
    void leftOut(std::string_view relative, const FolderIdentity& identity);
    // A sub-folder that could not be opened; rootFd is its watched folder.
    void unopened(int rootFd, std::string_view relative, int error, std::string_view path);
    // Something the check of unchanged cannot see: the next scan walks the tree again.
    void unsure() { sure_ = false; }

    // Ends a scan that left the lists marked lists: folders it did not meet are forgotten.
    void endScan(const std::vector<WatchedMark>& watched, ListsMark lists, const KeepRule* keep = nullptr);

    // Folders of the last scan that were read, and that were taken from the cache.
    std::size_t readCount() const { return reads_; }
    std::size_t reuseCount() const { return reuses_; }
    std::size_t folderCount() const { return keptFolders_; }
    // Whether the last scan found nothing changed and kept the lists it was handed.
    bool keptLists() const { return kept_; }
    // Whether the last check of an unchanged tree went by the kernel's notices alone.
    bool wentByNotices() const { return byNotices_; }
    TreeWatch& treeWatch() { return watch_; }
    // What the scans' reads of /proc learnt of processes, for the next scan's rule.
    ProcessMemo& processes() { return processes_; }

    // Whether a listing whose read began at readStart (nanoseconds since the epoch) can be
    // kept for a folder with these times: both at least quietTime before readStart, and two
    // seconds more when neither time has nanoseconds.
    static bool Trusted(const Stamp& stamp, std::int64_t readStart, std::int64_t quietTime = DefaultQuietTime);

private:
    // One thing a scan met, in the walk's order: a folder listed or unopened (times compared),
    // or one left out; a folder listed holds its listing when it was kept. A tree has one of
    // these for each folder, and they are all the cache holds of it besides its listing's run
    // in the name store, its path in the text of paths and a slot in the index.
    struct Folder {
        static constexpr std::size_t MostWatched = (1U << 13) - 1;
        static constexpr std::size_t MostVolumes = 1U << 15;
        std::uint64_t inode;
        std::int64_t modified;
        std::int64_t changed;
        KeptListing listing;
        std::uint32_t relative;     // where the path stands in the text of paths
        std::uint32_t volume : 15;  // the device and mount, in volumes_
        std::uint32_t watched : 13;
        std::uint32_t times : 1;
        std::uint32_t listed : 1;    // a folder listed (and watched while notices are used)
        std::uint32_t byNotice : 1;  // listed and watched: a change would come as a notice
        std::uint32_t kept : 1;      // listing is the folder's, as read with these times
    };
    static_assert(sizeof(void*) != 8 || sizeof(Folder) <= 48, "one for each folder of a tree");
    struct Volume {
        dev_t device;
        std::uint64_t mount;
    };
    // Paths, NUL-terminated, one after another in blocks that never move (a string grown to
    // a tree's paths would hold them twice while it is copied into a larger buffer).
    class PathText {
    public:
        static constexpr std::uint32_t None = UINT32_MAX;
        // Where path now stands, or None when it does not fit.
        std::uint32_t add(std::string_view path);
        const char* at(std::uint32_t position) const { return blocks_[position >> 16].get() + (position & 0xffff); }

    private:
        static constexpr std::size_t BlockBytes = std::size_t{1} << 16;
        std::vector<std::unique_ptr<char[]>> blocks_;
        std::size_t used_ = BlockBytes;  // of the last block
    };
    // The records of a scan, in blocks of many that never move: growing copies nothing, and
    // a tree's records stand together, apart from the scan's short-lived allocations (whose
    // free room the C library could otherwise not give back nor reuse for larger ones).
    class Records {
    public:
        Folder& emplace_back();
        std::size_t size() const { return size_; }
        Folder& operator[](std::size_t i) { return blocks_[i / PerBlock][i % PerBlock]; }
        const Folder& operator[](std::size_t i) const { return blocks_[i / PerBlock][i % PerBlock]; }

    private:
        static constexpr std::size_t PerBlock = 4096;
        std::vector<std::unique_ptr<Folder[]>> blocks_;
        std::size_t size_ = 0;
    };
    // What a scan met.
    struct Meeting {
        Records folders;
        PathText paths;
        // False when something met could not be recorded (more paths, watched folders or
        // devices than a record can name): the next scan walks again.
        bool whole = true;
    };

    // Records what the walk meets now; nullptr (and the record not whole) when it cannot.
    Folder* meet(std::string_view relative, const Stamp& stamp, bool times, bool listed);
    std::optional<std::uint32_t> volumeOf(const FolderIdentity& identity) const;
    FolderIdentity identityOf(const Folder& folder) const;
    // The folder of the last scan with this identity that still holds its listing.
    Folder* lastKept(const FolderIdentity& identity);
    // Forgets every folder and listing.
    void forget();

    bool cachedFileSystem(int fd, dev_t device);
    // quiet: the folders listed are known unchanged by the kernel's notices.
    bool stillAsMet(const std::vector<WatchedMark>& watched, const std::vector<int>& fds, const ListsMark& lists,
                    const KeepRule* keep, bool quiet) const;
    // The entries of the kept listings (and the folders themselves) that keep holds open or
    // locked, in a fixed order; empty without an active rule.
    std::vector<EntryId> inUse(const KeepRule* keep) const;
    bool holdsEntries() const;
    // Whether the same entries are in use as when the lists were made: at once when nothing
    // open or locked on the tree's devices has changed since, else entry by entry.
    bool sameInUse(const KeepRule* keep) const;
    // The objects open and those locked on the devices of the kept folders, each in a fixed order.
    struct Held {
        std::vector<EntryId> open;
        std::vector<EntryId> locked;
        bool known = false;  // false: /proc was not read
        bool operator==(const Held&) const = default;
    };
    Held heldOnTree(const KeepRule& keep) const;

public:
    // Whether listings of folders on the file system of fd are ever kept.
    static bool KeepsListingsOn(int fd);

private:
    // The kept listing of the folder with this stamp when its times are unchanged (the folder
    // counted as met and reused), else nullptr with any outdated entry dropped.
    const FolderListing* reuse(std::string_view relative, const Stamp& stamp);
    // Keeps a listing just read, when its folder was quiet long enough before the read
    // started; otherwise not everything this scan met can be checked by its stamp next time.
    void keep(const Stamp& stamp, std::int64_t readStart, const FolderListing& listing);
    // Watches the folders the last scan listed.
    void arm();

    std::int64_t quietTime_;
    // What the last complete scan met, and an index of its folders that hold their listings;
    // the scan running now takes the listings it reuses from there.
    Meeting last_;
    FolderIndex lastIndex_;
    std::size_t keptFolders_ = 0;  // of last_
    Meeting meeting_;              // of the scan running now
    Folder* current_ = nullptr;    // the folder reuse() recorded last, for keep()
    std::vector<Volume> volumes_;
    std::shared_ptr<NameStore> names_;
    // While a scan writes the names it keeps into a new store: the one the listings came from.
    std::shared_ptr<NameStore> oldNames_;
    NameStore::Position lastPlaced_ = NameStore::NoPosition;
    std::size_t liveBytes_ = 0;                    // of names_, in use by the listings and the last lists
    std::size_t reusedBytes_ = 0;                  // of the listings the running scan reused in place
    std::unordered_map<dev_t, bool> fileSystems_;  // device -> its times can be trusted
    std::vector<std::string> exclusions_;
    std::int64_t clockOffset_ = 0;  // wall clock minus boot clock at the last scan
    FolderListing uncached_;
    FolderListing reused_;  // a kept listing as the walk reads it
    std::vector<WatchedMark> watched_;
    ListsMark lists_;
    std::vector<EntryId> inUse_;  // of the last scan
    std::vector<dev_t> devices_;  // of the folders it kept
    // What was open or locked on those devices when inUse_ was last found to hold.
    mutable Held heldOnTree_;
    std::vector<std::vector<std::pair<std::string, int>>> unlisting_;
    std::vector<std::vector<std::pair<std::string, int>>> unlisted_;
    std::size_t watchedIndex_ = 0;
    bool walking_ = false;  // a walk began and has not ended
    bool sure_ = false;     // everything the running scan met can be checked by its stamp
    bool usable_ = false;   // last_, watched_ and lists_ describe the last scan
    bool kept_ = false;
    bool watching_;
    bool byNotices_ = false;
    bool allWatched_ = false;  // every folder listed is watched, none looked at by its times
    TreeWatch watch_;
    ProcessMemo processes_;
    std::size_t reads_ = 0;
    std::size_t reuses_ = 0;
};

}  // namespace scratchwell
