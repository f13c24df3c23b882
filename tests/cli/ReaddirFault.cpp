// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded into scratchwell-cli by the tests: readdir on a folder whose name is
// $SCRATCHWELL_TEST_READDIR_FAIL fails with EIO once it has given
// $SCRATCHWELL_TEST_READDIR_AFTER entries (counting "." and ".."), as a failing disk would.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <limits.h>
#include <mutex>
#include <string>
#include <unistd.h>

namespace {

struct Counted {
    DIR* dir = nullptr;
    long given = 0;
};

std::mutex guard;
Counted counted[256];

bool Watched(DIR* dir)
{
    const char* name = std::getenv("SCRATCHWELL_TEST_READDIR_FAIL");
    if (name == nullptr || *name == '\0') return false;
    char link[64];
    char path[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", ::dirfd(dir));
    const ssize_t length = ::readlink(link, path, sizeof path - 1);
    if (length <= 0) return false;
    path[length] = '\0';
    const char* base = std::strrchr(path, '/');
    return base != nullptr && std::strcmp(base + 1, name) == 0;
}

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
