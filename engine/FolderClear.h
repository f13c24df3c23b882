#pragma once

#include <string>
#include <vector>

namespace scratchwell {

struct ClearFailure {
    std::string path;
    int error;  // errno of the last step that failed
};

// Removes foundFiles from the last to the first, then foundFolders (each ending with "/") from
// the last to the first, and returns every failure in the order it happened.
//
// Nothing outside the watched folders is ever removed, even when the tree changed since the
// scan: each entry is reached from a descriptor of the watched folder that holds it, opening
// each folder below with O_NOFOLLOW, and removed relative to its folder's descriptor; a path
// whose folders are no longer folders fails. The watched folders themselves are never removed.
// A read-only folder the user owns is given u+wx when a removal in it is refused, and the
// removal is tried once more.
std::vector<ClearFailure> ClearFoundEntries(const std::vector<std::string>& watched,
                                            const std::vector<std::string>& foundFolders,
                                            const std::vector<std::string>& foundFiles);

}  // namespace scratchwell
