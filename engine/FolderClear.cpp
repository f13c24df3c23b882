// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderClear.h"

#include "FolderChain.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <limits>
#include <optional>
#include <unordered_map>

namespace scratchwell {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
// Descriptors the walk keeps open below each watched folder, at most.
constexpr std::size_t OpenLimit = 48;
// The way up to the watched folder is checked before each folder is entered, and again after
// this many entries or this long inside one; a check waits, though, until CheckShare times its
// own cost has passed since the last one, so that a very deep way costs a share of the time.
constexpr std::size_t CheckEvery = 128;
constexpr auto CheckInterval = std::chrono::milliseconds(10);
constexpr int CheckShare = 4;

constexpr std::uint32_t None = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint32_t Outside = None - 1;  // not below a folder the scan listed: never touched

std::int64_t ChangedNs(int fd)
{
    struct statx st {};
    if (::statx(fd, "", AT_EMPTY_PATH | AT_SYMLINK_NOFOLLOW, STATX_MTIME | STATX_CTIME, &st) != 0) return -1;
    const auto ns = [](const statx_timestamp& t) {
        return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
    };
    return std::max(ns(st.stx_mtime), ns(st.stx_ctime));
}

// The folders the found lists name, as a tree below the watched folders: each folder once,
// whatever the depth and however many entries name it.
class WalkTree final {
public:
    struct Node {
        std::uint32_t parent = None;  // None at a watched folder
        std::uint32_t depth = 0;
        std::uint32_t watched = 0;    // index of its watched folder
        std::string_view name;        // without "/"; a watched folder's is empty
        FolderIdentity identity;      // as the clear first entered it
        std::int64_t changedNs = -1;  // its last change before the clear entered it
        bool entered = false;
        bool kept = false;      // holds something that stays
        bool movedOut = false;  // moved out of its place: nothing below it is touched
    };

    explicit WalkTree(const std::vector<ScannedFolder>& watched) : watched_(watched)
    {
        for (std::uint32_t i = 0; i < watched.size(); ++i)
            nodes.push_back({None, 0, i, {}, {}, -1, false, false, false});
    }

    // The walk node of a node of list (a folder), Outside when it is not below a watched folder.
    std::uint32_t resolve(const FoundPaths& list, std::unordered_map<FoundPaths::Node, std::uint32_t>& memo,
                          FoundPaths::Node node)
    {
        if (node == FoundPaths::NoNode) return Outside;
        chain_.clear();
        std::uint32_t at = None;
        for (FoundPaths::Node n = node;;) {
            if (const auto known = memo.find(n); known != memo.end()) {
                at = known->second;
                break;
            }
            chain_.push_back(n);
            const FoundPaths::Node parent = list.parentOf(n);
            if (parent == FoundPaths::NoNode) break;
            n = parent;
        }
        if (at == None) {  // chain_ ends at a node with no parent: its name is a whole path
            const FoundPaths::Node top = chain_.back();
            chain_.pop_back();
            at = resolveText(list.nodeName(top));
            memo.emplace(top, at);
        }
        for (auto it = chain_.rbegin(); it != chain_.rend(); ++it) {
            if (at == Outside) {
                // Above every watched folder: the whole path may still lead into one.
                std::string text;
                list.nodePathInto(*it, text);
                at = resolveText(text);
            } else {
                std::string_view name = list.nodeName(*it);
                if (name.ends_with('/')) name.remove_suffix(1);
                at = child(at, name);
            }
            memo.emplace(*it, at);
        }
        return at;
    }

    std::string pathOf(std::uint32_t node) const
    {
        std::vector<std::string_view> names;
        for (std::uint32_t n = node; nodes[n].parent != None; n = nodes[n].parent) names.push_back(nodes[n].name);
        std::string path = watched_[nodes[node].watched].path;
        for (auto it = names.rbegin(); it != names.rend(); ++it) path.append(*it).push_back('/');
        return path;
    }
    // Below its watched folder, as FolderChain names it ("a/b/"; "" for the watched folder).
    std::string relativeOf(std::uint32_t node) const
    {
        return pathOf(node).substr(watched_[nodes[node].watched].path.size());
    }

    std::vector<Node> nodes;

private:
    std::uint32_t child(std::uint32_t parent, std::string_view name)
    {
        if (!IsPlainName(name)) return Outside;
        const auto [it, made] = children_.try_emplace({parent, name}, static_cast<std::uint32_t>(nodes.size()));
        if (made) {
            const Node& above = nodes[parent];
            nodes.push_back({parent, above.depth + 1, above.watched, name, {}, -1, false, false, false});
        }
        return it->second;
    }

    // A folder's whole path (ending with "/"): below the watched folder whose path is its
    // longest beginning (a watched folder spelled inside another's path holds its own entries).
    std::uint32_t resolveText(std::string_view path)
    {
        std::optional<std::uint32_t> owner;
        for (std::uint32_t i = 0; i < watched_.size(); ++i) {
            const ScannedFolder& w = watched_[i];
            if (w.refusal != 0 || w.repeated || !path.starts_with(w.path)) continue;
            if (!owner || w.path.size() > watched_[*owner].path.size()) owner = i;
        }
        if (!owner) return Outside;
        std::uint32_t at = *owner;
        std::string_view rest = path.substr(watched_[*owner].path.size());
        while (!rest.empty()) {
            const std::size_t slash = rest.find('/');
            if (slash == std::string_view::npos) return Outside;
            at = child(at, rest.substr(0, slash));
            if (at == Outside) return Outside;
            rest.remove_prefix(slash + 1);
        }
        return at;
    }

    struct KeyHash {
        std::size_t operator()(const std::pair<std::uint32_t, std::string_view>& key) const noexcept
        {
            return std::hash<std::string_view>{}(key.second) * 31 + key.first;
        }
    };
    const std::vector<ScannedFolder>& watched_;
    std::unordered_map<std::pair<std::uint32_t, std::string_view>, std::uint32_t, KeyHash> children_;
    std::vector<FoundPaths::Node> chain_;
};

// Why a step of the walk did not get to its folder.
enum class Reach { There, Failed, Skipped };

// Removes entries below one watched folder at a time with a stack of open folders, as rm does:
// it goes down into a folder by name relative to the one above it, and back up through the
// descriptor it came from, so that no path is resolved again from the top and the cost stays
// that of the tree whatever its depth. Only the deepest OpenLimit folders stay open; one closed
// above them is opened again through ".." and must be the very folder it was.
class Walk final {
public:
    Walk(WalkTree& tree, const std::vector<ScannedFolder>& watched, ClearKeeper* keeper,
         std::vector<ClearFailure>& failures)
        : tree_(tree),
          watched_(watched),
          roots_(watched.size()),
          keeper_(keeper),
          failures_(failures),
          forbidden_(ReadForbiddenFolders())
    {
    }
    ~Walk()
    {
        truncate(0);
        for (Root& root : roots_) {
            if (root.fd >= 0) {
                RestoreModes(root.fd, root.changedModes);
                ::close(root.fd);
            }
            if (root.parentFd >= 0) ::close(root.parentFd);
        }
    }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    // Removes name from the walk node folder: 0 on success, else the errno or RefusalCause.
    // left: it stays in place, and that is no failure (a watched folder, what the keeper keeps,
    // what lies below a folder moved out). own: a folder's own walk node.
    int remove(std::uint32_t folder, std::string_view name, bool isFolder, std::uint32_t own, bool& left)
    {
        left = false;
        if (folder == Outside || !IsPlainName(name)) return EINVAL;
        if (isFolder && (tree_.nodes[own].kept || tree_.nodes[own].movedOut)) {
            left = true;
            return 0;
        }
        int error = 0;
        switch (moveTo(folder, error)) {
            case Reach::Failed:
                return error;
            case Reach::Skipped:
                left = true;
                return 0;
            case Reach::There:
                break;
        }
        Level& level = stack_.back();
        const std::string entry(name);
        if (keeper_ != nullptr && keeper_->active()) {
            const WalkTree::Node& ownNode = tree_.nodes[isFolder ? own : folder];
            const std::int64_t changed = isFolder && ownNode.entered ? ownNode.changedNs : -1;
            const KeepReason reason =
                level.locked ? KeepReason::Locked : keeper_->reason(level.fd, entry.c_str(), isFolder, changed);
            if (reason != KeepReason::None) {
                keeper_->count(reason);
                keepUpFrom(folder);
                left = true;
                return 0;
            }
        }
        const int flags = isFolder ? AT_REMOVEDIR : 0;
        countStep();
        if (::unlinkat(level.fd, entry.c_str(), flags) == 0) return 0;
        error = errno;
        if ((error == EACCES || error == EPERM) && makeWritable(stack_.back())) {
            if (::unlinkat(stack_.back().fd, entry.c_str(), flags) == 0) return 0;
            error = errno;
        }
        return error;
    }

private:
    struct Level {
        std::uint32_t node;
        int fd;  // -1 once closed to stay within OpenLimit
        FolderIdentity identity;
        bool locked;  // it or a folder above it carries a lock: all below stays
    };
    struct Root {
        bool tried = false;
        int fd = -1;
        int error = 0;
        int parentFd = -1;  // the folder that holds it, to see that it is still there
        std::string name;   // its name in that folder
        FolderIdentity identity;
        std::vector<FolderChain::ChangedMode> changedModes;
    };

    // Opens each watched folder once, as the scan opened it, and checks that it is the folder the
    // scan listed.
    int openRoot(std::uint32_t index)
    {
        Root& root = roots_[index];
        if (root.tried) return root.fd >= 0 ? 0 : root.error;
        root.tried = true;
        OpenedFolder opened = OpenWatchedFolder(watched_[index].path);
        if (opened.fd >= 0 && !(opened.identity == watched_[index].identity)) {
            ::close(opened.fd);
            opened.fd = -1;
            opened.refusal = RefusedReplaced;
        }
        root.fd = opened.fd;
        root.error = opened.refusal;
        root.identity = opened.identity;
        if (root.fd >= 0) {
            const std::size_t slash = opened.resolved.rfind('/');
            const std::string above = slash == 0 ? "/" : opened.resolved.substr(0, slash);
            root.name = opened.resolved.substr(slash + 1);
            root.parentFd = ::open(above.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        }
        return root.fd >= 0 ? 0 : root.error;
    }

    Reach moveTo(std::uint32_t target, int& error)
    {
        const std::uint32_t watched = tree_.nodes[target].watched;
        if (stack_.empty() || tree_.nodes[stack_.front().node].watched != watched) {
            truncate(0);
            if (tree_.nodes[watched].movedOut) return Reach::Skipped;
            if ((error = openRoot(watched)) != 0) return Reach::Failed;
            const Root& root = roots_[watched];
            const bool locked = keeper_ != nullptr && keeper_->isLockedFolder(root.identity);
            stack_.push_back({watched, root.fd, root.identity, locked});
            if (keeper_ != nullptr) keeper_->beginFolder(root.fd);
            if (!checkWay(true)) return Reach::Skipped;
        }
        down_.clear();
        std::uint32_t n = target;
        while (tree_.nodes[n].depth >= stack_.size() || stack_[tree_.nodes[n].depth].node != n) {
            down_.push_back(n);
            n = tree_.nodes[n].parent;
        }
        const std::size_t keep = tree_.nodes[n].depth + 1;
        const bool moved = stack_.size() != keep || !down_.empty();
        while (stack_.size() > keep)
            if (!pop()) return stack_.empty() ? Reach::Skipped : moveTo(target, error);
        for (auto it = down_.rbegin(); it != down_.rend(); ++it) {
            if (tree_.nodes[*it].movedOut) return Reach::Skipped;
            if ((error = push(*it)) != 0) return Reach::Failed;
            if (!checkWay(true)) return Reach::Skipped;
        }
        if (moved && keeper_ != nullptr) keeper_->beginFolder(stack_.back().fd);
        if (stepsSinceCheck_ >= CheckEvery || Clock::now() - lastCheck_ >= CheckInterval) {
            if (!checkWay(false)) return Reach::Skipped;
        }
        return Reach::There;
    }

    int push(std::uint32_t node)
    {
        WalkTree::Node& info = tree_.nodes[node];
        const std::string name(info.name);
        const int parentFd = stack_.back().fd;
        int fd = ::openat(parentFd, name.c_str(), FolderFlags);
        if (fd < 0 && errno == EACCES && makeWritable(stack_.back()))
            fd = ::openat(parentFd, name.c_str(), FolderFlags);
        if (fd < 0) return errno;
        FolderIdentity identity;
        int refusal = 0;
        if (!IdentityAt(fd, "", identity)) refusal = errno;
        else if (!identity.sameMount(stack_.front().identity))
            refusal = RefusedOtherMount;
        else if (forbidden_.holds(identity))
            refusal = RefusedReplaced;
        else if (info.entered && !identity.sameFolder(info.identity))
            refusal = RefusedReplaced;
        if (refusal != 0) {
            ::close(fd);
            return refusal;
        }
        if (!info.entered) {
            info.entered = true;
            info.identity = identity;
            if (keeper_ != nullptr && keeper_->judgesAges()) info.changedNs = ChangedNs(fd);
        }
        const bool locked = stack_.back().locked || (keeper_ != nullptr && keeper_->isLockedFolder(identity));
        stack_.push_back({node, fd, identity, locked});
        if (++openCount_ > OpenLimit) {
            // The shallowest open one below the watched folder is closed: opened again through
            // ".." on the way back up.
            for (std::size_t i = 1; i < stack_.size(); ++i)
                if (stack_[i].fd >= 0) {
                    ::close(std::exchange(stack_[i].fd, -1));
                    --openCount_;
                    break;
                }
        }
        return 0;
    }

    // Leaves the deepest folder for the one above it. False when the one above could not be
    // opened again as the very folder it was (the stack is then cut above it).
    bool pop()
    {
        Level top = stack_.back();
        stack_.pop_back();
        Level& above = stack_.back();
        bool ok = true;
        if (above.fd < 0) {
            const int fd = top.fd >= 0 ? ::openat(top.fd, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
            FolderIdentity identity;
            if (fd >= 0 && IdentityAt(fd, "", identity) && identity.sameFolder(above.identity)) {
                above.fd = fd;
                ++openCount_;
            } else {
                if (fd >= 0) ::close(fd);
                // The folder left is no longer in the one above it.
                reportMovedOut(top.node);
                ok = reopenFromTop();
            }
        }
        if (top.fd >= 0) {
            ::close(top.fd);
            --openCount_;
        }
        return ok;
    }

    void truncate(std::size_t size)
    {
        while (stack_.size() > size) {
            Level& level = stack_.back();
            if (stack_.size() > 1 && level.fd >= 0) {
                ::close(level.fd);
                --openCount_;
            }
            stack_.pop_back();
        }
    }

    // Opens the closed folders of the stack again from the deepest open one above them, each by
    // name and checked to be the folder it was; cuts the stack at the first that is not.
    bool reopenFromTop()
    {
        for (std::size_t i = 1; i < stack_.size(); ++i) {
            if (stack_[i].fd >= 0) continue;
            const std::string name(tree_.nodes[stack_[i].node].name);
            const int fd = ::openat(stack_[i - 1].fd, name.c_str(), FolderFlags);
            FolderIdentity identity;
            if (fd < 0 || !IdentityAt(fd, "", identity) || !identity.sameFolder(stack_[i].identity)) {
                if (fd >= 0) ::close(fd);
                reportMovedOut(stack_[i].node);
                truncate(i);
                return false;
            }
            stack_[i].fd = fd;
            ++openCount_;
        }
        return true;
    }

    // Checks that each folder of the stack is still in the one above it, and the watched folder
    // still where it was: a folder moved out of the watched folder meanwhile is left with
    // everything below it (one failure). False when the stack was cut.
    bool checkWay(bool entering)
    {
        const Clock::time_point now = Clock::now();
        if (now - lastCheck_ < CheckShare * lastCheckCost_ && !(entering && lastCheckCost_ < CheckInterval / 100))
            return true;
        stepsSinceCheck_ = 0;
        lastCheck_ = now;
        bool ok = true;
        // The deepest open folders, each by its "..".
        std::size_t i = stack_.size() - 1;
        FolderIdentity identity;
        // A ".." that cannot be read (a folder the user may not search, until the clear gives it
        // u+x) tells nothing; one that reads as another folder does.
        for (; i > 0 && stack_[i].fd >= 0; --i) {
            if (IdentityAt(stack_[i].fd, "..", identity) && !identity.sameFolder(stack_[i - 1].identity)) {
                ok = cutAt(i);
                break;
            }
        }
        // Those closed above them, walking up through "..".
        if (ok && i > 0) {
            int fd = ::openat(stack_[i + 1 < stack_.size() ? i + 1 : i].fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
            // fd is the folder at level i now; go on up to level 1.
            for (; ok && i > 0; --i) {
                const int above = fd >= 0 ? ::openat(fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC) : -1;
                if (fd >= 0) ::close(fd);
                fd = above;
                if (fd < 0) break;
                if (IdentityAt(fd, "", identity) && !identity.sameFolder(stack_[i - 1].identity)) ok = cutAt(i);
            }
            if (fd >= 0) ::close(fd);
        }
        // The watched folder itself.
        if (ok) {
            const Root& root = roots_[tree_.nodes[stack_.front().node].watched];
            if (root.parentFd >= 0 && !root.name.empty()) {
                const bool there = IdentityAt(root.parentFd, root.name.c_str(), identity);
                if ((there && !identity.sameFolder(root.identity)) || (!there && errno == ENOENT)) ok = cutAt(0);
            }
        }
        lastCheckCost_ = Clock::now() - now;
        return ok;
    }

    // The folder at level i is no longer where it was: nothing more below it is removed.
    bool cutAt(std::size_t i)
    {
        reportMovedOut(stack_[i].node);
        truncate(i);
        if (i == 0) return false;
        reopenFromTop();
        return false;
    }

    void reportMovedOut(std::uint32_t node)
    {
        WalkTree::Node& info = tree_.nodes[node];
        if (info.movedOut) return;
        info.movedOut = true;
        failures_.push_back({tree_.pathOf(node), RefusedMovedOut});
    }

    void countStep() { ++stepsSinceCheck_; }

    // An entry of folder stays: so do that folder and each above it.
    void keepUpFrom(std::uint32_t node)
    {
        for (std::uint32_t n = node; n != None && !tree_.nodes[n].kept; n = tree_.nodes[n].parent)
            tree_.nodes[n].kept = true;
    }

    // Gives the folder u+wx when the user owns it and lacks one of them, recording its mode.
    bool makeWritable(const Level& level)
    {
        struct stat st {};
        if (level.fd < 0 || ::fstat(level.fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            return false;
        constexpr mode_t wanted = S_IWUSR | S_IXUSR;
        if ((st.st_mode & wanted) == wanted) return false;
        if (::fchmod(level.fd, (st.st_mode & 07777) | wanted) != 0) return false;
        Root& root = roots_[tree_.nodes[level.node].watched];
        root.changedModes.push_back(
            {tree_.relativeOf(level.node), level.identity, static_cast<mode_t>(st.st_mode & 07777)});
        return true;
    }

    WalkTree& tree_;
    const std::vector<ScannedFolder>& watched_;
    std::vector<Root> roots_;
    ClearKeeper* keeper_;
    std::vector<ClearFailure>& failures_;
    ForbiddenFolders forbidden_;
    std::vector<Level> stack_;
    std::vector<std::uint32_t> down_;
    std::size_t openCount_ = 0;  // below the watched folder
    std::size_t stepsSinceCheck_ = 0;
    Clock::time_point lastCheck_{};
    Clock::duration lastCheckCost_{};
};

}  // namespace

std::vector<ClearFailure> ClearFoundEntries(const std::vector<ScannedFolder>& watched, const FoundPaths& foundFolders,
                                            const FoundPaths& foundFiles, ClearKeeper* keeper, ClearProgress* progress)
{
    std::vector<ClearFailure> failures;
    for (const ScannedFolder& folder : watched)
        if (folder.refusal < 0) failures.push_back({folder.path, folder.refusal});
    WalkTree tree(watched);
    std::unordered_map<FoundPaths::Node, std::uint32_t> folderMemo;
    std::unordered_map<FoundPaths::Node, std::uint32_t> fileMemo;
    auto& filesMemo = foundFiles.sharesTreeWith(foundFolders) ? folderMemo : fileMemo;
    Walk walk(tree, watched, keeper, failures);
    // False when the clear is to stop before the next entry.
    auto tryRemove = [&](const FoundPaths& list, std::size_t i, std::uint32_t folder, bool isFolder,
                         std::uint32_t own) {
        if (progress != nullptr && progress->stop.stop_requested()) return false;
        bool left = false;
        const int error = walk.remove(folder, list.nameOf(i).substr(0, list.nameOf(i).size() - (isFolder ? 1 : 0)),
                                      isFolder, own, left);
        if (error != 0) failures.push_back({list[i], error});
        if (progress != nullptr) {
            if (error == 0 && !left) progress->removed.fetch_add(1, std::memory_order_relaxed);
            progress->done.fetch_add(1, std::memory_order_relaxed);
        }
        return true;
    };
    for (std::size_t i = foundFiles.size(); i-- > 0;) {
        const std::uint32_t folder = tree.resolve(foundFiles, filesMemo, foundFiles.folderNodeOf(i));
        if (!tryRemove(foundFiles, i, folder, false, None)) return failures;
    }
    for (std::size_t i = foundFolders.size(); i-- > 0;) {
        if (!foundFolders.isFolderEntry(i)) {
            if (progress != nullptr && progress->stop.stop_requested()) return failures;
            failures.push_back({foundFolders[i], EINVAL});
            continue;
        }
        const std::uint32_t own = tree.resolve(foundFolders, folderMemo, foundFolders.nodeOf(i));
        if (own != Outside && tree.nodes[own].parent == None) {
            if (progress != nullptr) progress->done.fetch_add(1, std::memory_order_relaxed);
            continue;  // a watched folder is never removed
        }
        const std::uint32_t folder = own == Outside ? Outside : tree.nodes[own].parent;
        if (!tryRemove(foundFolders, i, folder, true, own)) return failures;
    }
    return failures;
}

}  // namespace scratchwell
