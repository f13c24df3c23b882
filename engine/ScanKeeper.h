// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AgeCheck.h"
#include "KeepRule.h"

#include <sys/types.h>
#include <string>
#include <string_view>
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

    // The folders whose identities are kept until the walk is done, so that the lock table can
    // be read meanwhile; from the next one on, the table (read long since) is looked at as each
    // folder is begun and only the locked ones are kept: a large tree's every folder identity
    // would otherwise be held beside the lists.
    static constexpr std::size_t FoldersBeforeLocksAreAwaited = 4096;

    // Starts the rule's reading of what is open and locked beside the walk (a scan calls it once
    // its first folder holds anything: before, nothing could be kept).
    void startReading() const
    {
        if (active()) rule_->startReading();
    }

    // Whether beginFolder needs each folder's identity.
    bool wantsFolders() const { return active() && rule_->keepsOpen(); }
    // Called once per listed folder (node: its node in the found lists' tree), before its entries.
    void beginFolder(int fd, FoundPaths::Node node);
    // The same with the folder's identity read already.
    void beginFolder(const EntryId& identity, FoundPaths::Node node);

    enum class Verdict {
        List,        // found as usual
        KeepInside,  // a folder that stays but is still searched: its own entries are judged alone
        Keep,        // a file that stays
    };
    // An entry of the folder last begun (folderPath ends with "/"; folderNode is its node in
    // the found lists' tree). A folder judged KeepInside is then given its own node by
    // stays(), once it is in the list.
    Verdict judge(const std::string& folderPath, FoundPaths::Node folderNode, std::string_view name, ino_t inode,
                  bool folder);
    void stays(FoundPaths::Node folder);

    // A file left out for its excluded ending (recorded only).
    void excluded(const std::string& folderPath, std::string_view name);

    // Takes out of the found lists what the age rule keeps, every locked folder with everything
    // below it, and every folder that stays. roots: the watched folders (each path ending with
    // "/", where going up stops) with their descriptors, open until this returns. ages: the
    // age reasons the walk read already; the rest are read here. The lists share one tree, the
    // one whose nodes judge() was given; what stays is marked by node, so that no path is made
    // for it whatever the depth.
    void prune(FoundPaths& foundFolders, FoundPaths& foundFiles, const std::vector<OpenRoot>& roots,
               AgeReasons ages = {});

    // What prune left out, entry by entry as "list --kept" names them (a locked folder is one).
    const KeptCounts& counts() const { return counts_; }

private:
    void record(std::string path, KeepReason reason);
    // The listed folders that carry a lock, by node.
    std::vector<FoundPaths::Node> lockedFolders() const;
    void keepByAge(FoundPaths& foundFolders, FoundPaths& foundFiles, const std::vector<OpenRoot>& roots,
                   AgeReasons& reasons, const std::vector<char>& underLocked);
    static void mark(std::vector<char>& nodes, FoundPaths::Node node);

    const KeepRule* rule_;
    std::vector<KeptEntry>* kept_;
    dev_t device_ = 0;  // of the folder last begun
    // The first folders begun: each its identity and node.
    std::vector<std::pair<EntryId, FoundPaths::Node>> listed_;
    std::vector<FoundPaths::Node> lockedLater_;  // folders begun after those, that are locked
    // By node: the folders that stay themselves, and those that directly hold something that
    // stays (a flag per node, grown as they are met).
    std::vector<char> stays_;
    std::vector<char> holders_;
    bool anyStays_ = false;
    std::vector<std::string> inUse_;  // entries judged in use (few: what is open)
    KeptCounts counts_;
};

}  // namespace scratchwell
