// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AgeCheck.h"
#include "KeepRule.h"

#include <string>
#include <string_view>
#include <sys/types.h>
#include <unordered_set>
#include <utility>
#include <vector>

namespace scratchwell {

// An entry a scan leaves out because it stays, with the reason (for "list --kept").
struct KeptEntry {
    std::string path;  // a folder's ends with "/"
    KeepReason reason;
};

// One scan's use of a KeepRule: which entries it leaves out, which folders therefore stay
// (every folder holding a kept entry, up to the watched folder), and, when asked, the record
// of what was kept and why. One per scan (or per worker of a scan); the rule may be shared.
//
// Ages and locked folders are settled when the walk is done: the ages read by the walk's
// readers (those they did not read, by a few threads at once then), the locks from the
// identities of the folders the walk listed (the lock table is read meanwhile, so its wait
// costs the walk nothing).
class ScanKeeper final {
public:
    // rule: null keeps nothing. kept: where to record kept entries, or null.
    ScanKeeper(const KeepRule* rule, std::vector<KeptEntry>* kept) : rule_(rule), kept_(kept) {}

    bool active() const { return rule_ != nullptr && rule_->active(); }
    // The rule when it judges ages (each entry's times are read), else null.
    const KeepRule* ageRule() const { return active() && rule_->needsTimes() ? rule_ : nullptr; }

    // The folders whose paths are kept until the walk is done, so that the lock table can be
    // read meanwhile; from the next one on, the table (read long since) is looked at as each
    // folder is begun and only the locked ones are kept: a large tree's every folder path would
    // otherwise be held twice while the lists are made.
    // So are the paths past this many bytes of them: a deep chain's paths grow with its depth.
    static constexpr std::size_t FoldersBeforeLocksAreAwaited = 4096;
    static constexpr std::size_t PathBytesBeforeLocksAreAwaited = std::size_t{1} << 20;

    // Starts the rule's reading of what is open and locked beside the walk (a scan calls it once
    // its first folder holds anything: before, nothing could be kept).
    void startReading() const
    {
        if (active()) rule_->startReading();
    }

    // Called once per listed folder (path ends with "/"), before its entries.
    void beginFolder(int fd, const std::string& path);
    // The same with the folder's identity read already.
    void beginFolder(const EntryId& identity, const std::string& path);

    enum class Verdict {
        List,         // found as usual
        KeepInside,   // a folder that stays but is still searched: its own entries are judged alone
        Keep,         // a file that stays
    };
    // An entry of the folder last begun (folderPath ends with "/").
    Verdict judge(const std::string& folderPath, std::string_view name, ino_t inode, bool folder);

    // A file left out for its excluded ending (recorded only).
    void excluded(const std::string& folderPath, std::string_view name);

    // Takes out of the found lists what the age rule keeps, every locked folder with everything
    // below it, and every folder that stays. roots: the watched folders (each path ending with
    // "/", where going up stops) with their descriptors, open until this returns. ages: the
    // age reasons the walk read already; the rest are read here.
    void prune(FoundPaths& foundFolders, FoundPaths& foundFiles,
               const std::vector<OpenRoot>& roots, AgeReasons ages = {});

    // What prune left out, entry by entry as "list --kept" names them (a locked folder is one).
    const KeptCounts& counts() const { return counts_; }

private:
    void record(std::string path, KeepReason reason);
    std::vector<std::string> lockedFolders() const;
    void keepByAge(FoundPaths& foundFolders, FoundPaths& foundFiles, const std::vector<OpenRoot>& roots,
                   AgeReasons& reasons, const std::vector<std::string>& locked);

    const KeepRule* rule_;
    std::vector<KeptEntry>* kept_;
    dev_t device_ = 0;                                        // of the folder last begun
    // Every folder begun: its identity, and where its path (followed by a NUL) starts in
    // listedPaths_; a tree has many.
    std::vector<std::pair<EntryId, std::size_t>> listed_;
    std::string listedPaths_;
    std::vector<std::string> lockedLater_;  // folders begun after those, that are locked
    std::unordered_set<std::string> stays_;                   // folders that stay themselves
    std::unordered_set<std::string> holders_;                 // folders that directly hold something that stays
    std::vector<std::string> inUse_;                          // entries judged in use (few: what is open)
    KeptCounts counts_;
};

}  // namespace scratchwell
