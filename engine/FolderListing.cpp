#include "FolderListing.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scratchwell {

void ReadFolderListing(int fd, FolderListing& listing)
{
    listing.names.clear();
    listing.items.clear();
    const int duplicate = ::dup(fd);
    if (duplicate < 0) return;
    DIR* dir = ::fdopendir(duplicate);
    if (dir == nullptr) {
        ::close(duplicate);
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
        listing.items.emplace_back(listing.names.size(), name.size(), e->d_ino, folder);
        listing.names.append(name);
    }
    ::closedir(dir);
    std::sort(listing.items.begin(), listing.items.end(),
              [&listing](const FolderListing::Item& a, const FolderListing::Item& b) {
                  return listing.name(a) < listing.name(b);
              });
}

}  // namespace scratchwell
