// SPDX-License-Identifier: GPL-3.0-or-later
// A refresh of an unchanged tree through the scan cache, against a full scan of the same tree
// in the same run. Prints figures only.
//
// usage: scratchwell-bench-refresh ROOT [RUNS]
//   ROOT  a tree made beforehand (bench/engine_bench.sh makes them with scratchwell-bench-tree)
//   RUNS  scans of each kind (default 15); medians and the spread are printed

#include "ExclusionMatcher.h"
#include "FolderScan.h"
#include "HeapUse.h"
#include "KeepRule.h"
#include "ScanCache.h"

#include <malloc.h>
#include <sys/resource.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

using namespace scratchwell;

namespace {

double CpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

struct Figures {
    double median;
    double low;
    double high;
};

Figures Summary(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

double MiB(std::size_t bytes)
{
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// Heap bytes in use now (not what the allocator keeps for later).
std::size_t HeapInUse()
{
    return mallinfo2().uordblks + mallinfo2().hblkhd;
}

double PeakMiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv)
{
    scratchwell::ShareFewHeaps();  // as the program does: its scans' figures with its heaps
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s ROOT [RUNS]\n", argv[0]);
        return 2;
    }
    const std::string root = std::string(argv[1]) + "/";
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
    const ExclusionMatcher exclusions({});
    // The refreshes keep lists of their own, as the window does; the full scans fill others.
    FoundPaths folders;
    FoundPaths files;
    FoundPaths fullFolders;
    FoundPaths fullFiles;
    std::vector<ScannedFolder> scanned;
    bool keepOpen = false;
    double lastWall = 0;  // ms, of the last scan
    // A second cache, which never uses the kernel's notices, refreshes lists of its own.
    FoundPaths timesFolders;
    FoundPaths timesFiles;
    auto scan = [&](ScanCache* cache, bool byTimes = false) {
        std::vector<std::string> watched{root};
        FoundPaths& intoFolders = cache == nullptr ? fullFolders : byTimes ? timesFolders : folders;
        FoundPaths& intoFiles = cache == nullptr ? fullFiles : byTimes ? timesFiles : files;
        const double start = CpuMs();
        const auto wallStart = std::chrono::steady_clock::now();
        if (keepOpen) {
            // The open files, read once the scan first asks; through the cache's memo of processes,
            // as the program reads them.
            const KeepRule keep(KeepOptions{.keepOpen = true}, cache != nullptr ? &cache->processes() : nullptr);
            ScanWatchedFolders(watched, exclusions, intoFolders, intoFiles, scanned, &keep, nullptr, cache);
        } else {
            ScanWatchedFolders(watched, exclusions, intoFolders, intoFiles, scanned, nullptr, nullptr, cache);
        }
        lastWall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wallStart).count();
        return CpuMs() - start;
    };

    // The tree's last changes must lie a second back before the cache keeps its listings.
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    const std::size_t heapBefore = HeapInUse();
    scan(nullptr);  // the kernel's caches warm
    const std::size_t heapLists = HeapInUse() - heapBefore;
    const std::size_t listBytes = fullFolders.heldBytes() + fullFiles.heldBytes();
    {
        ScanCache cache;
        const std::size_t heapBeforeCache = HeapInUse();
        scan(&cache);
        // What the heap grew by: the second pair of lists that scan made, and the cache. The
        // lists' arrays count the name store they share with the cache's listings, which also
        // holds the listings' inodes, so the cache alone is what lies beyond them (it may be
        // less than nothing when the store holds more than the lists' own names).
        const std::size_t cachedBytes = HeapInUse() - heapBeforeCache;
        const double cacheBytes =
            static_cast<double>(cachedBytes) - static_cast<double>(folders.heldBytes() + files.heldBytes());
        const double entries = static_cast<double>(std::max<std::size_t>(1, fullFolders.size() + fullFiles.size()));
        std::printf(
            "memory: the found lists %.1f MiB on the heap (%.1f MiB in their arrays, %.1f bytes per entry);"
            " the scan cache %.1f MiB more; lists and cache %.1f MiB (%.1f bytes per entry)\n",
            MiB(heapLists), MiB(listBytes), static_cast<double>(listBytes) / entries, cacheBytes / (1024.0 * 1024.0),
            MiB(cachedBytes), static_cast<double>(cachedBytes) / entries);
        folders.clear();
        files.clear();
    }
    for (const bool keeping : {false, true}) {
        keepOpen = keeping;
        ScanCache cache;
        ScanCache timesCache(ScanCache::DefaultQuietTime, false);
        scan(&cache);
        scan(&timesCache, true);
        std::vector<double> full;
        std::vector<double> refresh;
        std::vector<double> timesRefresh;
        std::vector<double> fullWall;
        std::vector<double> refreshWall;
        for (int i = 0; i < runs; ++i) {
            full.push_back(scan(nullptr));
            fullWall.push_back(lastWall);
            refresh.push_back(scan(&cache));
            refreshWall.push_back(lastWall);
            timesRefresh.push_back(scan(&timesCache, true));
        }
        const Figures f = Summary(full);
        const Figures r = Summary(refresh);
        const Figures t = Summary(timesRefresh);
        std::printf("tree: %zu folders, %zu files; %d runs each; CPU per scan, median (min-max)%s\n", folders.size(),
                    files.size(), runs, keeping ? "; keeping open files" : "");
        std::printf("  full scan          %8.2f ms (%.2f-%.2f)\n", f.median, f.low, f.high);
        std::printf("  refresh, unchanged %8.2f ms (%.2f-%.2f), %s%s\n", r.median, r.low, r.high,
                    cache.keptLists() ? "lists kept" : "listings reused",
                    cache.wentByNotices() ? ", by the kernel's notices" : "");
        std::printf("  the same by each folder's times %8.2f ms (%.2f-%.2f), %s\n", t.median, t.low, t.high,
                    timesCache.keptLists() ? "lists kept" : "listings reused");
        std::printf("  ratio refresh/full %8.3f\n", r.median / f.median);
        // The full scan reads ahead on several threads: its CPU is spread, its time shorter.
        const double fw = Summary(fullWall).median;
        const double rw = Summary(refreshWall).median;
        std::printf("  wall time: full %.2f ms, refresh %.2f ms, ratio %.3f\n", fw, rw, rw / fw);
        std::printf("  at one refresh per 30 s: full %.1f s, refresh %.1f s of CPU per hour\n", f.median * 120 / 1e3,
                    r.median * 120 / 1e3);
    }
    {
        // One look at what is in use, as each refresh of a tree with entries makes it: every
        // process's descriptors, working and root folders (and its threads' where they differ),
        // and the socket table, with kernel threads remembered.
        ProcessMemo memo;
        InUseSet::Read(true, false, &memo);
        std::vector<double> reads;
        for (int i = 0; i < runs * 10; ++i) {
            const double start = CpuMs();
            InUseSet::Read(true, false, &memo);
            reads.push_back(CpuMs() - start);
        }
        const Figures u = Summary(reads);
        std::printf("in use: one read of the processes and sockets %.3f ms CPU (%.3f-%.3f)\n", u.median, u.low, u.high);
    }
    std::printf("  peak memory %.1f MiB\n", PeakMiB());
    return 0;
}
