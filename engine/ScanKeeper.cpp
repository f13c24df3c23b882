// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScanKeeper.h"

#include <sys/stat.h>
#include <algorithm>
#include <string_view>

namespace scratchwell {

namespace {

bool StartsWithAny(const std::string& path, const std::vector<std::string>& prefixes)
{
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](const std::string& prefix) { return path.starts_with(prefix); });
}

}  // namespace

void ScanKeeper::beginFolder(int fd, FoundPaths::Node node)
{
    // The folder's identity, for its lock and for its entries' identities (with the age rule
    // each entry is read anyway).
    if (!wantsFolders()) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return;
    beginFolder(EntryId{st.st_dev, st.st_ino}, node);
}

void ScanKeeper::beginFolder(const EntryId& identity, FoundPaths::Node node)
{
    if (!wantsFolders()) return;
    device_ = identity.device;
    if (listed_.size() >= FoldersBeforeLocksAreAwaited) {
        if (rule_->isLocked(identity)) lockedLater_.push_back(node);
        return;
    }
    listed_.emplace_back(identity, node);
}

void ScanKeeper::mark(std::vector<char>& nodes, FoundPaths::Node node)
{
    if (node == FoundPaths::NoNode) return;
    if (nodes.size() <= node) nodes.resize(std::max<std::size_t>(node + 1, nodes.size() * 2), 0);
    nodes[node] = 1;
}

ScanKeeper::Verdict ScanKeeper::judge(const std::string& folderPath, FoundPaths::Node folderNode, std::string_view name,
                                      ino_t inode, bool folder)
{
    if (!active()) return Verdict::List;
    // The listing's identity is all it takes: no system call, no copy (ages come after the walk).
    const KeepReason reason = rule_->openReason({device_, inode});
    if (reason == KeepReason::None) return Verdict::List;
    mark(holders_, folderNode);
    anyStays_ = true;
    std::string path;
    path.reserve(folderPath.size() + name.size() + 1);
    path.append(folderPath).append(name);
    if (folder) path.push_back('/');
    inUse_.push_back(path);
    record(std::move(path), reason);
    return folder ? Verdict::KeepInside : Verdict::Keep;
}

void ScanKeeper::stays(FoundPaths::Node folder)
{
    mark(stays_, folder);
}

void ScanKeeper::excluded(const std::string& folderPath, std::string_view name)
{
    if (kept_ != nullptr) record(folderPath + std::string(name), KeepReason::Excluded);
}

void ScanKeeper::record(std::string path, KeepReason reason)
{
    if (kept_ != nullptr) kept_->push_back({std::move(path), reason});
}

std::vector<FoundPaths::Node> ScanKeeper::lockedFolders() const
{
    std::vector<FoundPaths::Node> locked;
    if (!active() || !rule_->keepsOpen() || !rule_->anyLocked()) return locked;
    for (const auto& [id, node] : listed_)
        if (rule_->isLocked(id)) locked.push_back(node);
    locked.insert(locked.end(), lockedLater_.begin(), lockedLater_.end());
    return locked;
}

void ScanKeeper::keepByAge(FoundPaths& foundFolders, FoundPaths& foundFiles, const std::vector<OpenRoot>& roots,
                           AgeReasons& reasons, const std::vector<char>& underLocked)
{
    // Counted unless a locked folder takes it along.
    const auto count = [&](FoundPaths::Node node, KeepReason reason) {
        if (node >= underLocked.size() || underLocked[node] == 0) counts_.add(reason);
    };
    ReadAgeReasons(*rule_, roots, foundFolders, foundFiles, reasons);
    for (std::size_t i = 0; i < foundFolders.size(); ++i) {
        if (reasons.folders[i] == KeepReason::None) continue;
        const FoundPaths::Node node = foundFolders.nodeOf(i);
        mark(stays_, node);  // searched already; it stays, its entries go by their own age
        mark(holders_, foundFolders.parentOf(node));
        anyStays_ = true;
        count(node, reasons.folders[i]);
        if (kept_ != nullptr) kept_->push_back({foundFolders[i], reasons.folders[i]});
    }
    foundFiles.eraseAt([&](std::size_t i) {
        if (reasons.files[i] == KeepReason::None) return false;
        const FoundPaths::Node folder = foundFiles.folderNodeOf(i);
        mark(holders_, folder);
        anyStays_ = true;
        count(folder, reasons.files[i]);
        if (kept_ != nullptr) kept_->push_back({foundFiles[i], reasons.files[i]});
        return true;
    });
}

void ScanKeeper::prune(FoundPaths& foundFolders, FoundPaths& foundFiles, const std::vector<OpenRoot>& roots,
                       AgeReasons ages)
{
    // Nothing found and nothing to record: no lock could take anything out (nor is the lock
    // table read), and there is no age to judge.
    if (kept_ == nullptr && foundFolders.empty() && foundFiles.empty() && !anyStays_) return;
    // Which nodes lie in a locked folder (the folder itself included); parents come first.
    // The outermost locked folders, none below another, are named by path.
    std::vector<char> underLocked;
    std::vector<FoundPaths::Node> outermost;
    std::vector<std::string> locked;
    const auto isLockedNode = [&](FoundPaths::Node node) {
        return node < underLocked.size() && underLocked[node] != 0;
    };
    if (const std::vector<FoundPaths::Node> lockedNodes = lockedFolders(); !lockedNodes.empty()) {
        underLocked.assign(foundFolders.nodeCount(), 0);
        for (const FoundPaths::Node node : lockedNodes)
            if (node < underLocked.size()) underLocked[node] = 2;  // locked itself
        for (FoundPaths::Node node = 0; node < underLocked.size(); ++node) {
            const FoundPaths::Node parent = foundFolders.parentOf(node);
            if (parent != FoundPaths::NoNode && underLocked[parent] != 0) {
                underLocked[node] = 1;
            } else if (underLocked[node] != 0) {
                outermost.push_back(node);
                std::string path;
                foundFolders.nodePathInto(node, path);
                locked.push_back(std::move(path));
            }
        }
        std::sort(locked.begin(), locked.end());
    }
    if (active() && rule_->needsTimes()) keepByAge(foundFolders, foundFiles, roots, ages, underLocked);
    for (const std::string& path : inUse_)
        if (locked.empty() || !StartsWithAny(path, locked)) ++counts_.inUse;
    counts_.inUse += locked.size();
    if (!locked.empty()) {
        // A locked folder stays with everything in it: nothing below it is found, or kept apart.
        for (const FoundPaths::Node node : outermost) mark(holders_, foundFolders.parentOf(node));
        foundFolders.eraseAt([&](std::size_t i) { return isLockedNode(foundFolders.nodeOf(i)); });
        foundFiles.eraseAt([&](std::size_t i) { return isLockedNode(foundFiles.folderNodeOf(i)); });
        for (std::vector<char>* marks : {&stays_, &holders_})
            for (std::size_t node = 0; node < marks->size() && node < underLocked.size(); ++node)
                if (underLocked[node] != 0) (*marks)[node] = 0;
        if (kept_ != nullptr)
            std::erase_if(*kept_, [&](const KeptEntry& entry) { return StartsWithAny(entry.path, locked); });
        for (const std::string& path : locked)
            if (kept_ != nullptr) kept_->push_back({path, KeepReason::Locked});
        anyStays_ = true;
    }
    if (!anyStays_) return;
    // Each holder and each folder above it, up to its watched folder (a node with no parent).
    // Stopping at a folder already staying is safe: each folder that stays by itself has its
    // parent as a holder.
    std::vector<char> staying = stays_;
    staying.resize(std::max(staying.size(), foundFolders.nodeCount()), 0);
    for (FoundPaths::Node holder = 0; holder < holders_.size(); ++holder) {
        if (holders_[holder] == 0) continue;
        for (FoundPaths::Node node = holder; foundFolders.parentOf(node) != FoundPaths::NoNode;
             node = foundFolders.parentOf(node)) {
            if (staying[node] != 0 && node != holder) break;
            staying[node] = 1;
        }
    }
    foundFolders.eraseAt([&](std::size_t i) { return staying[foundFolders.nodeOf(i)] != 0; });
}

}  // namespace scratchwell
