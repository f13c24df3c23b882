// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileSizes.h"

#include "WorkThreads.h"

#include <algorithm>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scratchwell {

namespace {

// Below this many files a thread costs more than it saves.
constexpr std::size_t FilesPerWorker = 4096;
constexpr unsigned MaxWorkers = 8;

// Sizes paths[begin, end). Found files come folder by folder, so one descriptor of the
// folder serves the files that follow it and each query looks up one name only.
void readRange(const FoundPaths& paths, std::vector<std::int64_t>& sizes, std::size_t begin, std::size_t end)
{
    std::string folder;
    std::string name;
    int folderFd = -1;
    FoundPaths::Node folderNode = FoundPaths::NoNode;
    bool haveFolder = false;
    for (std::size_t i = begin; i < end; ++i) {
        if (!haveFolder || paths.folderNodeOf(i) != folderNode) {
            if (folderFd >= 0) ::close(folderFd);
            folderNode = paths.folderNodeOf(i);
            paths.nodePathInto(folderNode, folder);
            folderFd = folder.empty() ? -1 : ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            haveFolder = true;
        }
        name.assign(paths.nameOf(i));
        struct stat info {};
        const int status = folderFd >= 0 ? ::fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW)
                                         : ::lstat(paths[i].c_str(), &info);
        sizes[i] = status == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
    }
    if (folderFd >= 0) ::close(folderFd);
}

}  // namespace

std::vector<std::int64_t> ReadFileSizes(const FoundPaths& paths)
{
    std::vector<std::int64_t> sizes(paths.size(), -1);
    const unsigned hardware = std::max(1U, std::thread::hardware_concurrency());
    const std::size_t workers =
        std::clamp<std::size_t>(paths.size() / FilesPerWorker, 1, std::min(hardware, MaxWorkers));
    if (workers == 1) {
        readRange(paths, sizes, 0, paths.size());
        return sizes;
    }
    const std::size_t share = (paths.size() + workers - 1) / workers;
    RunPieces(workers, workers, [&](std::size_t w) {
        const std::size_t begin = std::min(paths.size(), w * share);
        readRange(paths, sizes, begin, std::min(paths.size(), begin + share));
    });
    return sizes;
}

}  // namespace scratchwell
