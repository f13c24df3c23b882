// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FolderScan.h"
#include "KeepRule.h"

#include <atomic>
#include <cstddef>
#include <stop_token>
#include <string>
#include <vector>

namespace scratchwell {

struct ClearFailure {
    std::string path;
    int error;             // errno of the last step that failed, or a RefusalCause
    bool listing = false;  // error is what kept the scan from listing the folder
};

// Shared with a clear running on another thread: how far it got, and a request to stop.
struct ClearProgress {
    std::atomic<std::size_t> done{0};     // entries tried, removed or not
    std::atomic<std::size_t> removed{0};  // entries removed (not those left in use)
    std::stop_token stop;                 // a stop request ends the clear before the next entry
};

// Removes foundFiles from the last to the first, then foundFolders (each ending with "/") from
// the last to the first, and returns every failure in the order it happened.
//
// Nothing outside the watched folders is ever removed, even when the tree changed since the
// scan: each watched folder is opened again as the scan opened it and must be the very folder
// the scan listed (else each of its entries fails with RefusedReplaced). The walk holds a stack
// of open folders below it, going down by name with O_NOFOLLOW (never into another mount, nor
// into the home folder or a system folder) and back up through the descriptors it came from,
// so that nothing is resolved as text and the cost is that of the tree whatever its depth; the
// folders are taken from the lists' tree, a path is built only for a failure. Before it enters
// a folder, and every few hundred entries or 10 ms, it checks that each folder on the stack is
// still in the one above it and the watched folder still where it was: a folder moved out
// meanwhile is one failure (RefusedMovedOut), and nothing more below it is removed. The watched
// folders themselves are never removed. A read-only folder the user owns is given u+wx when a
// removal in it is refused, the removal is tried once more, and every such folder that remains
// gets its mode back at the end.
//
// A watched folder the scan refused for a RefusalCause is a failure of its own, first.
//
// With a keeper, what stays at the moment of its removal (and each folder above it, and all
// below a locked folder) is left in place silently, neither removed nor a failure.
//
// With progress, each entry tried is counted there, and a stop request on its token ends the
// clear after the entry being removed (on every thread); the entries not tried are not failures.
//
// Removals in different folders do not wait for each other in the kernel: the tree is shared out
// among threads (threads: 0 for one a core, at most 8, and one for a small tree) in disjoint
// subtrees, each walked as above with a stack of its own and in the same order within it; a
// folder above them is removed once every thread working below it is done. What is removed,
// left and reported is the same as on one thread, and the failures come in the order one
// thread would have met them.
std::vector<ClearFailure> ClearFoundEntries(const std::vector<ScannedFolder>& watched, const FoundPaths& foundFolders,
                                            const FoundPaths& foundFiles, ClearKeeper* keeper = nullptr,
                                            ClearProgress* progress = nullptr, std::size_t threads = 0);

}  // namespace scratchwell
