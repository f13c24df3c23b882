#include "FolderScan.h"

#include "FolderChain.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scratchwell {

namespace {

struct Entry {
    std::string name;
    bool folder;
};

bool IsRecycled(std::string_view name)
{
    constexpr std::string_view recycled = "recycled";
    return name.size() == recycled.size() &&
           std::equal(name.begin(), name.end(), recycled.begin(), [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
           });
}

// The entries of the folder behind fd, sorted by name bytes. fd stays open and usable.
std::vector<Entry> ReadEntries(int fd)
{
    std::vector<Entry> entries;
    const int listing = ::dup(fd);
    if (listing < 0) return entries;
    DIR* dir = ::fdopendir(listing);
    if (dir == nullptr) {
        ::close(listing);
        return entries;
    }
    ::rewinddir(dir);  // the duplicate shares its offset with fd
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name(e->d_name);
        if (name == "." || name == "..") continue;
        bool folder = e->d_type == DT_DIR;
        if (e->d_type == DT_UNKNOWN) {
            struct stat st {};
            if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno == ENOENT) continue;  // gone meanwhile
            } else {
                folder = S_ISDIR(st.st_mode);
            }
        }
        entries.push_back({std::string(name), folder});
    }
    ::closedir(dir);
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
    return entries;
}

void EnsureTrailingSlash(std::string& path)
{
    if (!path.ends_with('/')) path += '/';
}

}  // namespace

bool IsWatchablePath(std::string_view path)
{
    return !path.empty() && path.front() == '/';
}

void FolderScan::listFolder(int fd, const std::string& path, std::vector<std::string>* foundFolders)
{
    std::vector<std::string> files;
    for (Entry& entry : ReadEntries(fd)) {
        if (entry.folder) {
            if (foundFolders == nullptr || IsRecycled(entry.name)) continue;
            std::string folder;
            folder.reserve(path.size() + entry.name.size() + 1);
            folder.append(path).append(entry.name).push_back('/');
            foundFolders->push_back(std::move(folder));
        } else if (!exclusions_.excludes(entry.name)) {
            std::string file;
            file.reserve(path.size() + entry.name.size());
            file.append(path).append(entry.name);
            files.push_back(std::move(file));
        }
    }
    keptFiles_[path] = std::move(files);
}

void FolderScan::ListSubfolders(std::string& path, std::vector<std::string>& foundFolders)
{
    EnsureTrailingSlash(path);
    const int root = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) return;
    {
        FolderChain chain(root);
        // Positions [next, end) of foundFolders still to be descended into, one range per level
        // of the descent; the top range belongs to the deepest folder listed so far.
        struct Range {
            std::size_t next;
            std::size_t end;
        };
        std::vector<Range> pending;
        std::size_t before = foundFolders.size();
        listFolder(root, path, &foundFolders);
        if (foundFolders.size() > before) pending.push_back({before, foundFolders.size()});

        while (!pending.empty()) {
            Range& range = pending.back();
            if (range.next == range.end) {
                pending.pop_back();
                continue;
            }
            const std::string folder = foundFolders[range.next++];
            const int fd = chain.open(std::string_view(folder).substr(path.size()));
            if (fd < 0) {
                keptFiles_[folder];  // cannot be listed: no files, and nothing below it is found
                continue;
            }
            before = foundFolders.size();
            listFolder(fd, folder, &foundFolders);
            if (foundFolders.size() > before) pending.push_back({before, foundFolders.size()});
        }
    }
    ::close(root);
}

void FolderScan::ListFiles(std::string& path, std::vector<std::string>& foundFiles)
{
    EnsureTrailingSlash(path);
    auto kept = keptFiles_.find(path);
    if (kept == keptFiles_.end()) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return;
        listFolder(fd, path, nullptr);
        ::close(fd);
        kept = keptFiles_.find(path);
    }
    foundFiles.insert(foundFiles.end(), std::make_move_iterator(kept->second.begin()),
                      std::make_move_iterator(kept->second.end()));
    keptFiles_.erase(kept);
}

void ScanWatchedFolders(std::vector<std::string>& watched, const ExclusionMatcher& exclusions,
                        std::vector<std::string>& foundFolders, std::vector<std::string>& foundFiles)
{
    foundFolders.clear();
    foundFiles.clear();
    FolderScan scan(exclusions);
    for (std::string& folder : watched) {
        if (!IsWatchablePath(folder)) continue;
        scan.ListSubfolders(folder, foundFolders);
        scan.ListFiles(folder, foundFiles);
    }
    const std::size_t count = foundFolders.size();
    for (std::size_t k = 0; k < count; ++k) scan.ListFiles(foundFolders[k], foundFiles);
}

}  // namespace scratchwell
