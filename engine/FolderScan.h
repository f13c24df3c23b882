// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ExclusionMatcher.h"
#include "FolderChain.h"
#include "FolderListing.h"
#include "FoundPaths.h"
#include "ScanCache.h"
#include "ScanKeeper.h"
#include "TreeReadAhead.h"
#include "WatchedFolder.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace scratchwell {

// Thrown out of a scan asked to stop: what it found so far means nothing.
struct ScanStopped {};

// The routines a scan is made of. Paths are raw bytes; folder paths end with "/". Each folder's
// entries are taken in byte order of their names, so the order is the same on every run.
// Links are files and never followed; folders named "recycled" in any letter case are left out
// with everything below them; a folder that cannot be listed adds nothing. A folder on another
// mount than its watched folder, and a watched folder met below another, are left out like the
// watched folders themselves: not listed, not entered.
class FolderScan final {
public:
    // watched: the identities of the folders never entered (the watched folders of this scan,
    // and those never watched at all, as ReadForbiddenFolders gives them). keeper: what stays because it
    // is in use is left out of both lists; null keeps nothing. cache: what an earlier scan read,
    // consulted before each folder is read and updated with what is read now.
    // Without a cache, or with one that holds nothing yet, the folders below each watched
    // folder are read ahead by readers threads (none: one after another on the calling
    // thread), each with its own descriptors; the lists are the same either way.
    FolderScan(const ExclusionMatcher& exclusions, std::vector<FolderIdentity> watched = {},
               ScanKeeper* keeper = nullptr, ScanCache* cache = nullptr, unsigned readers = DefaultReaders(false))
        : exclusions_(exclusions),
          watched_(std::move(watched)),
          keeper_(keeper),
          cache_(cache),
          cacheWasEmpty_(cache != nullptr && cache->folderCount() == 0),
          readers_(readers),
          ageRule_(keeper != nullptr ? keeper->ageRule() : nullptr)
    {
    }

    // A few, on a machine with several cores; none on a single core. More when they also read
    // each entry's times for an age rule: a stat per entry is most of the work then, and it
    // shares out well.
    static unsigned DefaultReaders(bool ages);

    // Once stop is requested, ListSubfolders throws ScanStopped before the next folder.
    void stopWhen(std::stop_token stop) { stop_ = std::move(stop); }

    // Appends every sub-folder below path, the watched folder open at fd, at any depth: a
    // folder's own sub-folders stand together, each followed later by its own, so every folder
    // stands after its parent. Appends "/" to path when it lacks one. Each folder listed here
    // is read only once: its files are kept for ListFiles.
    void ListSubfolders(std::string& path, int fd, FoundPaths& foundFolders);

    // Appends the files directly in path whose names are not excluded; path is a folder that
    // ListSubfolders listed (a watched folder or one below it). Appends "/" to path when it
    // lacks one.
    void ListFiles(std::string& path, FoundPaths& foundFiles);
    // The same for the folder at position of the list ListSubfolders filled, without a search.
    void ListFilesAt(std::size_t position, FoundPaths& foundFiles);

    // Files kept by ListSubfolders and not yet handed out by ListFiles.
    std::size_t keptFileCount() const { return keptCount_; }
    // Makes room in foundFiles for exactly what ListFiles and ListFilesAt will still hand out.
    void reserveKept(FoundPaths& foundFiles) const;

    // With a keeper that judges ages: the reasons the readers read for the folders found and
    // the files handed out so far, in the lists' order (AgeUnread for those read on this
    // thread, left to ReadAgeReasons); handed out once. Right only for lists that were empty
    // when this scan began and were filled in order by ListSubfolders and ListFiles.
    AgeReasons takeAges() { return std::exchange(ages_, {}); }

    // The folders ListSubfolders could not list, or not to the end (a read error: what was
    // read is listed), the watched folder too, with the errno; handed out once.
    struct UnlistedFolder {
        std::string path;
        int error;
    };
    std::vector<UnlistedFolder> takeUnlisted() { return std::exchange(unlisted_, {}); }
    // Forgets where the files of each folder stand, once the lists are made: the scan's end
    // (judging what stays, the cache's record) comes without them.
    void dropKept()
    {
        keptPlaces_ = {};
        keptBelow_ = {};
        keptAges_ = {};
    }

private:
    // Where the places of the non-excluded file names of a listed folder stand in keptPlaces_
    // (and their age reasons in keptAges_, which grows with it). One for each folder of a tree.
    struct KeptFiles {
        std::size_t first = 0;  // of the first name
        std::uint32_t count = 0;
        FoundPaths::Node node = FoundPaths::NoNode;  // the folder's, in the folders' list
        bool pending = false;                        // listed, and not handed out yet
    };

    const FolderListing& read(int fd, const std::string& path);
    // Out of descriptors: frees those the readers and the walk's chain hold beyond the folder
    // in hand, so that a folder is not taken for unreadable for want of one. True when any
    // may have been freed, and the failed call is worth another try.
    bool releaseDescriptors();
    // Lists the folder open at fd, or, with ahead, as it was read ahead (fd is then unused).
    // Which of the listing's folders are entered (one per folder, in order) is settled before any
    // entry is judged; beforeJudging, when given, learns then whether the folder holds anything
    // and the names of the folders entered ("a/").
    using BeforeJudging = std::function<void(bool anyEntry, const std::vector<std::string>& entered)>;
    // own: the folder's identity as its parent's listing read it. The identities of the folders
    // entered are appended to enteredIds_, in order.
    KeptFiles listFolder(int fd, const std::string& path, FoundPaths::Node node, FoundPaths* foundFolders,
                         const TreeReadAhead::Subfolder& own, const TreeReadAhead::Folder* ahead = nullptr,
                         const BeforeJudging* beforeJudging = nullptr);
    bool enters(const TreeReadAhead::Subfolder& subfolder) const;
    // enters(), telling the cache of a folder left out.
    bool entersKnown(const std::string& path, std::string_view name, const TreeReadAhead::Subfolder& subfolder);
    void handOut(KeptFiles& kept, std::string_view path, FoundPaths& foundFiles);
    static void identify(int fd, const char* name, TreeReadAhead::Subfolder& subfolder);
    // path below the watched folder being listed, without its trailing "/" ("" for that folder).
    std::string_view relative(std::string_view path) const;

    const ExclusionMatcher& exclusions_;
    std::vector<FolderIdentity> watched_;
    FolderIdentity top_;  // the watched folder being listed
    ScanKeeper* keeper_;
    ScanCache* cache_;
    bool cacheWasEmpty_;  // nothing to take from it: every folder is read
    unsigned readers_;
    std::size_t watchedLength_ = 0;  // of its path
    FolderListing listing_;          // reused for every folder read without a cache
    std::vector<char> entered_;      // reused: which folders of the listing at hand are entered
    // The identities of the folders found and not listed yet, for each level of the walk.
    std::vector<TreeReadAhead::Subfolder> enteredIds_;
    // The folder last listed was listed as read ahead: the readers went on below it.
    bool listedAhead_ = false;
    // Where the file names of every folder listed stand in the lists' names (written there as
    // each folder is listed, or by the cache that shares them), until the lists are made.
    std::deque<FoundPaths::NamePlace> keptPlaces_;
    bool sharedNames_ = false;                                 // the cache's listings' names are the lists' names
    const KeepRule* ageRule_ = nullptr;                        // the keeper's, when it judges ages
    std::vector<KeepReason> keptAges_;                         // with it: one per name in keptPlaces_
    AgeReasons ages_;                                          // with it: those of the lists so far
    std::vector<std::pair<std::string, KeptFiles>> keptTops_;  // the watched folders, by path
    std::deque<KeptFiles> keptBelow_;      // the folders below, by position in the folders' list (grows without copies)
    const FoundPaths* folders_ = nullptr;  // that list
    std::size_t keptCount_ = 0;
    std::vector<UnlistedFolder> unlisted_;
    std::stop_token stop_;
    // While ListSubfolders walks a watched folder: its chain, and the readers ahead of it, if any.
    FolderChain* chain_ = nullptr;
    std::unique_ptr<TreeReadAhead> ahead_;
};

// Only an absolute path is ever scanned or cleared: an empty entry must not turn into "/".
bool IsWatchablePath(std::string_view path);

// A watched folder as the last scan saw it: the clear acts on this very folder or on none.
struct ScannedFolder {
    std::string path;  // as watched, ending with "/"
    FolderIdentity identity;
    int refusal = 0;        // 0 when scanned, else the errno or RefusalCause that kept it out
    bool repeated = false;  // the same folder as an earlier entry, scanned there
    std::vector<FolderScan::UnlistedFolder> unlisted;  // folders below it that could not be listed
};

// The whole scan: empties the lists, then for each watched folder its sub-folders and its own
// files, then the files of every found sub-folder in order. Watched entries that are not
// watchable are skipped; the others get a trailing "/" in place. Each watched folder is opened
// by OpenWatchedFolder; scanned gets one entry per watchable entry of watched, in order. With a
// keep rule, entries that stay are in neither list, nor is any folder that holds one; kept,
// when given, receives them (and the excluded files) with the reason. With a cache, folders
// that cannot have changed since the cache's last scan are not read again, and, without a
// rule that keeps anything, lists still as that scan left them stay as they are when nothing
// changed; the lists are the same as without a cache. held: the mark of the lists the caller
// holds, when it hands in others to fill (a scan on a thread of its own fills new lists); true
// is returned, and the lists handed in are left empty, when those held are still right.
// counts, when given, receives how many entries stayed in use or newer; it is left as it is
// when true is returned (as many stay as for the lists held). Once stop is requested the scan
// throws ScanStopped before its next folder; the lists and the cache then mean nothing.
bool ScanWatchedFolders(std::vector<std::string>& watched, const ExclusionMatcher& exclusions, FoundPaths& foundFolders,
                        FoundPaths& foundFiles, std::vector<ScannedFolder>& scanned, const KeepRule* keep = nullptr,
                        std::vector<KeptEntry>* kept = nullptr, ScanCache* cache = nullptr,
                        const ScanCache::ListsMark* held = nullptr, KeptCounts* counts = nullptr,
                        std::stop_token stop = {});

}  // namespace scratchwell
