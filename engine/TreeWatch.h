// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WatchedFolder.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace scratchwell {

// The kernel's notices (inotify) of changes to the folders of a tree, so that a refresh can
// tell an unchanged tree without looking at each folder. Each folder is watched for names
// added, removed or moved in it and for changes of its own or its entries' attributes; a
// mount or unmount anywhere (a change of /proc/self/mountinfo) counts as a change too, since
// a mount below a folder changes nothing in the folder itself.
//
// The tree is quiet only when every folder it was armed with is watched and no notice came
// since; anything else (a notice of any kind, a lost queue, too many folders) reads as "may
// have changed", and the caller then looks at each folder itself. Watches take from the
// user's inotify budget, shared with every other program of the user: at most half of it.
class TreeWatch final {
public:
    // A folder as a scan read it: its path (root, the watched folder, and relative below it,
    // "" for the watched folder itself), its identity and its times at that read.
    struct Folder {
        std::string_view root;
        std::string_view relative;
        FolderIdentity identity;
        std::int64_t modified = 0;
        std::int64_t changed = 0;
    };

    TreeWatch() = default;
    ~TreeWatch();
    TreeWatch(const TreeWatch&) = delete;
    TreeWatch& operator=(const TreeWatch&) = delete;

    // Watches exactly these folders from now on. True when the tree is quiet from here: every
    // folder watched, each new watch on the folder the scan read and the folder still as it
    // was then (its identity and times), and no notice since the last quiet(). Folders still
    // watched from before keep their watches; those no longer given lose them. The folders
    // are folderAt(0) to folderAt(count - 1), each asked for once and in that order, so that
    // a tree's folders need not be copied into one list first.
    bool arm(std::size_t count, const std::function<Folder(std::size_t)>& folderAt);
    // Whether nothing may have changed since arm(). Reads the notices that came meanwhile;
    // after any notice it stays false until the next successful arm().
    bool quiet();
    // Drops every watch.
    void stop();

    std::size_t watchCount() const { return watches_.size(); }
    // How many folders may be watched: half the user's max_user_watches.
    static std::size_t Budget();
    std::size_t budget() const { return budget_; }
    // Tests shrink the budget.
    void setBudget(std::size_t budget) { budget_ = budget; }

private:
    struct Watch {
        FolderIdentity identity;
        int wd;
    };
    bool open();
    // Reads what the queue holds; true when it held anything but the ignores of watches this
    // object removed itself.
    bool readNotices();
    bool mountsChanged();
    void forget(int wd);

    int fd_ = -1;
    int mounts_ = -1;
    bool armed_ = false;
    std::size_t budget_ = Budget();
    std::vector<Watch> watches_;  // sorted by identity
    std::vector<int> removed_;    // watches removed by this object whose ignore notice is due
};

}  // namespace scratchwell
