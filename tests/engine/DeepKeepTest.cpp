// SPDX-License-Identifier: GPL-3.0-or-later
// In a test program of its own: it counts the bytes every allocation of the program holds, to
// see what a scan and a clear of a deep chain hold at their peak.
#include "ExclusionMatcher.h"
#include "FolderClear.h"
#include "FolderScan.h"
#include "KeepRule.h"
#include "TempTree.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <new>

namespace {

// Bytes held by operator new now, and the most since the last reset.
std::atomic<std::size_t> heldBytes{0};
std::atomic<std::size_t> peakBytes{0};

// Each block carries its size and where it begins in front, so that delete knows what it gives
// back; every form of new is replaced (a sanitizer's own would hand delete a block without them).
void* Allocate(std::size_t size, std::size_t align = alignof(std::max_align_t), bool nothrow = false)
{
    align = std::max(align, alignof(std::max_align_t));
    const std::size_t front = 2 * sizeof(std::size_t);
    void* block = std::malloc(size + front + align);
    if (block == nullptr) {
        if (nothrow) return nullptr;
        throw std::bad_alloc();
    }
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t place = (start + front + align - 1) / align * align;
    auto* fields = reinterpret_cast<std::size_t*>(place) - 2;
    fields[0] = place - start;
    fields[1] = size;
    const std::size_t now = heldBytes.fetch_add(size) + size;
    std::size_t peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
    return reinterpret_cast<void*>(place);
}

void Release(void* pointer)
{
    if (pointer == nullptr) return;
    const auto* fields = static_cast<std::size_t*>(pointer) - 2;
    heldBytes.fetch_sub(fields[1]);
    std::free(static_cast<char*>(pointer) - fields[0]);
}

}  // namespace

void* operator new(std::size_t size)
{
    return Allocate(size);
}
void* operator new[](std::size_t size)
{
    return Allocate(size);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size, 0, true);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    return Allocate(size, 0, true);
}
void* operator new(std::size_t size, std::align_val_t align)
{
    return Allocate(size, static_cast<std::size_t>(align));
}
void* operator new[](std::size_t size, std::align_val_t align)
{
    return Allocate(size, static_cast<std::size_t>(align));
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return Allocate(size, static_cast<std::size_t>(align), true);
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return Allocate(size, static_cast<std::size_t>(align), true);
}
void operator delete(void* pointer) noexcept
{
    Release(pointer);
}
void operator delete[](void* pointer) noexcept
{
    Release(pointer);
}
void operator delete(void* pointer, std::size_t) noexcept
{
    Release(pointer);
}
void operator delete[](void* pointer, std::size_t) noexcept
{
    Release(pointer);
}
void operator delete(void* pointer, const std::nothrow_t&) noexcept
{
    Release(pointer);
}
void operator delete[](void* pointer, const std::nothrow_t&) noexcept
{
    Release(pointer);
}
void operator delete(void* pointer, std::align_val_t) noexcept
{
    Release(pointer);
}
void operator delete[](void* pointer, std::align_val_t) noexcept
{
    Release(pointer);
}
void operator delete(void* pointer, std::size_t, std::align_val_t) noexcept
{
    Release(pointer);
}
void operator delete[](void* pointer, std::size_t, std::align_val_t) noexcept
{
    Release(pointer);
}
void operator delete(void* pointer, std::align_val_t, const std::nothrow_t&) noexcept
{
    Release(pointer);
}
void operator delete[](void* pointer, std::align_val_t, const std::nothrow_t&) noexcept
{
    Release(pointer);
}

namespace {

using scratchwell::ClearFoundEntries;
using scratchwell::ClearKeeper;
using scratchwell::ExclusionMatcher;
using scratchwell::FoundPaths;
using scratchwell::KeepOptions;
using scratchwell::KeepRule;
using scratchwell::ScannedFolder;
using scratchwell::ScanWatchedFolders;

constexpr std::int64_t NsPerSecond = 1'000'000'000;

std::int64_t NowNs()
{
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * NsPerSecond + now.tv_nsec;
}

struct DeepKeepCase {
    const char* name;
    bool keepOpen;
    std::int64_t newerThanMinutes;
    std::int64_t judgedAheadSeconds;  // the ages are judged this long after now
    bool holdDeepest;                 // another process holds the deepest file open
    std::size_t foldersFound;
    std::size_t filesFound;
    std::size_t leftAfterClear;  // entries below the watched folder (the deepest folder is empty)
};

void PrintTo(const DeepKeepCase& c, std::ostream* out)
{
    *out << c.name;
}

class DeepKeepTest : public TempTree, public ::testing::WithParamInterface<DeepKeepCase> {
protected:
    static constexpr int Depth = 1000;
    const std::string name_ = std::string(100, 'n');

    // A chain of long names with a file at each level; the deepest file's folder stays open.
    int makeChain()
    {
        makeFolder("W");
        int fd = ::open(at("W").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int level = 0; fd >= 0 && level < Depth; ++level) {
            const int file = ::openat(fd, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (file < 0 || ::mkdirat(fd, name_.c_str(), 0755) != 0) return -1;
            ::close(file);
            if (level == Depth - 1) return fd;
            const int next = ::openat(fd, name_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            fd = next;
        }
        return -1;
    }

    std::size_t entriesLeft() const
    {
        std::size_t count = 0;
        int fd = ::open(at("W").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        while (fd >= 0) {
            struct stat st {};
            if (::fstatat(fd, "f", &st, AT_SYMLINK_NOFOLLOW) == 0) ++count;
            const int next = ::openat(fd, name_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (next >= 0) ++count;
            ::close(fd);
            fd = next;
        }
        return count;
    }
};

// With the age rule on, or with an entry in use at the bottom, what the scan and the clear hold
// grows with the chain's names, not with the square of its depth: no path is made per entry.
TEST_P(DeepKeepTest, ADeepChainCostsWhatItsNamesCost)
{
    const DeepKeepCase& c = GetParam();
    const int deepest = makeChain();
    ASSERT_GE(deepest, 0);
    pid_t holder = -1;
    if (c.holdDeepest) {
        const int held = ::openat(deepest, "f", O_RDONLY | O_CLOEXEC);
        ASSERT_GE(held, 0);
        holder = ::fork();
        if (holder == 0) {
            for (;;) ::pause();
        }
        ::close(held);
    }
    ::close(deepest);

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 128);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    const KeepOptions options{.keepOpen = c.keepOpen,
                              .newerThanMinutes = c.newerThanMinutes,
                              .nowNs = NowNs() + c.judgedAheadSeconds * NsPerSecond};
    std::vector<std::string> watched = paths({"W"});
    const ExclusionMatcher matcher({});
    FoundPaths folders;
    FoundPaths files;
    std::vector<ScannedFolder> scanned;
    std::size_t scanPeak = 0;
    std::size_t clearPeak = 0;
    {
        const KeepRule rule(options);
        const std::size_t before = heldBytes.load();
        peakBytes = before;
        ScanWatchedFolders(watched, matcher, folders, files, scanned, &rule);
        scanPeak = peakBytes.load() - before;
    }
    {
        ClearKeeper keeper(options);
        const std::size_t before = heldBytes.load();
        peakBytes = before;
        const auto failures = ClearFoundEntries(scanned, folders, files, &keeper);
        clearPeak = peakBytes.load() - before;
        EXPECT_TRUE(failures.empty()) << failures.size() << " failures";
    }
    ::setrlimit(RLIMIT_NOFILE, &saved);
    if (holder > 0) {
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
    }

    EXPECT_EQ(folders.size(), c.foldersFound);
    EXPECT_EQ(files.size(), c.filesFound);
    EXPECT_EQ(entriesLeft(), c.leftAfterClear);
    // The names, a node and two entries per level, and what the walk's threads hold at a time;
    // a path per entry would be half a depth of names each (some 50 MB here).
    const std::size_t perLevel = name_.size() + 8 + 3 * 12;
    const std::size_t bound = 16 * Depth * perLevel + (std::size_t{4} << 20);
    EXPECT_LT(scanPeak, bound) << "the scan's peak";
    EXPECT_LT(clearPeak, bound) << "the clear's peak";
}

constexpr int Levels = 1000;
INSTANTIATE_TEST_SUITE_P(
    KeptDeepDown, DeepKeepTest,
    ::testing::Values(DeepKeepCase{"EveryEntryNewer", false, 60, 0, false, 0, 0, 2 * Levels},
                      DeepKeepCase{"NoEntryNewer", false, 60, 7200, false, Levels, Levels, 0},
                      DeepKeepCase{"DeepestFileHeldOpen", true, 0, 0, true, 1, Levels - 1, Levels}),
    [](const ::testing::TestParamInfo<DeepKeepCase>& param) { return std::string(param.param.name); });

}  // namespace
