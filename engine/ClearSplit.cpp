// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClearSplit.h"

#include <algorithm>

namespace scratchwell {

namespace {

constexpr std::size_t TasksPerThread = 4;

}  // namespace

ClearSplit SplitForThreads(const std::vector<std::uint32_t>& parents, const std::vector<std::uint32_t>& files,
                           const std::vector<std::uint32_t>& folders, std::size_t threads)
{
    const std::size_t count = parents.size();
    ClearSplit split;
    split.filesTask.assign(count, ClearSplit::OnCaller);
    split.folderTask.assign(count, ClearSplit::OnCaller);
    if (threads <= 1) return split;

    // Each subtree's entries, and whether a node has folders below it; a parent comes first.
    std::vector<std::size_t> weight(count);
    std::vector<bool> hasChild(count, false);
    std::size_t total = 0;
    for (std::size_t n = 0; n < count; ++n) {
        weight[n] = std::size_t{files[n]} + folders[n];
        total += weight[n];
    }
    for (std::size_t n = count; n-- > 0;) {
        if (parents[n] == ClearSplit::NoParent) continue;
        weight[parents[n]] += weight[n];
        hasChild[parents[n]] = true;
    }
    const std::size_t share = std::max<std::size_t>(1, total / (threads * TasksPerThread));

    // Top down: a subtree small enough (or a folder with none below it) is one task; a larger
    // one is split, its own files a task when they are many.
    enum class Part : std::uint8_t { Above, Top, Inside };
    std::vector<Part> part(count);
    std::vector<std::uint32_t> subtree(count, ClearSplit::OnCaller);
    for (std::size_t n = 0; n < count; ++n) {
        const std::uint32_t parent = parents[n];
        if (parent == ClearSplit::NoParent || part[parent] == Part::Above) {
            if (weight[n] <= share || !hasChild[n]) {
                part[n] = Part::Top;
                subtree[n] = split.tasks++;
            } else {
                part[n] = Part::Above;
            }
        } else {
            part[n] = Part::Inside;
            subtree[n] = subtree[parent];
        }
        if (part[n] == Part::Above) {
            if (std::size_t{files[n]} * TasksPerThread >= share) split.filesTask[n] = split.tasks++;
        } else {
            split.filesTask[n] = subtree[n];
        }
        if (part[n] == Part::Inside) split.folderTask[n] = subtree[n];
    }
    return split;
}

}  // namespace scratchwell
