// SPDX-License-Identifier: GPL-3.0-or-later
#include "KeptFolders.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <cerrno>
#include <string_view>
#include <unordered_set>

namespace scratchwell {

namespace {

// True when everything left in folder is an excluded file or a folder already known as kept.
bool HoldsOnlyKept(const std::string& folder, const ExclusionMatcher& exclusions,
                   const std::unordered_set<std::string>& kept)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return false;
    bool onlyKept = true;
    // A listing cut short by a read error proves nothing: null with errno set is no end.
    const auto next = [dir] {
        errno = 0;
        return ::readdir(dir);
    };
    while (const dirent* e = next()) {
        const std::string_view name(e->d_name);
        if (name == "." || name == "..") continue;
        bool isFolder = e->d_type == DT_DIR;
        if (e->d_type == DT_UNKNOWN) {
            struct stat st {};
            isFolder = ::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
        }
        if (isFolder ? !kept.contains(folder + std::string(name) + "/") : !exclusions.excludes(name)) {
            onlyKept = false;
            break;
        }
    }
    if (onlyKept && errno != 0) onlyKept = false;
    ::closedir(dir);
    return onlyKept;
}

}  // namespace

std::vector<ClearFailure> WithoutFoldersKeptForExclusions(const std::vector<ClearFailure>& failures,
                                                          const ExclusionMatcher& exclusions)
{
    // Folders fail deepest first, so a folder's sub-folders are judged before it.
    std::unordered_set<std::string> kept;
    std::vector<ClearFailure> remaining;
    for (const ClearFailure& failure : failures) {
        if (failure.error == ENOTEMPTY && failure.path.ends_with('/') && !exclusions.empty() &&
            HoldsOnlyKept(failure.path, exclusions, kept)) {
            kept.insert(failure.path);
            continue;
        }
        remaining.push_back(failure);
    }
    return remaining;
}

}  // namespace scratchwell
