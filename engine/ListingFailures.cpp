// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListingFailures.h"

#include <algorithm>
#include <cerrno>
#include <unordered_map>

namespace scratchwell {

// Merges a scan's listing errors into a clear's failures: those of the scanned folders themselves
// become new entries, while those of folders below only rewrite entries already there.
std::vector<ClearFailure> WithListingFailures(std::vector<ClearFailure> failures,
                                              const std::vector<ScannedFolder>& scanned)
{
    std::vector<ClearFailure> watched;
    // If a path comes up twice, emplace keeps the first errno.
    std::unordered_map<std::string, int> below;  // folder path, listing errno
    for (const ScannedFolder& folder : scanned)
        for (const FolderScan::UnlistedFolder& unlisted : folder.unlisted) {
            if (unlisted.path == folder.path) watched.push_back({unlisted.path, unlisted.error, true});
            else
                below.emplace(unlisted.path, unlisted.error);
        }
    if (watched.empty() && below.empty()) return failures;
    for (ClearFailure& failure : failures) {
        const auto found = below.find(failure.path);
        // Any other error is the removal's own cause and stays; an ENOTEMPTY whose listing failed
        // with EACCES becomes EACCES.
        if (found == below.end() || failure.error != ENOTEMPTY) continue;
        failure.error = found->second;
        failure.listing = true;
    }
    if (watched.empty()) return failures;
    // After the refused watched folders, which come first.
    auto at = failures.begin();
    // Only the leading run is skipped: the first entry that fails a test fixes the insertion
    // point, even if later ones would match.
    while (at != failures.end() && at->error < 0 && !at->path.empty() && at->path.ends_with('/') &&
           std::any_of(scanned.begin(), scanned.end(), [&at](const ScannedFolder& f) { return f.path == at->path; }))
        ++at;
    failures.insert(at, watched.begin(), watched.end());
    return failures;
}

}  // namespace scratchwell
