#pragma once

#include "ExclusionMatcher.h"

#include <cstddef>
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

    // Files kept by ListSubfolders and not yet handed out by ListFiles.
    std::size_t keptFileCount() const { return keptCount_; }

private:
    // The entries of one folder: names one after another, and views of them sorted by bytes.
    struct Listing {
        std::string names;
        struct Item {
            std::size_t offset;
            std::size_t length;
            bool folder;
        };
        std::vector<Item> items;
        std::string_view name(const Item& item) const { return {names.data() + item.offset, item.length}; }
    };
    // The non-excluded file names of a listed folder, each followed by a NUL.
    struct KeptFiles {
        std::string names;
        std::size_t count = 0;
    };

    void read(int fd);
    void listFolder(int fd, const std::string& path, std::vector<std::string>* foundFolders);

    const ExclusionMatcher& exclusions_;
    Listing listing_;  // reused for every folder
    std::unordered_map<std::string, KeptFiles> keptFiles_;
    std::size_t keptCount_ = 0;
};

// Only an absolute path is ever scanned or cleared: an empty entry must not turn into "/".
// A watched folder is opened by its path, so a link that names it is followed; nothing below
// it ever is.
bool IsWatchablePath(std::string_view path);

// The whole scan: empties both lists, then for each watched folder its sub-folders and its own
// files, then the files of every found sub-folder in order. Watched entries that are not
// watchable are skipped; the others get a trailing "/" in place.
void ScanWatchedFolders(std::vector<std::string>& watched, const ExclusionMatcher& exclusions,
                        std::vector<std::string>& foundFolders, std::vector<std::string>& foundFiles);

}  // namespace scratchwell
