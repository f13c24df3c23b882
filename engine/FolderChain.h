// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "WatchedFolder.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace scratchwell {

// The folders on one path below a root folder, each opened relative to the one above it with
// O_NOFOLLOW, so that the path is never resolved as text and a link in place of a folder fails
// instead of leading elsewhere. Consecutive paths share their common leading folders; only the
// deepest few descriptors stay open, so any depth works with a small descriptor limit (a path
// whose folders were closed is walked again from the root). A folder on another mount than
// the root (another file system, or a bind mount) is never entered: it fails with EXDEV.
class FolderChain final {
public:
    // Descriptors kept open at most, besides the root.
    static constexpr std::size_t OpenLimit = 48;

    // A folder whose mode was changed to let a removal in it succeed, and its mode before.
    struct ChangedMode {
        std::string relative;  // as given to open()
        FolderIdentity identity;
        mode_t mode;
    };

    // rootFd stays owned by the caller. With changedModes, a folder on the way that cannot be
    // entered because the user's own permission bits forbid it is given u+wx, and recorded.
    // Without checkMounts another mount is entered: for a scan, which only reads and has
    // checked each folder's mount as it listed it.
    explicit FolderChain(int rootFd, std::vector<ChangedMode>* changedModes = nullptr, bool checkMounts = true);
    ~FolderChain();
    FolderChain(const FolderChain&) = delete;
    FolderChain& operator=(const FolderChain&) = delete;

    // relative: "" for the root, else names each followed by "/" ("a/b/"). Returns a descriptor
    // of that folder, owned by the chain and valid until the next call, or -1 with errno set.
    int open(std::string_view relative);

    // Gives the folder last returned by open() u+wx when the user owns it and lacks one of
    // them, recording its mode. True when the bits were changed, so a failed removal in it is
    // worth one more try. Only with changedModes.
    bool makeWritable();

    // Descriptors the chain holds open now (for tests).
    std::size_t openCount() const { return levels_.size() - firstOpen_; }

private:
    struct Level {
        std::size_t end;  // offset in path_ just past this folder's "/"
        int fd;
    };

    bool push(std::string_view name);
    void truncate(std::size_t count);
    bool makeWritable(int fd, std::string_view relative);

    int root_;
    FolderIdentity rootIdentity_;
    std::vector<ChangedMode>* changedModes_;
    bool checkMounts_;
    std::string path_;
    std::vector<Level> levels_;
    std::size_t firstOpen_ = 0;  // levels_[firstOpen_..] are open; those above were closed
};

// True when name can be a single entry of a folder (not empty, no "/", not "." or "..").
bool IsPlainName(std::string_view name);

// Puts back the modes the chains recorded, the deepest folders first, on every folder below
// rootFd that is still the one whose mode was changed.
void RestoreModes(int rootFd, std::vector<FolderChain::ChangedMode>& changedModes);

}  // namespace scratchwell
