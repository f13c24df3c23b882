#pragma once

#include "ExclusionMatcher.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace scratchwell {

// The routines a scan is made of. Paths are raw bytes; folder paths end with "/". Each folder's
// entries are taken in byte order of their names, so the order is the same on every run.
// Links are files and never followed; folders named "recycled" in any letter case are left out
// with everything below them; a folder that cannot be listed adds nothing.
class FolderScan final {
public:
    explicit FolderScan(const ExclusionMatcher& exclusions) : exclusions_(exclusions) {}

    // Appends every sub-folder below path, at any depth: a folder's own sub-folders stand
    // together, each followed later by its own, so every folder stands after its parent.
    // Appends "/" to path when it lacks one. Each folder listed here is read only once: its
    // files are kept for ListFiles.
    void ListSubfolders(std::string& path, std::vector<std::string>& foundFolders);

    // Appends the files directly in path whose names are not excluded.
    // Appends "/" to path when it lacks one.
    void ListFiles(std::string& path, std::vector<std::string>& foundFiles);

private:
    void listFolder(int fd, const std::string& path, std::vector<std::string>* foundFolders);

    const ExclusionMatcher& exclusions_;
    std::unordered_map<std::string, std::vector<std::string>> keptFiles_;
};

// Only an absolute path is ever scanned or cleared: an empty entry must not turn into "/".
bool IsWatchablePath(std::string_view path);

// The whole scan: empties both lists, then for each watched folder its sub-folders and its own
// files, then the files of every found sub-folder in order. Watched entries that are not
// watchable are skipped; the others get a trailing "/" in place.
void ScanWatchedFolders(std::vector<std::string>& watched, const ExclusionMatcher& exclusions,
                        std::vector<std::string>& foundFolders, std::vector<std::string>& foundFiles);

}  // namespace scratchwell
