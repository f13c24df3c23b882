// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderClear.h"

#include "ClearSplit.h"
#include "FolderChain.h"
#include "WorkThreads.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <limits>
#include <memory>
#include <mutex>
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
        std::uint32_t watched = 0;  // index of its watched folder
        std::string_view name;      // without "/"; a watched folder's is empty
    };

    explicit WalkTree(const std::vector<ScannedFolder>& watched) : watched_(watched)
    {
        for (std::uint32_t i = 0; i < watched.size(); ++i) nodes.push_back({None, 0, i, {}});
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
            nodes.push_back({parent, above.depth + 1, above.watched, name});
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

// What the threads of one clear learn of a folder, beside the tree they share read-only.
struct NodeState {
    // Written once, by the walk that enters it first; read by the others once it is Entered.
    static constexpr std::uint8_t NotEntered = 0, Entering = 1, Entered = 2;
    std::atomic<std::uint8_t> entry{NotEntered};
    FolderIdentity identity;            // as the clear first entered it
    std::int64_t changedNs = -1;        // its last change before the clear entered it
    std::atomic<bool> kept{false};      // holds something that stays
    std::atomic<bool> movedOut{false};  // moved out of its place: nothing below it is touched
    bool modeChanged = false;           // under the modes lock: given u+wx by this clear
};

// A watched folder, opened once by the thread that first needs it.
struct Root {
    std::once_flag opened;
    int fd = -1;
    int error = 0;
    int parentFd = -1;  // the folder that holds it, to see that it is still there
    std::string name;   // its name in that folder
    FolderIdentity identity;
    std::vector<FolderChain::ChangedMode> changedModes;  // under the modes lock
};

// What the walks of one clear share. The folders whose modes were changed get them back when
// it goes, after every walk.
struct ClearShared {
    ClearShared(const WalkTree& walkTree, const std::vector<ScannedFolder>& watchedFolders, ClearKeeper* clearKeeper)
        : tree(walkTree),
          watched(watchedFolders),
          states(std::make_unique<NodeState[]>(walkTree.nodes.size())),
          roots(std::make_unique<Root[]>(watchedFolders.size())),
          keeper(clearKeeper),
          forbidden(ReadForbiddenFolders())
    {
    }
    ~ClearShared()
    {
        for (std::size_t i = 0; i < watched.size(); ++i) {
            Root& root = roots[i];
            if (root.fd >= 0) {
                RestoreModes(root.fd, root.changedModes);
                ::close(root.fd);
            }
            if (root.parentFd >= 0) ::close(root.parentFd);
        }
    }
    ClearShared(const ClearShared&) = delete;
    ClearShared& operator=(const ClearShared&) = delete;

    // Opens the watched folder as the scan opened it, and checks that it is the folder the scan
    // listed: 0, or why not.
    int openRoot(std::uint32_t index)
    {
        Root& root = roots[index];
        std::call_once(root.opened, [&] {
            OpenedFolder opened = OpenWatchedFolder(watched[index].path);
            if (opened.fd >= 0 && !(opened.identity == watched[index].identity)) {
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
        });
        return root.fd >= 0 ? 0 : root.error;
    }

    const WalkTree& tree;
    const std::vector<ScannedFolder>& watched;
    std::unique_ptr<NodeState[]> states;
    std::unique_ptr<Root[]> roots;
    ClearKeeper* keeper;
    const ForbiddenFolders forbidden;
    std::mutex modesLock;
};

// A failure, and where the sequential clear would have met it: the report is sorted by this.
struct PlacedFailure {
    std::uint64_t place;
    ClearFailure failure;
};

// Why a step of the walk did not get to its folder.
enum class Reach { There, Failed, Skipped };

// Removes entries below the watched folders with a stack of open folders, as rm does: it goes
// down into a folder by name relative to the one above it, and back up through the descriptor
// it came from, so that no path is resolved again from the top and the cost stays that of the
// tree whatever its depth. Only the deepest OpenLimit folders stay open; one closed above them
// is opened again through ".." and must be the very folder it was. One walk a thread: several
// may work below the same folders at once, each with its own stack.
class Walk final {
public:
    Walk(ClearShared& shared, std::vector<PlacedFailure>& failures)
        : shared_(shared), tree_(shared.tree), failures_(failures)
    {
        if (shared.keeper != nullptr) look_.emplace(*shared.keeper);
    }
    ~Walk() { truncate(0); }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    // The place of the entry tried next, for a folder found moved out on the way to it.
    void placeAt(std::uint64_t place) { place_ = place; }

    // Removes name from the walk node folder: 0 on success, else the errno or RefusalCause.
    // left: it stays in place, and that is no failure (a watched folder, what the keeper keeps,
    // what lies below a folder moved out). own: a folder's own walk node.
    int remove(std::uint32_t folder, std::string_view name, bool isFolder, std::uint32_t own, bool& left)
    {
        left = false;
        if (folder == Outside || !IsPlainName(name)) return EINVAL;
        if (isFolder && (state(own).kept.load() || state(own).movedOut.load())) {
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
        if (look_ && shared_.keeper->active()) {
            const std::uint32_t judged = isFolder ? own : folder;
            const bool entered = isFolder && state(judged).entry.load(std::memory_order_acquire) == NodeState::Entered;
            const std::int64_t changed = entered ? state(judged).changedNs : -1;
            const KeepReason reason =
                level.locked ? KeepReason::Locked : look_->reason(level.fd, entry.c_str(), isFolder, changed);
            if (reason != KeepReason::None) {
                shared_.keeper->count(reason);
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

    NodeState& state(std::uint32_t node) const { return shared_.states[node]; }

    Reach moveTo(std::uint32_t target, int& error)
    {
        const std::uint32_t watched = tree_.nodes[target].watched;
        if (stack_.empty() || tree_.nodes[stack_.front().node].watched != watched) {
            truncate(0);
            if (state(watched).movedOut.load()) return Reach::Skipped;
            if ((error = shared_.openRoot(watched)) != 0) return Reach::Failed;
            const Root& root = shared_.roots[watched];
            const bool locked = look_ && look_->isLockedFolder(root.identity);
            stack_.push_back({watched, root.fd, root.identity, locked});
            if (look_) look_->beginFolder(root.fd);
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
            if (state(*it).movedOut.load()) return Reach::Skipped;
            if ((error = push(*it)) != 0) return Reach::Failed;
            if (!checkWay(true)) return Reach::Skipped;
        }
        if (moved && look_) look_->beginFolder(stack_.back().fd);
        if (stepsSinceCheck_ >= CheckEvery || Clock::now() - lastCheck_ >= CheckInterval) {
            if (!checkWay(false)) return Reach::Skipped;
        }
        return Reach::There;
    }

    int push(std::uint32_t node)
    {
        const WalkTree::Node& info = tree_.nodes[node];
        NodeState& known = state(node);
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
        else if (shared_.forbidden.holds(identity))
            refusal = RefusedReplaced;
        else if (known.entry.load(std::memory_order_acquire) == NodeState::Entered &&
                 !identity.sameFolder(known.identity))
            refusal = RefusedReplaced;
        if (refusal != 0) {
            ::close(fd);
            return refusal;
        }
        std::uint8_t expected = NodeState::NotEntered;
        if (known.entry.compare_exchange_strong(expected, NodeState::Entering, std::memory_order_acq_rel)) {
            known.identity = identity;
            if (shared_.keeper != nullptr && shared_.keeper->judgesAges()) known.changedNs = ChangedNs(fd);
            known.entry.store(NodeState::Entered, std::memory_order_release);
        }
        const bool locked = stack_.back().locked || (look_ && look_->isLockedFolder(identity));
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
            const Root& root = shared_.roots[tree_.nodes[stack_.front().node].watched];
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

    // Once, whichever walk finds it first.
    void reportMovedOut(std::uint32_t node)
    {
        if (state(node).movedOut.exchange(true)) return;
        failures_.push_back({place_, {tree_.pathOf(node), RefusedMovedOut}});
    }

    void countStep() { ++stepsSinceCheck_; }

    // An entry of folder stays: so do that folder and each above it.
    void keepUpFrom(std::uint32_t node)
    {
        for (std::uint32_t n = node; n != None && !state(n).kept.exchange(true); n = tree_.nodes[n].parent) {
        }
    }

    // Gives the folder u+wx when the user owns it and lacks one of them, recording its mode. True
    // as well when this clear changed it already (another walk, maybe, while this one's removal
    // was refused): a try more is worth it.
    bool makeWritable(const Level& level)
    {
        const std::lock_guard lock(shared_.modesLock);
        NodeState& known = state(level.node);
        if (known.modeChanged) return true;
        struct stat st {};
        if (level.fd < 0 || ::fstat(level.fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
            return false;
        constexpr mode_t wanted = S_IWUSR | S_IXUSR;
        if ((st.st_mode & wanted) == wanted) return false;
        if (::fchmod(level.fd, (st.st_mode & 07777) | wanted) != 0) return false;
        known.modeChanged = true;
        Root& root = shared_.roots[tree_.nodes[level.node].watched];
        root.changedModes.push_back(
            {tree_.relativeOf(level.node), level.identity, static_cast<mode_t>(st.st_mode & 07777)});
        return true;
    }

    ClearShared& shared_;
    const WalkTree& tree_;
    std::vector<PlacedFailure>& failures_;
    std::optional<ClearKeeper::Look> look_;
    std::uint64_t place_ = 0;
    std::vector<Level> stack_;
    std::vector<std::uint32_t> down_;
    std::size_t openCount_ = 0;  // below the watched folder
    std::size_t stepsSinceCheck_ = 0;
    Clock::time_point lastCheck_{};
    Clock::duration lastCheckCost_{};
};

// The found entries in the order the clear takes them (the files from the last to the first,
// then the folders so), each resolved to its walk nodes beforehand: the walks share the tree
// read-only.
class ClearOrder final {
public:
    static constexpr std::uint32_t NotAFolder = None - 2;  // in the folders' list, yet no folder

    ClearOrder(WalkTree& tree, const FoundPaths& folders, const FoundPaths& files, ClearProgress* progress)
        : folders_(folders), files_(files), progress_(progress), fileFolder_(files.size()), folderNode_(folders.size())
    {
        std::unordered_map<FoundPaths::Node, std::uint32_t> folderMemo;
        std::unordered_map<FoundPaths::Node, std::uint32_t> fileMemo;
        auto& filesMemo = files.sharesTreeWith(folders) ? folderMemo : fileMemo;
        for (std::size_t i = files.size(); i-- > 0;)
            fileFolder_[i] = tree.resolve(files, filesMemo, files.folderNodeOf(i));
        for (std::size_t i = folders.size(); i-- > 0;)
            folderNode_[i] =
                folders.isFolderEntry(i) ? tree.resolve(folders, folderMemo, folders.nodeOf(i)) : NotAFolder;
    }

    std::size_t size() const { return files_.size() + folders_.size(); }
    bool isFile(std::size_t place) const { return place < files_.size(); }
    std::size_t fileAt(std::size_t place) const { return files_.size() - 1 - place; }
    std::size_t folderAt(std::size_t place) const { return size() - 1 - place; }
    // The walk node of a file's folder, or of a folder itself (Outside, NotAFolder).
    std::uint32_t nodeAt(std::size_t place) const
    {
        return isFile(place) ? fileFolder_[fileAt(place)] : folderNode_[folderAt(place)];
    }

    // Tries the entry at that place with walk, adding its failure to failures. False when the
    // clear is to stop before it.
    bool tryAt(Walk& walk, const WalkTree& tree, std::size_t place, std::vector<PlacedFailure>& failures) const
    {
        if (progress_ != nullptr && progress_->stop.stop_requested()) return false;
        // A folder found moved out on the way comes before the entry's own failure.
        const std::uint64_t before = std::uint64_t{place} * 2;
        walk.placeAt(before);
        const FoundPaths& list = isFile(place) ? files_ : folders_;
        const std::size_t index = isFile(place) ? fileAt(place) : folderAt(place);
        const std::uint32_t node = nodeAt(place);
        if (node == NotAFolder) {
            failures.push_back({before + 1, {list[index], EINVAL}});
            return true;
        }
        std::uint32_t folder = node;
        std::uint32_t own = None;
        if (!isFile(place)) {
            if (node != Outside && tree.nodes[node].parent == None) {
                count(false);
                return true;  // a watched folder is never removed
            }
            own = node;
            folder = node == Outside ? Outside : tree.nodes[node].parent;
        }
        std::string_view name = list.nameOf(index);
        if (!isFile(place)) name.remove_suffix(1);
        bool left = false;
        const int error = walk.remove(folder, name, !isFile(place), own, left);
        if (error != 0) failures.push_back({before + 1, {list[index], error}});
        count(error == 0 && !left);
        return true;
    }

private:
    void count(bool removed) const
    {
        if (progress_ == nullptr) return;
        if (removed) progress_->removed.fetch_add(1, std::memory_order_relaxed);
        progress_->done.fetch_add(1, std::memory_order_relaxed);
    }

    const FoundPaths& folders_;
    const FoundPaths& files_;
    ClearProgress* progress_;
    std::vector<std::uint32_t> fileFolder_;
    std::vector<std::uint32_t> folderNode_;
};

// Below this many entries the clear takes a few milliseconds on one thread, and the others'
// start and the split save little (scratchwell-bench-clear: 8 threads take 0.5 of one thread's
// time from 1,000 entries on, on disk and on tmpfs alike, 0.85 at 500).
constexpr std::size_t ParallelFrom = 1000;
constexpr std::size_t MostThreads = 8;

// The threads for a clear: as asked, or (0) one a core this process may run on, at most
// MostThreads, and one for a small tree; never more than the descriptor limit has room for.
std::size_t ThreadsFor(std::size_t asked, std::size_t entries)
{
    std::size_t threads = asked;
    if (threads == 0) {
        cpu_set_t cores;
        CPU_ZERO(&cores);
        const int usable = ::sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 1;
        threads = entries < ParallelFrom ? 1 : std::min<std::size_t>(static_cast<std::size_t>(usable), MostThreads);
    }
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        // Half the descriptors for the walks, each holding OpenLimit and a few besides.
        const std::size_t room = static_cast<std::size_t>(limit.rlim_cur) / 2 / (OpenLimit + 8);
        threads = std::min(threads, std::max<std::size_t>(room, 1));
    }
    return std::max<std::size_t>(threads, 1);
}

// The places each task removes, each task's in the clear's order, and the tasks largest first.
struct TaskPlaces {
    std::vector<std::uint32_t> places;
    std::vector<std::size_t> begin;  // task t's places are [begin[t], begin[t + 1])
    std::vector<std::uint32_t> order;
};

std::uint32_t TaskAt(const ClearSplit& split, const ClearOrder& order, std::size_t place)
{
    const std::uint32_t node = order.nodeAt(place);
    if (node == Outside || node == ClearOrder::NotAFolder) return ClearSplit::OnCaller;
    return order.isFile(place) ? split.filesTask[node] : split.folderTask[node];
}

TaskPlaces PlaceTasks(const ClearSplit& split, const ClearOrder& order)
{
    TaskPlaces tasks;
    tasks.begin.assign(split.tasks + 1, 0);
    for (std::size_t place = 0; place < order.size(); ++place)
        if (const std::uint32_t task = TaskAt(split, order, place); task != ClearSplit::OnCaller)
            ++tasks.begin[task + 1];
    for (std::size_t t = 0; t < split.tasks; ++t) tasks.begin[t + 1] += tasks.begin[t];
    tasks.places.resize(tasks.begin.back());
    std::vector<std::size_t> next(tasks.begin.begin(), tasks.begin.end() - 1);
    for (std::size_t place = 0; place < order.size(); ++place)
        if (const std::uint32_t task = TaskAt(split, order, place); task != ClearSplit::OnCaller)
            tasks.places[next[task]++] = static_cast<std::uint32_t>(place);
    for (std::uint32_t t = 0; t < split.tasks; ++t)
        if (tasks.begin[t + 1] > tasks.begin[t]) tasks.order.push_back(t);
    const auto size = [&](std::uint32_t t) { return tasks.begin[t + 1] - tasks.begin[t]; };
    std::stable_sort(tasks.order.begin(), tasks.order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return size(a) > size(b); });
    return tasks;
}

ClearSplit SplitTree(const WalkTree& tree, const ClearOrder& order, std::size_t threads)
{
    const std::size_t count = tree.nodes.size();
    std::vector<std::uint32_t> parents(count), files(count, 0), folders(count, 0);
    for (std::size_t n = 0; n < count; ++n)
        parents[n] = tree.nodes[n].parent == None ? ClearSplit::NoParent : tree.nodes[n].parent;
    for (std::size_t place = 0; place < order.size(); ++place) {
        const std::uint32_t node = order.nodeAt(place);
        if (node == Outside || node == ClearOrder::NotAFolder) continue;
        ++(order.isFile(place) ? files : folders)[node];
    }
    return SplitForThreads(parents, files, folders, threads);
}

}  // namespace

std::vector<ClearFailure> ClearFoundEntries(const std::vector<ScannedFolder>& watched, const FoundPaths& foundFolders,
                                            const FoundPaths& foundFiles, ClearKeeper* keeper, ClearProgress* progress,
                                            std::size_t threads)
{
    std::vector<ClearFailure> failures;
    for (const ScannedFolder& folder : watched)
        if (folder.refusal < 0) failures.push_back({folder.path, folder.refusal});
    WalkTree tree(watched);
    const ClearOrder order(tree, foundFolders, foundFiles, progress);
    if (order.size() >= std::numeric_limits<std::uint32_t>::max() / 2) threads = 1;
    threads = ThreadsFor(threads, order.size());

    std::vector<std::vector<PlacedFailure>> placed(threads + 1);
    {
        ClearShared shared(tree, watched, keeper);
        ClearSplit split;
        bool stopped = false;
        if (threads > 1) {
            split = SplitTree(tree, order, threads);
            const TaskPlaces tasks = PlaceTasks(split, order);
            std::atomic<std::size_t> nextTask{0};
            RunPieces(
                threads, threads,
                [&](std::size_t piece) {
                    Walk walk(shared, placed[piece]);
                    for (std::size_t t = nextTask++; t < tasks.order.size(); t = nextTask++) {
                        const std::uint32_t task = tasks.order[t];
                        for (std::size_t p = tasks.begin[task]; p < tasks.begin[task + 1]; ++p)
                            if (!order.tryAt(walk, tree, tasks.places[p], placed[piece])) return;
                    }
                },
                progress != nullptr ? progress->stop : std::stop_token());
            stopped = progress != nullptr && progress->stop.stop_requested();
        }
        // What lies above the tasks' subtrees, once they are done; everything with one thread.
        Walk walk(shared, placed[threads]);
        for (std::size_t place = 0; !stopped && place < order.size(); ++place) {
            if (threads > 1 && TaskAt(split, order, place) != ClearSplit::OnCaller) continue;
            if (!order.tryAt(walk, tree, place, placed[threads])) break;
        }
    }
    std::vector<PlacedFailure> all;
    for (auto& some : placed) std::move(some.begin(), some.end(), std::back_inserter(all));
    std::stable_sort(all.begin(), all.end(),
                     [](const PlacedFailure& a, const PlacedFailure& b) { return a.place < b.place; });
    failures.reserve(failures.size() + all.size());
    for (PlacedFailure& f : all) failures.push_back(std::move(f.failure));
    return failures;
}

}  // namespace scratchwell
