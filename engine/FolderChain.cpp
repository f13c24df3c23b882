#include "FolderChain.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scratchwell {

namespace {

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

}  // namespace

bool IsPlainName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

bool MakeOwnFolderWritable(int fd)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
    constexpr mode_t wanted = S_IWUSR | S_IXUSR;
    if ((st.st_mode & wanted) == wanted) return false;
    return ::fchmod(fd, (st.st_mode & 07777) | wanted) == 0;
}

FolderChain::FolderChain(int rootFd, bool mendAccess) : root_(rootFd), mendAccess_(mendAccess) {}

FolderChain::~FolderChain()
{
    truncate(0);
}

void FolderChain::truncate(std::size_t count)
{
    while (levels_.size() > count) {
        if (levels_.back().fd >= 0) ::close(levels_.back().fd);
        levels_.pop_back();
    }
    firstOpen_ = std::min(firstOpen_, levels_.size());
    path_.resize(levels_.empty() ? 0 : levels_.back().end);
}

bool FolderChain::push(std::string_view name)
{
    if (!IsPlainName(name)) {
        errno = EINVAL;
        return false;
    }
    const int parent = levels_.empty() ? root_ : levels_.back().fd;
    const std::string entry(name);
    int fd = ::openat(parent, entry.c_str(), FolderFlags);
    if (fd < 0 && errno == EACCES && mendAccess_ && MakeOwnFolderWritable(parent))
        fd = ::openat(parent, entry.c_str(), FolderFlags);
    if (fd < 0) return false;

    path_ += name;
    path_ += '/';
    levels_.push_back({path_.size(), fd});
    if (openCount() > OpenLimit) {
        ::close(levels_[firstOpen_].fd);
        levels_[firstOpen_].fd = -1;
        ++firstOpen_;
    }
    return true;
}

int FolderChain::open(std::string_view relative)
{
    // Keep the leading folders both paths share; ends of levels sit just past a "/", so a level
    // is shared when the paths agree up to its end.
    const auto limit = std::min(path_.size(), relative.size());
    const auto mismatch = static_cast<std::size_t>(
        std::mismatch(path_.begin(), path_.begin() + static_cast<std::ptrdiff_t>(limit), relative.begin()).first -
        path_.begin());
    std::size_t shared = 0;
    while (shared < levels_.size() && levels_[shared].end <= mismatch) ++shared;
    truncate(shared);
    // Open levels are always the deepest ones: if the last shared folder was closed, all were.
    if (!levels_.empty() && levels_.back().fd < 0) truncate(0);

    std::size_t start = path_.size();
    while (start < relative.size()) {
        const auto slash = relative.find('/', start);
        if (slash == std::string_view::npos) {
            errno = EINVAL;
            return -1;
        }
        if (!push(relative.substr(start, slash - start))) return -1;
        start = slash + 1;
    }
    return levels_.empty() ? root_ : levels_.back().fd;
}

}  // namespace scratchwell
