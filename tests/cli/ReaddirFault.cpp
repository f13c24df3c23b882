// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded into scratchwell-cli by the tests: readdir on a folder whose name is
// $SCRATCHWELL_TEST_READDIR_FAIL fails with EIO once it has given
// $SCRATCHWELL_TEST_READDIR_AFTER entries (counting "." and ".."), as a failing disk would;
// so does getdents64 on a descriptor of it, counted from its last seek to the start.
#include <dirent.h>
#include <dlfcn.h>
#include <limits.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace {

struct Counted {
    DIR* dir = nullptr;
    long given = 0;
};

std::mutex guard;
Counted counted[256];

bool WatchedFd(int fd)
{
    const char* name = std::getenv("SCRATCHWELL_TEST_READDIR_FAIL");
    if (name == nullptr || *name == '\0') return false;
    char link[64];
    char path[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = ::readlink(link, path, sizeof path - 1);
    if (length <= 0) return false;
    path[length] = '\0';
    const char* base = std::strrchr(path, '/');
    return base != nullptr && std::strcmp(base + 1, name) == 0;
}

bool Watched(DIR* dir)
{
    return WatchedFd(::dirfd(dir));
}

long Limit()
{
    const char* after = std::getenv("SCRATCHWELL_TEST_READDIR_AFTER");
    return after != nullptr ? std::strtol(after, nullptr, 10) : 0;
}

// Entries given through getdents64 by descriptor since its last seek to the start.
long givenByFd[1024];

// True when this call is to fail.
bool Fails(DIR* dir)
{
    if (!Watched(dir)) return false;
    const char* after = std::getenv("SCRATCHWELL_TEST_READDIR_AFTER");
    const long limit = after != nullptr ? std::strtol(after, nullptr, 10) : 0;
    const std::lock_guard lock(guard);
    Counted* slot = nullptr;
    for (Counted& c : counted) {
        if (c.dir == dir) {
            slot = &c;
            break;
        }
        if (slot == nullptr && c.dir == nullptr) slot = &c;
    }
    if (slot == nullptr) return false;
    if (slot->dir != dir) *slot = {dir, 0};
    if (slot->given >= limit) return true;
    ++slot->given;
    return false;
}

template <typename Function>
Function Next(const char* name)
{
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

off_t lseek(int fd, off_t offset, int whence)
{
    static const auto real = Next<off_t (*)(int, off_t, int)>("lseek");
    if (fd >= 0 && fd < 1024 && offset == 0 && whence == SEEK_SET) {
        const std::lock_guard lock(guard);
        givenByFd[fd] = 0;
    }
    return real(fd, offset, whence);
}

ssize_t getdents64(int fd, void* buffer, size_t size)
{
    static const auto real = Next<ssize_t (*)(int, void*, size_t)>("getdents64");
    if (fd < 0 || fd >= 1024 || !WatchedFd(fd)) return real(fd, buffer, size);
    const long limit = Limit();
    const std::lock_guard lock(guard);
    if (givenByFd[fd] >= limit) {
        errno = EIO;
        return -1;
    }
    const ssize_t n = real(fd, buffer, size);
    if (n <= 0) return n;
    // Only as many entries as are left before the failure.
    ssize_t kept = 0;
    auto* bytes = static_cast<char*>(buffer);
    while (kept < n && givenByFd[fd] < limit) {
        kept += reinterpret_cast<const dirent64*>(bytes + kept)->d_reclen;
        ++givenByFd[fd];
    }
    return kept;  // the next call fails
}

dirent* readdir(DIR* dir)
{
    static const auto real = Next<dirent* (*)(DIR*)>("readdir");
    if (Fails(dir)) {
        errno = EIO;
        return nullptr;
    }
    return real(dir);
}

dirent64* readdir64(DIR* dir)
{
    static const auto real = Next<dirent64* (*)(DIR*)>("readdir64");
    if (Fails(dir)) {
        errno = EIO;
        return nullptr;
    }
    return real(dir);
}

int closedir(DIR* dir)
{
    static const auto real = Next<int (*)(DIR*)>("closedir");
    {
        const std::lock_guard lock(guard);
        for (Counted& c : counted)
            if (c.dir == dir) c = {};
    }
    return real(dir);
}
}
