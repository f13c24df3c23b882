// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScanKeeper.h"

#include <algorithm>
#include <string_view>
#include <sys/stat.h>

namespace scratchwell {

namespace {

bool StartsWithAny(const std::string& path, const std::vector<std::string>& prefixes)
{
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](const std::string& prefix) { return path.starts_with(prefix); });
}

}  // namespace

void ScanKeeper::beginFolder(int fd, const std::string& path)
{
    // The folder's identity, for its lock and for its entries' identities (with the age rule
    // each entry is read anyway).
    if (!active() || !rule_->keepsOpen()) return;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return;
    beginFolder(EntryId{st.st_dev, st.st_ino}, path);
}

void ScanKeeper::beginFolder(const EntryId& identity, const std::string& path)
{
    if (!active() || !rule_->keepsOpen()) return;
    device_ = identity.device;
    if (listed_.size() >= FoldersBeforeLocksAreAwaited || listedPaths_.size() >= PathBytesBeforeLocksAreAwaited) {
        if (rule_->isLocked(identity)) lockedLater_.push_back(path);
        return;
    }
    listed_.emplace_back(identity, listedPaths_.size());
    listedPaths_.append(path).push_back('\0');
}

ScanKeeper::Verdict ScanKeeper::judge(const std::string& folderPath, std::string_view name, ino_t inode, bool folder)
{
    if (!active()) return Verdict::List;
    // The listing's identity is all it takes: no system call, no copy (ages come after the walk).
    const KeepReason reason = rule_->openReason({device_, inode});
    if (reason == KeepReason::None) return Verdict::List;
    holders_.insert(folderPath);
    std::string path;
    path.reserve(folderPath.size() + name.size() + 1);
    path.append(folderPath).append(name);
    if (folder) path.push_back('/');
    inUse_.push_back(path);
    if (folder) stays_.insert(path);
    record(std::move(path), reason);
    return folder ? Verdict::KeepInside : Verdict::Keep;
}

void ScanKeeper::excluded(const std::string& folderPath, std::string_view name)
{
    if (kept_ != nullptr) record(folderPath + std::string(name), KeepReason::Excluded);
}

void ScanKeeper::record(std::string path, KeepReason reason)
{
    if (kept_ != nullptr) kept_->push_back({std::move(path), reason});
}

// The listed folders that carry a lock, none below another of them.
std::vector<std::string> ScanKeeper::lockedFolders() const
{
    std::vector<std::string> locked;
    if (!active() || !rule_->keepsOpen() || !rule_->anyLocked()) return locked;
    for (const auto& [id, path] : listed_)
        if (rule_->isLocked(id)) locked.emplace_back(listedPaths_.c_str() + path);
    locked.insert(locked.end(), lockedLater_.begin(), lockedLater_.end());
    std::sort(locked.begin(), locked.end());
    std::vector<std::string> outermost;
    for (std::string& path : locked)
        if (outermost.empty() || !path.starts_with(outermost.back())) outermost.push_back(std::move(path));
    return outermost;
}

void ScanKeeper::keepByAge(FoundPaths& foundFolders, FoundPaths& foundFiles, const std::vector<OpenRoot>& roots,
                           AgeReasons& reasons, const std::vector<std::string>& locked)
{
    // Counted unless a locked folder takes it along.
    const auto count = [&](const std::string& path, KeepReason reason) {
        if (locked.empty() || !StartsWithAny(path, locked)) counts_.add(reason);
    };
    ReadAgeReasons(*rule_, roots, foundFolders, foundFiles, reasons);
    const auto parentOf = [](std::string_view path) {
        return path.substr(0, path.rfind('/', path.size() - (path.ends_with('/') ? 2 : 1)) + 1);
    };
    // The entries of a folder stand together: its parent is looked up once for all of them.
    std::string lastHolder;
    const auto holds = [&](std::string_view path) {
        const std::string_view parent = parentOf(path);
        if (!lastHolder.empty() && parent == lastHolder) return;
        lastHolder.assign(parent);
        holders_.insert(lastHolder);
    };
    for (std::size_t i = 0; i < foundFolders.size(); ++i) {
        if (reasons.folders[i] == KeepReason::None) continue;
        const std::string folder = foundFolders[i];
        stays_.insert(folder);  // searched already; it stays, its entries go by their own age
        holds(folder);
        count(folder, reasons.folders[i]);
        if (kept_ != nullptr) kept_->push_back({folder, reasons.folders[i]});
    }
    foundFiles.eraseIf([&](const std::string& path, std::size_t i) {
        if (reasons.files[i] == KeepReason::None) return false;
        holds(path);
        count(path, reasons.files[i]);
        if (kept_ != nullptr) kept_->push_back({path, reasons.files[i]});
        return true;
    });
}

void ScanKeeper::prune(FoundPaths& foundFolders, FoundPaths& foundFiles,
                       const std::vector<OpenRoot>& roots, AgeReasons ages)
{
    const auto isWatched = [&](std::string_view path) {
        return std::any_of(roots.begin(), roots.end(), [&](const OpenRoot& root) { return root.path == path; });
    };
    // Nothing found and nothing to record: no lock could take anything out (nor is the lock
    // table read), and there is no age to judge.
    if (kept_ == nullptr && foundFolders.empty() && foundFiles.empty() && stays_.empty() && holders_.empty()) return;
    const std::vector<std::string> locked = lockedFolders();
    if (active() && rule_->needsTimes()) keepByAge(foundFolders, foundFiles, roots, ages, locked);
    for (const std::string& path : inUse_)
        if (locked.empty() || !StartsWithAny(path, locked)) ++counts_.inUse;
    counts_.inUse += locked.size();
    if (!locked.empty()) {
        // A locked folder stays with everything in it: nothing below it is found, or kept apart.
        const auto below = [&](const std::string& path, std::size_t) { return StartsWithAny(path, locked); };
        foundFolders.eraseIf(below);
        foundFiles.eraseIf(below);
        std::erase_if(stays_, [&](const std::string& path) { return StartsWithAny(path, locked); });
        std::erase_if(holders_, [&](const std::string& path) { return StartsWithAny(path, locked); });
        if (kept_ != nullptr)
            std::erase_if(*kept_, [&](const KeptEntry& entry) { return StartsWithAny(entry.path, locked); });
        for (const std::string& path : locked) {
            if (kept_ != nullptr) kept_->push_back({path, KeepReason::Locked});
            if (!isWatched(path)) holders_.insert(path.substr(0, path.rfind('/', path.size() - 2) + 1));
        }
    }
    if (stays_.empty() && holders_.empty()) return;
    std::unordered_set<std::string> staying = stays_;
    for (const std::string& holder : holders_) {
        // The holder and each folder above it, up to its watched folder. Stopping at a folder
        // already staying is safe: each folder that stays by itself has its parent as a holder.
        std::string_view path = holder;
        while (path.size() > 1 && !isWatched(path) && staying.emplace(path).second) {
            path.remove_suffix(1);
            path = path.substr(0, path.rfind('/') + 1);
        }
    }
    foundFolders.eraseIf([&](const std::string& folder, std::size_t) { return staying.contains(folder); });
}

}  // namespace scratchwell
