// SPDX-License-Identifier: GPL-3.0-or-later
#include "WatchedFolder.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

namespace scratchwell {

namespace {

constexpr std::array SystemFolders{"/usr", "/etc",   "/var",  "/home", "/boot",  "/bin",   "/sbin",
                                   "/opt", "/srv",   "/root", "/dev",  "/proc",  "/sys",   "/run",
                                   "/mnt", "/media", "/snap", "/lib",  "/lib32", "/lib64", "/libx32"};

// The kernel follows at most 40 links while resolving one path; so do we.
constexpr int LinkLimit = 40;

bool Identity(int dirFd, const char* name, int flags, FolderIdentity& identity, bool* isFolder)
{
    struct statx st {};
    if (::statx(dirFd, name, flags | AT_NO_AUTOMOUNT, STATX_TYPE | STATX_INO | STATX_MNT_ID, &st) != 0) return false;
    identity.device = makedev(st.stx_dev_major, st.stx_dev_minor);
    identity.inode = st.stx_ino;
    identity.mount = (st.stx_mask & STATX_MNT_ID) != 0 ? st.stx_mnt_id : 0;
    if (isFolder != nullptr) *isFolder = S_ISDIR(st.stx_mode);
    return true;
}

// Follows links: /lib is the folder /usr/lib where /usr is merged.
bool IdentityOfPath(const char* path, FolderIdentity& identity)
{
    return Identity(AT_FDCWD, path, 0, identity, nullptr);
}

// The user's home folder as the system resolves it: $HOME and the password entry's folder.
std::vector<std::string> HomeFolders()
{
    std::vector<std::string> homes;
    auto add = [&homes](const char* path) {
        if (path == nullptr || path[0] != '/') return;
        if (char* real = ::realpath(path, nullptr)) {
            homes.emplace_back(real);
            std::free(real);
        }
    };
    add(std::getenv("HOME"));
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
        add(found->pw_dir);
    return homes;
}

bool IsSystemFolderText(const std::string& resolved)
{
    if (resolved.size() < 2 || resolved.find('/', 1) != std::string::npos) return false;  // top level only
    if (resolved.starts_with("/lib")) return true;
    for (const char* folder : SystemFolders)
        if (resolved == folder) return true;
    return false;
}

// Holds a descriptor for each folder of the path resolved so far, the root first.
class Walk final {
public:
    Walk() { reset(); }
    ~Walk() { truncate(0); }
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    bool reset()
    {
        truncate(0);
        const int root = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (root < 0) return false;
        fds_.push_back(root);
        return true;
    }
    int top() const { return fds_.empty() ? -1 : fds_.back(); }
    void push(int fd, std::string_view name)
    {
        fds_.push_back(fd);
        names_.emplace_back(name);
    }
    void up()
    {
        if (fds_.size() > 1) truncate(fds_.size() - 1);  // ".." of the root is the root
    }
    std::string text() const
    {
        if (names_.empty()) return "/";
        std::string path;
        for (const std::string& name : names_) path.append("/").append(name);
        return path;
    }

private:
    void truncate(std::size_t count)
    {
        while (fds_.size() > count) {
            ::close(fds_.back());
            fds_.pop_back();
            if (!names_.empty() && names_.size() >= fds_.size()) names_.pop_back();
        }
    }
    std::vector<int> fds_;
    std::vector<std::string> names_;  // one fewer than fds_: the root has no name
};

// Pushes the names of path onto pending so that the first name is taken first.
void PushNames(std::string_view path, std::vector<std::string>& pending)
{
    std::size_t end = path.size();
    while (end > 0) {
        const std::size_t slash = path.rfind('/', end - 1);
        const std::size_t start = slash == std::string_view::npos ? 0 : slash + 1;
        if (end > start) pending.emplace_back(path.substr(start, end - start));
        if (slash == std::string_view::npos) break;
        end = slash;
    }
}

// The identities of the folder at path and of each folder above it, up to the root, as ".."
// leads from it (across mounts: the folders a path to it goes through).
void AddWithAncestors(const std::string& path, std::vector<FolderIdentity>& identities)
{
    int fd = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    while (fd >= 0) {
        FolderIdentity identity;
        if (!IdentityAt(fd, "", identity)) break;
        const bool atRoot = std::any_of(identities.begin(), identities.end(),
                                        [&identity](const FolderIdentity& seen) { return seen == identity; });
        if (atRoot) break;  // the root's ".." is the root
        identities.push_back(identity);
        const int above = ::openat(fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = above;
    }
    if (fd >= 0) ::close(fd);
}

// The rule that forbids watching the folder at the resolved path with that identity, or 0.
int ForbiddenFolderRule(const std::string& resolved, const FolderIdentity& identity)
{
    FolderIdentity other;
    if (resolved == "/" || (IdentityOfPath("/", other) && other.sameFolder(identity))) return RefusedRootFolder;
    for (const std::string& home : HomeFolders()) {
        if (resolved == home || (home.starts_with(resolved) && home[resolved.size()] == '/')) return RefusedHomeFolder;
    }
    const ForbiddenFolders forbidden = ReadForbiddenFolders();
    if (std::any_of(forbidden.home.begin(), forbidden.home.end(),
                    [&identity](const FolderIdentity& f) { return f.sameFolder(identity); }))
        return RefusedHomeFolder;
    if (IsSystemFolderText(resolved)) return RefusedSystemFolder;
    if (forbidden.holds(identity)) return RefusedSystemFolder;
    return 0;
}

}  // namespace

ForbiddenFolders ReadForbiddenFolders()
{
    ForbiddenFolders forbidden;
    // By device and inode alone: a bind mount of /home shows the same folders under another
    // mount identity, and must be refused all the same.
    for (const std::string& home : HomeFolders()) AddWithAncestors(home, forbidden.home);
    FolderIdentity identity;
    for (const char* folder : SystemFolders)
        if (IdentityOfPath(folder, identity)) forbidden.system.push_back(identity);
    if (IdentityOfPath("/", identity)) forbidden.system.push_back(identity);
    return forbidden;
}

bool ForbiddenFolders::holds(const FolderIdentity& identity) const
{
    const auto same = [&identity](const FolderIdentity& f) { return f.sameFolder(identity); };
    return std::any_of(home.begin(), home.end(), same) || std::any_of(system.begin(), system.end(), same);
}

bool IdentityAt(int dirFd, const char* name, FolderIdentity& identity, bool* isFolder)
{
    return Identity(dirFd, name, AT_SYMLINK_NOFOLLOW | (name[0] == '\0' ? AT_EMPTY_PATH : 0), identity, isFolder);
}

OpenedFolder OpenWatchedFolder(std::string_view path)
{
    OpenedFolder result;
    auto refuse = [&result](int refusal) {
        result.refusal = refusal;
        return result;
    };
    if (path.empty() || path.front() != '/' || path.find('\0') != std::string_view::npos) return refuse(EINVAL);

    Walk walk;
    if (walk.top() < 0) return refuse(errno);
    std::vector<std::string> pending;
    PushNames(path, pending);
    int links = 0;
    while (!pending.empty()) {
        const std::string name = std::move(pending.back());
        pending.pop_back();
        if (name == ".") continue;
        if (name == "..") {
            walk.up();
            continue;
        }
        const int fd = ::openat(walk.top(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return refuse(errno);
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            const int error = errno;
            ::close(fd);
            return refuse(error);
        }
        if (S_ISLNK(st.st_mode)) {
            std::array<char, PATH_MAX> target{};
            const ssize_t length = ::readlinkat(fd, "", target.data(), target.size());
            const int error = errno;
            ::close(fd);
            if (st.st_uid != ::geteuid() && st.st_uid != 0) return refuse(RefusedLinkOwner);
            if (++links > LinkLimit) return refuse(ELOOP);
            if (length <= 0 || static_cast<std::size_t>(length) >= target.size())
                return refuse(length < 0 ? error : ENAMETOOLONG);
            const std::string_view text(target.data(), static_cast<std::size_t>(length));
            if (text.front() == '/' && !walk.reset()) return refuse(errno);
            PushNames(text, pending);
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            ::close(fd);
            return refuse(ENOTDIR);
        }
        walk.push(fd, name);
    }

    result.resolved = walk.text();
    const int fd = ::openat(walk.top(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return refuse(errno);
    if (!IdentityAt(fd, "", result.identity)) {
        const int error = errno;
        ::close(fd);
        return refuse(error);
    }
    if (const int rule = ForbiddenFolderRule(result.resolved, result.identity); rule != 0) {
        ::close(fd);
        return refuse(rule);
    }
    result.fd = fd;
    return result;
}

}  // namespace scratchwell
