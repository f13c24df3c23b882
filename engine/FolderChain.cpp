// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderChain.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>

namespace scratchwell {

namespace {

constexpr int FolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

}  // namespace

bool OutOfDescriptors(int error)
{
    return error == EMFILE || error == ENFILE;
}

bool IsPlainName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

FolderChain::FolderChain(int rootFd, std::vector<ChangedMode>* changedModes, bool checkMounts)
    : root_(rootFd), changedModes_(changedModes), checkMounts_(checkMounts)
{
    if (!IdentityAt(root_, "", rootIdentity_)) root_ = -1;  // not a usable folder: every open fails
}

bool FolderChain::makeWritable()
{
    return makeWritable(levels_.empty() ? root_ : levels_.back().fd, path_);
}

bool FolderChain::makeWritable(int fd, std::string_view relative)
{
    if (changedModes_ == nullptr) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
    constexpr mode_t wanted = S_IWUSR | S_IXUSR;
    if ((st.st_mode & wanted) == wanted) return false;
    FolderIdentity identity;
    if (!IdentityAt(fd, "", identity)) return false;
    if (::fchmod(fd, (st.st_mode & 07777) | wanted) != 0) return false;
    changedModes_->push_back({std::string(relative), identity, static_cast<mode_t>(st.st_mode & 07777)});
    return true;
}

void RestoreModes(int rootFd, std::vector<FolderChain::ChangedMode>& changedModes)
{
    // Deepest first: putting back a parent's mode may take away the right to reach its children.
    std::stable_sort(changedModes.begin(), changedModes.end(), [](const auto& a, const auto& b) {
        return std::count(a.relative.begin(), a.relative.end(), '/') >
               std::count(b.relative.begin(), b.relative.end(), '/');
    });
    FolderChain chain(rootFd);
    for (const FolderChain::ChangedMode& changed : changedModes) {
        const int fd = chain.open(changed.relative);
        FolderIdentity identity;
        if (fd >= 0 && IdentityAt(fd, "", identity) && identity == changed.identity) ::fchmod(fd, changed.mode);
    }
    changedModes.clear();
}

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
    // Out of descriptors: the chain's own ones above the parent are worth more as a free one.
    if (fd < 0 && OutOfDescriptors(errno) && shed()) fd = ::openat(parent, entry.c_str(), FolderFlags);
    if (fd < 0 && errno == EACCES && makeWritable(parent, path_)) fd = ::openat(parent, entry.c_str(), FolderFlags);
    if (fd < 0) return false;
    FolderIdentity identity;
    if (checkMounts_ && (!IdentityAt(fd, "", identity) || !identity.sameMount(rootIdentity_))) {
        ::close(fd);
        errno = EXDEV;
        return false;
    }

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

bool FolderChain::shed()
{
    if (openCount() <= 1) return false;
    for (; firstOpen_ + 1 < levels_.size(); ++firstOpen_) {
        ::close(levels_[firstOpen_].fd);
        levels_[firstOpen_].fd = -1;
    }
    return true;
}

int FolderChain::open(std::string_view relative)
{
    if (root_ < 0) {
        errno = EBADF;
        return -1;
    }
    // Keep the leading folders both paths share; ends of levels sit just past a "/", so a level
    // is shared when the paths agree up to its end.
    const auto limit = std::min(path_.size(), relative.size());
    // Going down from the folder last opened is the common case, and a compare of memory.
    const auto mismatch =
        relative.starts_with(path_)
            ? path_.size()
            : static_cast<std::size_t>(
                  std::mismatch(path_.begin(), path_.begin() + static_cast<std::ptrdiff_t>(limit), relative.begin())
                      .first -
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
