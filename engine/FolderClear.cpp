#include "FolderClear.h"

#include "FolderChain.h"
#include "FolderScan.h"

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
    explicit Remover(const std::vector<std::string>& watched)
    {
        for (const std::string& folder : watched) {
            if (!IsWatchablePath(folder)) continue;
            watched_.push_back(folder.ends_with('/') ? folder : folder + '/');
        }
    }

    ~Remover() { closeRoot(); }
    Remover(const Remover&) = delete;
    Remover& operator=(const Remover&) = delete;

    // 0 on success, else the errno of the failure.
    int remove(std::string_view path, bool folder)
    {
        if (folder) {
            if (!path.ends_with('/')) return EINVAL;
            if (std::find(watched_.begin(), watched_.end(), path) != watched_.end()) return 0;
            path.remove_suffix(1);
        }
        const std::optional<std::size_t> owner = watchedFolderOf(path);
        if (!owner) return EINVAL;  // not below a watched folder: never touched
        if (int error = useRoot(*owner); error != 0) return error;

        std::string_view relative = path.substr(watched_[*owner].size());
        const auto slash = relative.rfind('/');
        const std::string_view parent = slash == std::string_view::npos ? std::string_view() : relative.substr(0, slash + 1);
        const std::string name(slash == std::string_view::npos ? relative : relative.substr(slash + 1));
        if (!IsPlainName(name)) return EINVAL;

        const int fd = chain_->open(parent);
        if (fd < 0) return errno;
        const int flags = folder ? AT_REMOVEDIR : 0;
        if (::unlinkat(fd, name.c_str(), flags) == 0) return 0;
        int error = errno;
        if ((error == EACCES || error == EPERM) && MakeOwnFolderWritable(fd)) {
            if (::unlinkat(fd, name.c_str(), flags) == 0) return 0;
            error = errno;
        }
        return error;
    }

private:
    std::optional<std::size_t> watchedFolderOf(std::string_view path) const
    {
        auto below = [&](std::size_t i) {
            return path.size() > watched_[i].size() && path.starts_with(watched_[i]);
        };
        if (current_ && below(*current_)) return current_;
        for (std::size_t i = 0; i < watched_.size(); ++i)
            if (below(i)) return i;
        return std::nullopt;
    }

    int useRoot(std::size_t index)
    {
        if (current_ == index) return rootFd_ < 0 ? rootError_ : 0;
        closeRoot();
        current_ = index;
        rootFd_ = ::open(watched_[index].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (rootFd_ < 0) {
            rootError_ = errno;
            return rootError_;
        }
        chain_ = std::make_unique<FolderChain>(rootFd_, true);
        return 0;
    }

    void closeRoot()
    {
        chain_.reset();
        if (rootFd_ >= 0) ::close(rootFd_);
        rootFd_ = -1;
        current_.reset();
    }

    std::vector<std::string> watched_;
    std::optional<std::size_t> current_;
    int rootFd_ = -1;
    int rootError_ = 0;
    std::unique_ptr<FolderChain> chain_;
};

}  // namespace

std::vector<ClearFailure> ClearFoundEntries(const std::vector<std::string>& watched,
                                            const std::vector<std::string>& foundFolders,
                                            const std::vector<std::string>& foundFiles)
{
    std::vector<ClearFailure> failures;
    Remover remover(watched);
    for (auto it = foundFiles.rbegin(); it != foundFiles.rend(); ++it)
        if (const int error = remover.remove(*it, false); error != 0) failures.push_back({*it, error});
    for (auto it = foundFolders.rbegin(); it != foundFolders.rend(); ++it)
        if (const int error = remover.remove(*it, true); error != 0) failures.push_back({*it, error});
    return failures;
}

}  // namespace scratchwell
