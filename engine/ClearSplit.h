// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace scratchwell {

// How a clear's folders are shared out among threads: disjoint subtrees, each emptied and
// removed from the bottom up by one thread, and the files of a large folder above them as a task
// of its own. What is left (the subtrees' own top folders, the folders above them, the few files
// in those) the calling thread removes once every task is done, so that no folder is removed
// while a thread still works below it.
struct ClearSplit {
    static constexpr std::uint32_t OnCaller = std::numeric_limits<std::uint32_t>::max();
    static constexpr std::uint32_t NoParent = std::numeric_limits<std::uint32_t>::max();

    // Per node: the task that removes the files in it, and the one that removes the folder.
    std::vector<std::uint32_t> filesTask;
    std::vector<std::uint32_t> folderTask;
    std::uint32_t tasks = 0;
};

// parents[n] is node n's parent (NoParent at a top, else a lower index); files[n] and folders[n]
// count the entries that remove the files in n and n itself. Splits for threads (more than one)
// into tasks of about an equal share, several a thread so that uneven ones even out.
ClearSplit SplitForThreads(const std::vector<std::uint32_t>& parents, const std::vector<std::uint32_t>& files,
                           const std::vector<std::uint32_t>& folders, std::size_t threads);

}  // namespace scratchwell
