// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FolderListing.h"
#include "KeepRule.h"
#include "ScanCache.h"
#include "WatchedFolder.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

namespace scratchwell {

// The folders below one watched folder, read ahead of a scan by a few threads, each with its
// own descriptors: what a scan would ask of the file system for each folder (open it, its
// listing, the identity of each sub-folder in it) is asked here at once for
// many folders, and the scan takes the answers in its own order. Only the folders the scan
// would enter are read: enters judges each sub-folder as the scan does. The readers go
// depth first, as the scan does, so that it seldom waits. With an age rule they also read
// the times of each entry the scan may list while they hold its folder open, so that the
// scan need not open every folder a second time for them.
class TreeReadAhead final {
public:
    // Bytes of a relative path read ahead, at most: deeper down the walk reads on its own.
    static constexpr std::size_t DeepestAhead = 4096;

    // What IdentityAt gave for one sub-folder.
    struct Subfolder {
        bool known = false;
        int error = 0;  // errno when not known
        FolderIdentity identity;
    };
    struct Folder {
        int error = 0;        // errno when the folder could not be opened; nothing else is set then
        bool unread = false;  // no descriptor to be had here: the scan reads it itself
        FolderListing listing;
        std::vector<Subfolder> subfolders;  // one per folder of listing, in its order
        // With an age rule: its verdict on each item of listing, in its order (None for a
        // folder the scan does not enter).
        std::vector<KeepReason> ages;
        ScanCache::ReadAhead stamp;  // for a scan through a cache
    };
    // Whether the scan enters the sub-folder name with what IdentityAt gave for it.
    using Enters = std::function<bool(std::string_view name, const Subfolder&)>;
    // Whether a folder of that name is passed over without a look (as "recycled" is).
    using Skips = std::function<bool(std::string_view name)>;

    // root stays owned by the caller and open until this is destroyed; readers: the threads;
    // stamps: also what a scan cache needs of each folder; ages: also each entry's verdict by
    // that rule's age (KeepRule::check), or null. The rule outlives this.
    TreeReadAhead(int root, Enters enters, Skips skips, unsigned readers, bool stamps = false,
                  const KeepRule* ages = nullptr);
    ~TreeReadAhead();  // stops the readers and waits for them
    TreeReadAhead(const TreeReadAhead&) = delete;
    TreeReadAhead& operator=(const TreeReadAhead&) = delete;

    // Asks for the sub-folders of the watched folder that the scan enters ("a/", "b/", ...),
    // in the scan's order; the readers go on below them by themselves.
    void start(const std::vector<std::string>& relatives);
    // The folder at relative ("a/b/"), waiting until it has been read: one of those start asked
    // for, or an entered sub-folder of one taken here, when relative is shorter than DeepestAhead.
    // Null when no reader started, no descriptor could be had for it, or the readers are done
    // without it (the scan then reads it itself). Throws std::bad_alloc when a reader ran out
    // of memory.
    std::unique_ptr<Folder> take(std::string_view relative);
    // Hands back the folder take gave last, once the walk is done with it: a small one's
    // buffers then serve the readers again, instead of being freed here and allocated there.
    void giveBack(std::unique_ptr<Folder> folder);

private:
    void run(const std::stop_token& stop);
    void readFolders(const std::stop_token& stop);
    // Reads the folder open at fd, at relative, into folder; entered receives the relatives
    // of its sub-folders that the scan enters, in order.
    // Under the lock: whether the readers are held back by the bound.
    bool full() const { return read_.size() >= MostAhead || entriesAhead_ >= MostEntriesAhead; }
    // Under the lock: moves the folder the walk waits for, not read yet, to the end of mine
    // when it is there or in queue_. True when it was.
    bool claimWaited(std::vector<std::string>& mine);
    void read(int fd, Folder& folder, const std::string& relative, std::vector<std::string>& entered) const;

    int root_;
    Enters enters_;
    Skips skips_;
    unsigned readerCount_;
    bool stamps_;
    const KeepRule* ages_;
    std::mutex lock_;
    std::condition_variable work_;    // readers wait for folders to read, or for room
    std::condition_variable done_;    // the walk waits for a folder read
    std::vector<std::string> queue_;  // given up for any reader to read; the next one last
    // Looked up by the walk's view of a path, without a string made for it.
    struct PathHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view path) const { return std::hash<std::string_view>{}(path); }
    };
    std::unordered_map<std::string, std::unique_ptr<Folder>, PathHash, std::equal_to<>> read_;
    using Node = decltype(read_)::node_type;
    // Entries of read_ taken and given back, each with its folder, for the readers to fill
    // again; at most MostSpares, each of a listing of at most SpareItems entries.
    static constexpr std::size_t MostSpares = 128;
    static constexpr std::size_t SpareItems = 256;
    std::vector<Node> spares_;
    Node lastTaken_;               // the walk's: the entry of the folder take gave last
    std::vector<Node> givenBack_;  // the walk's: moved to spares_ by its next take
    std::string waitingFor_;       // the folder the walk waits for, if any
    // Folders read and not taken yet, beyond which the readers wait for the walk (unless it
    // waits for one not read yet): they need not hold the whole tree at once.
    static constexpr std::size_t MostAhead = 4096;
    static constexpr std::size_t MostEntriesAhead = std::size_t{1} << 18;  // in their listings
    std::size_t entriesAhead_ = 0;
    // Folders a reader reads before it hands them in under the lock, unless the walk or
    // another reader waits: the lock and the wake-ups are paid once for each batch.
    static constexpr std::size_t Batch = 32;
    unsigned busy_ = 0;
    unsigned heldBack_ = 0;  // readers waiting for room
    bool stopping_ = false;
    bool outOfMemory_ = false;  // a reader ran out: the readers stop, the walk throws
    // Read without the lock between folders, so that a reader hands in its batch early:
    std::atomic<unsigned> walkWaits_{0};      // bumped each time the walk waits for a folder not handed in yet
    std::atomic<std::size_t> waitedHash_{0};  // that folder's hash, while it waits
    std::atomic<unsigned> hungry_{0};         // readers wait for work that another holds
    std::atomic<bool> full_{false};           // the bound is reached
    std::atomic<std::size_t> ahead_{0};       // read_.size()
    std::vector<std::jthread> readers_;       // last: joined before the rest goes
};

}  // namespace scratchwell
