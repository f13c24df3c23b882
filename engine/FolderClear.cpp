// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderClear.h"

#include "FolderChain.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <string_view>
#include <unistd.h>

namespace scratchwell {

namespace {

// Removes entries below the watched folders, keeping the descriptors of the last folder used,
// so that the many entries of one folder cost one unlinkat each.
class Remover final {
public:
    Remover(const std::vector<ScannedFolder>& watched, ClearKeeper* keeper)
        : watched_(watched), roots_(watched.size()), keeper_(keeper)
    {
    }

    ~Remover() { closeRoots(); }
    Remover(const Remover&) = delete;
    Remover& operator=(const Remover&) = delete;

    // 0 on success, else the errno or RefusalCause of the failure. A success that left the
    // entry in place (a watched folder, or what the keeper keeps) sets left.
    int remove(std::string_view path, bool folder, bool& left)
    {
        left = false;
        const std::string_view fullPath = path;
        if (folder) {
            if (!path.ends_with('/')) return EINVAL;
            for (const ScannedFolder& watched : watched_)
                if (watched.path == path) {
                    left = true;
                    return 0;
                }
            path.remove_suffix(1);
        }
        const std::optional<std::size_t> owner = watchedFolderOf(path);
        if (!owner) return EINVAL;  // not below a folder the scan listed: never touched
        if (const int error = useRoot(*owner); error != 0) return error;

        const std::string_view relative = path.substr(watched_[*owner].path.size());
        const auto slash = relative.rfind('/');
        const std::string_view parent = slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash + 1);
        const std::string name(slash == std::string_view::npos ? relative : relative.substr(slash + 1));
        if (!IsPlainName(name)) return EINVAL;

        const int fd = chain_->open(parent);
        if (fd < 0) return errno == EXDEV ? RefusedOtherMount : errno;
        // What stays at this moment is left, silently, and so are the folders above it.
        if (keeper_ != nullptr && keeper_->active() &&
            keeper_->keeps(fd, static_cast<std::size_t>(std::count(parent.begin(), parent.end(), '/')), fullPath,
                           name.c_str())) {
            left = true;
            return 0;
        }
        const int flags = folder ? AT_REMOVEDIR : 0;
        if (::unlinkat(fd, name.c_str(), flags) == 0) return 0;
        int error = errno;
        if ((error == EACCES || error == EPERM) && chain_->makeWritable()) {
            if (::unlinkat(fd, name.c_str(), flags) == 0) return 0;
            error = errno;
        }
        return error;
    }

private:
    // The scanned watched folder whose path is the longest beginning of path: a watched folder
    // spelled inside another's path holds its own entries.
    std::optional<std::size_t> watchedFolderOf(std::string_view path) const
    {
        std::optional<std::size_t> owner;
        for (std::size_t i = 0; i < watched_.size(); ++i) {
            const ScannedFolder& w = watched_[i];
            if (w.refusal != 0 || w.repeated || path.size() <= w.path.size() || !path.starts_with(w.path)) continue;
            if (!owner || w.path.size() > watched_[*owner].path.size()) owner = i;
        }
        return owner;
    }

    // Each watched folder is opened once and checked against the scan; the descriptors stay
    // open to the end, when the modes changed below them are put back.
    int useRoot(std::size_t index)
    {
        if (current_ == index) return roots_[index].fd < 0 ? roots_[index].error : 0;
        chain_.reset();
        current_ = index;
        Root& root = roots_[index];
        if (!root.tried) {
            root.tried = true;
            OpenedFolder opened = OpenWatchedFolder(watched_[index].path);
            if (opened.fd >= 0 && !(opened.identity == watched_[index].identity)) {
                ::close(opened.fd);
                opened.fd = -1;
                opened.refusal = RefusedReplaced;
            }
            root.fd = opened.fd;
            root.error = opened.refusal;
        }
        if (root.fd < 0) return root.error;
        chain_ = std::make_unique<FolderChain>(root.fd, &root.changedModes);
        return 0;
    }

    void closeRoots()
    {
        chain_.reset();
        for (Root& root : roots_) {
            if (root.fd < 0) continue;
            RestoreModes(root.fd, root.changedModes);
            ::close(root.fd);
            root.fd = -1;
        }
    }

    struct Root {
        bool tried = false;
        int fd = -1;
        int error = 0;
        std::vector<FolderChain::ChangedMode> changedModes;
    };

    const std::vector<ScannedFolder>& watched_;
    std::vector<Root> roots_;
    std::optional<std::size_t> current_;
    std::unique_ptr<FolderChain> chain_;
    ClearKeeper* keeper_;
};

}  // namespace

std::vector<ClearFailure> ClearFoundEntries(const std::vector<ScannedFolder>& watched,
                                            const FoundPaths& foundFolders, const FoundPaths& foundFiles,
                                            ClearKeeper* keeper,
                                            ClearProgress* progress)
{
    std::vector<ClearFailure> failures;
    for (const ScannedFolder& folder : watched)
        if (folder.refusal < 0) failures.push_back({folder.path, folder.refusal});
    Remover remover(watched, keeper);
    // False when the clear is to stop before the next entry.
    auto tryRemove = [&](const std::string& path, bool folder) {
        if (progress != nullptr && progress->cancel.load(std::memory_order_relaxed)) return false;
        bool left = false;
        const int error = remover.remove(path, folder, left);
        if (error != 0) failures.push_back({path, error});
        if (progress != nullptr) {
            if (error == 0 && !left) progress->removed.fetch_add(1, std::memory_order_relaxed);
            progress->done.fetch_add(1, std::memory_order_relaxed);
        }
        return true;
    };
    for (auto it = foundFiles.rbegin(); it != foundFiles.rend(); ++it)
        if (!tryRemove(*it, false)) return failures;
    for (auto it = foundFolders.rbegin(); it != foundFolders.rend(); ++it)
        if (!tryRemove(*it, true)) return failures;
    return failures;
}

}  // namespace scratchwell
