// SPDX-License-Identifier: GPL-3.0-or-later
#include "TreeWatch.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <fstream>
#include <tuple>

namespace scratchwell {

namespace {

// Everything that changes a folder's names, its times or its entries' attributes (a folder
// closed to the user is one of them), and the folder itself going away or moving.
constexpr std::uint32_t Changes =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr std::size_t UnknownBudget = 4096;

bool Before(const FolderIdentity& a, const FolderIdentity& b)
{
    return std::tie(a.device, a.inode, a.mount) < std::tie(b.device, b.inode, b.mount);
}

std::int64_t Nanoseconds(const statx_timestamp& time)
{
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// The folder at path now (never following a link below the watched folder).
bool ReadFolder(const std::string& path, bool watched, TreeWatch::Folder& now)
{
    struct statx st {};
    constexpr unsigned wanted = STATX_INO | STATX_MTIME | STATX_CTIME;
    const int flags = AT_NO_AUTOMOUNT | (watched ? 0 : AT_SYMLINK_NOFOLLOW);
    if (::statx(AT_FDCWD, path.c_str(), flags, wanted | STATX_MNT_ID, &st) != 0 || (st.stx_mask & wanted) != wanted)
        return false;
    now.identity = {makedev(st.stx_dev_major, st.stx_dev_minor), st.stx_ino,
                    (st.stx_mask & STATX_MNT_ID) != 0 ? st.stx_mnt_id : 0};
    now.modified = Nanoseconds(st.stx_mtime);
    now.changed = Nanoseconds(st.stx_ctime);
    return true;
}

}  // namespace

TreeWatch::~TreeWatch()
{
    stop();
}

std::size_t TreeWatch::Budget()
{
    std::ifstream limit("/proc/sys/fs/inotify/max_user_watches");
    std::size_t watches = 0;
    return limit >> watches ? watches / 2 : UnknownBudget;
}

bool TreeWatch::open()
{
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return false;
    // Pollable: a mount or unmount in this mount namespace reads as a priority event.
    mounts_ = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    if (mounts_ < 0) {
        stop();
        return false;
    }
    return true;
}

void TreeWatch::stop()
{
    armed_ = false;
    if (fd_ >= 0) ::close(fd_);
    if (mounts_ >= 0) ::close(mounts_);
    fd_ = -1;
    mounts_ = -1;
    watches_.clear();
    removed_.clear();
}

bool TreeWatch::mountsChanged()
{
    pollfd poll{mounts_, POLLPRI, 0};
    return ::poll(&poll, 1, 0) != 0;  // an error counts as a change as well
}

void TreeWatch::forget(int wd)
{
    std::erase_if(watches_, [wd](const Watch& watch) { return watch.wd == wd; });
}

bool TreeWatch::readNotices()
{
    if (fd_ < 0) return true;
    alignas(inotify_event) char buffer[16384];
    bool noticed = false;
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if ((event->mask & IN_Q_OVERFLOW) != 0) {
                // Lost notices may have been the end of watches: nothing is known any more.
                stop();
                return true;
            }
            if ((event->mask & IN_IGNORED) != 0) {
                const auto own = std::find(removed_.begin(), removed_.end(), event->wd);
                if (own != removed_.end()) {
                    removed_.erase(own);
                    continue;
                }
                forget(event->wd);  // its folder is gone, or its file system unmounted
            }
            noticed = true;
        }
    }
    return noticed;
}

bool TreeWatch::arm(std::size_t count, const std::function<Folder(std::size_t)>& folderAt)
{
    armed_ = false;
    if (count > budget_) {
        stop();
        return false;
    }
    if (fd_ < 0 && !open()) return false;
    // Notices since the last look, and mounts since, may be of changes after the scan's reads.
    bool quiet = !readNotices();
    quiet = !mountsChanged() && quiet;
    if (fd_ < 0 && !open()) return false;  // the queue was lost

    std::vector<Watch> next;
    next.reserve(count);
    std::string path;
    for (std::size_t i = 0; i < count; ++i) {
        const Folder folder = folderAt(i);
        const auto known =
            std::lower_bound(watches_.begin(), watches_.end(), folder.identity,
                             [](const Watch& w, const FolderIdentity& id) { return Before(w.identity, id); });
        if (known != watches_.end() && known->identity == folder.identity) {
            // Watched since before the scan read it: a change since would be in the queue.
            next.push_back(*known);
            continue;
        }
        path.assign(folder.root).append(folder.relative);
        const std::uint32_t flags = Changes | IN_ONLYDIR | (folder.relative.empty() ? 0u : IN_DONT_FOLLOW);
        const int wd = ::inotify_add_watch(fd_, path.c_str(), flags);
        if (wd < 0) {
            if (errno == ENOSPC || errno == ENOMEM) {
                // The user's budget is spent elsewhere: aim lower from now on.
                budget_ = (watches_.size() + next.size()) / 2;
                stop();
                return false;
            }
            quiet = false;  // gone or closed meanwhile: the next scan sees why
            continue;
        }
        // The watch is on the folder the scan read only when the path still names it, and
        // nothing changed in between only when its times are as they were then.
        TreeWatch::Folder now;
        const bool same = ReadFolder(path, folder.relative.empty(), now) && now.identity == folder.identity;
        if (!same || now.modified != folder.modified || now.changed != folder.changed) quiet = false;
        if (!same) {
            ::inotify_rm_watch(fd_, wd);
            removed_.push_back(wd);
            continue;
        }
        next.push_back({folder.identity, wd});
    }
    std::sort(next.begin(), next.end(), [](const Watch& a, const Watch& b) { return Before(a.identity, b.identity); });
    // Watches of folders no longer in the tree.
    for (const Watch& old : watches_) {
        const auto kept =
            std::lower_bound(next.begin(), next.end(), old.identity,
                             [](const Watch& w, const FolderIdentity& id) { return Before(w.identity, id); });
        if (kept != next.end() && kept->wd == old.wd) continue;
        ::inotify_rm_watch(fd_, old.wd);
        removed_.push_back(old.wd);
    }
    watches_ = std::move(next);
    quiet = !readNotices() && quiet;
    quiet = !mountsChanged() && quiet;
    armed_ = quiet && fd_ >= 0;
    return armed_;
}

bool TreeWatch::quiet()
{
    if (!armed_) return false;
    if (readNotices() || mountsChanged()) armed_ = false;
    return armed_;
}

}  // namespace scratchwell
