// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <sys/types.h>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace scratchwell {

// Why a folder is refused, besides the errno values (which are all positive).
enum RefusalCause : int {
    RefusedLinkOwner = -1,  // reached through a link that neither the user nor root owns
    RefusedRootFolder = -2,
    RefusedHomeFolder = -3,    // the home folder, or a folder that holds it
    RefusedSystemFolder = -4,  // one of the top-level system folders
    RefusedReplaced = -5,      // no longer the folder the scan listed
    RefusedOtherMount = -6,    // on another mount than its watched folder
    RefusedMovedOut = -7,      // moved out of its place below the watched folder while being cleared
};

// Which folder an open descriptor is: the same device and inode is the same folder; the
// mount identity (0 when the kernel gives none) tells a bind mount from the folder it shows.
struct FolderIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    std::uint64_t mount = 0;
    bool operator==(const FolderIdentity&) const = default;
    // The same folder, also when seen through another mount (a bind mount shows it twice).
    bool sameFolder(const FolderIdentity& other) const { return device == other.device && inode == other.inode; }
    bool sameMount(const FolderIdentity& other) const { return device == other.device && mount == other.mount; }
};

// The identity of the entry name in dirFd (name "" for dirFd itself), never following a link.
// False with errno set.
bool IdentityAt(int dirFd, const char* name, FolderIdentity& identity, bool* isFolder = nullptr);

// The folders that are never watched nor entered, by identity: the user's home folder and every
// folder above it, the root and the top-level system folders.
struct ForbiddenFolders {
    std::vector<FolderIdentity> home;    // the home folder, then the folders above it
    std::vector<FolderIdentity> system;  // the system folders and the root
    // The same folder as one of them, through whichever mount.
    bool holds(const FolderIdentity& identity) const;
};
ForbiddenFolders ReadForbiddenFolders();

// A watched folder opened for a scan or a clear.
struct OpenedFolder {
    int fd = -1;      // owned by the caller; -1 when refused
    int refusal = 0;  // 0, an errno, or a RefusalCause
    FolderIdentity identity;
    std::string resolved;  // the folder's path without links, "." or ".." ("/" for the root)
};

// Opens the folder at the absolute path one name at a time, the kernel never following a link
// on its own: a link on the way is followed only when the running user or root owns it (the
// rule of protected_symlinks, so another user's link in a shared folder leads nowhere). The
// folder reached is refused when it is the root, the user's home folder or one that holds it,
// or a top-level system folder.
OpenedFolder OpenWatchedFolder(std::string_view path);

}  // namespace scratchwell
