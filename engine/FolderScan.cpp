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

bool IsRecycled(std::string_view name)
{
    constexpr std::string_view recycled = "recycled";
    return name.size() == recycled.size() &&
           std::equal(name.begin(), name.end(), recycled.begin(), [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? static_cast<char>(a - 'A' + 'a') : a) == b;
           });
}

void EnsureTrailingSlash(std::string& path)
{
    if (!path.ends_with('/')) path += '/';
}

std::string Joined(std::string_view folder, std::string_view name, bool asFolder)
{
    std::string path;
    path.reserve(folder.size() + name.size() + (asFolder ? 1 : 0));
    path.append(folder).append(name);
    if (asFolder) path.push_back('/');
    return path;
}

}  // namespace

bool IsWatchablePath(std::string_view path)
{
    return !path.empty() && path.front() == '/' && path.find('\0') == std::string_view::npos;
}

// Reads the folder behind fd into listing_, sorted by name bytes; fd stays open and usable.
void FolderScan::read(int fd)
{
    listing_.names.clear();
    listing_.items.clear();
    const int listing = ::dup(fd);
    if (listing < 0) return;
    DIR* dir = ::fdopendir(listing);
    if (dir == nullptr) {
        ::close(listing);
        return;
    }
    ::rewinddir(dir);  // the duplicate shares its offset with fd
    while (const dirent* e = ::readdir(dir)) {
        const std::string_view name(e->d_name);
        if (name == "." || name == "..") continue;
        bool folder = e->d_type == DT_DIR;
        if (e->d_type == DT_UNKNOWN) {  // only some file systems leave the type out
            struct stat st {};
            if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno == ENOENT) continue;  // gone meanwhile
            } else {
                folder = S_ISDIR(st.st_mode);
            }
        }
        listing_.items.push_back({listing_.names.size(), name.size(), folder});
        listing_.names.append(name);
    }
    ::closedir(dir);
    std::sort(listing_.items.begin(), listing_.items.end(),
              [this](const Listing::Item& a, const Listing::Item& b) { return listing_.name(a) < listing_.name(b); });
}

void FolderScan::listFolder(int fd, const std::string& path, std::vector<std::string>* foundFolders)
{
    read(fd);
    KeptFiles kept;
    for (const Listing::Item& item : listing_.items) {
        const std::string_view name = listing_.name(item);
        if (item.folder) {
            if (foundFolders != nullptr && !IsRecycled(name)) foundFolders->push_back(Joined(path, name, true));
        } else if (!exclusions_.excludes(name)) {
            kept.names.append(name).push_back('\0');
            ++kept.count;
        }
    }
    keptCount_ += kept.count;
    keptFiles_[path] = std::move(kept);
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
        // Only reached for a folder ListSubfolders did not list; like a watched folder it is
        // opened by its path, a link at its end followed.
        const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return;
        listFolder(fd, path, nullptr);
        ::close(fd);
        kept = keptFiles_.find(path);
    }
    const std::string_view names = kept->second.names;
    for (std::size_t start = 0; start < names.size();) {
        const std::size_t end = names.find('\0', start);
        foundFiles.push_back(Joined(path, names.substr(start, end - start), false));
        start = end + 1;
    }
    keptCount_ -= kept->second.count;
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
    foundFiles.reserve(foundFiles.size() + scan.keptFileCount());
    const std::size_t count = foundFolders.size();
    for (std::size_t k = 0; k < count; ++k) scan.ListFiles(foundFolders[k], foundFiles);
}

}  // namespace scratchwell
