// SPDX-License-Identifier: GPL-3.0-or-later
// The clear's wall time on one thread and on several, for trees of a few hundred to some tens
// of thousands of entries (folders of 100 files): where more threads start to pay. Each round
// makes the tree afresh, scans it, and times the clear alone; medians are printed.
//
// usage: scratchwell-bench-clear DIR [ROUNDS] [THREADS]
//   DIR      a folder to make the trees in (on the file system to measure)
//   ROUNDS   rounds per tree and thread count (default 5)
//   THREADS  the several threads (default 8)

#include "ExclusionMatcher.h"
#include "FolderClear.h"
#include "FolderScan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

using namespace scratchwell;

namespace {

constexpr int FilesAFolder = 100;

void MakeTree(const std::string& root, int entries)
{
    ::mkdir(root.c_str(), 0755);
    for (int made = 0, folder = 0; made < entries; ++folder) {
        const std::string path = root + "/d" + std::to_string(folder);
        ::mkdir(path.c_str(), 0755);
        ++made;
        for (int f = 0; f < FilesAFolder && made < entries; ++f, ++made) {
            const int fd = ::open((path + "/f" + std::to_string(f)).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (fd >= 0) ::close(fd);
        }
    }
}

double ClearMs(const std::string& root, std::size_t threads)
{
    std::vector<std::string> watched{root};
    FoundPaths folders, files;
    std::vector<ScannedFolder> scanned;
    ScanWatchedFolders(watched, ExclusionMatcher(QStringList{}), folders, files, scanned);
    ::sync();
    const auto start = std::chrono::steady_clock::now();
    const auto failures = ClearFoundEntries(scanned, folders, files, nullptr, nullptr, threads);
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    if (!failures.empty()) std::fprintf(stderr, "%zu failures\n", failures.size());
    return took.count();
}

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s DIR [ROUNDS] [THREADS]\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const std::size_t several = argc > 3 ? static_cast<std::size_t>(std::max(2, std::atoi(argv[3]))) : 8;
    const std::string root = dir + "/scratchwell-bench-clear";
    std::printf("| entries | 1 thread, ms | %zu threads, ms | ratio |\n|---|---|---|---|\n", several);
    for (const int entries : {500, 1000, 2000, 4000, 8000, 16000, 32000}) {
        std::vector<double> one, many;
        for (int r = 0; r < rounds; ++r) {
            // Turns about from round to round, so that a busy machine weighs on both alike.
            for (const std::size_t threads :
                 r % 2 ? std::vector<std::size_t>{several, 1} : std::vector<std::size_t>{1, several}) {
                MakeTree(root, entries);
                (threads == 1 ? one : many).push_back(ClearMs(root, threads));
                ::rmdir(root.c_str());
            }
        }
        std::printf("| %d | %.1f | %.1f | %.2f |\n", entries, Median(one), Median(many), Median(many) / Median(one));
        std::fflush(stdout);
    }
    return 0;
}
