// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClearSplit.h"

#include <gtest/gtest.h>

#include <random>

using scratchwell::ClearSplit;
using scratchwell::SplitForThreads;

namespace {

struct Tree {
    std::vector<std::uint32_t> parents, files, folders;
};

// A tree of count nodes below tops top nodes, each node's parent one made before it, the
// shape (bushy or chained) and the files by seed.
Tree RandomTree(std::uint32_t count, std::uint32_t tops, unsigned seed)
{
    std::mt19937 random(seed);
    Tree tree;
    for (std::uint32_t n = 0; n < count; ++n) {
        const bool top = n < tops;
        const bool chain = random() % 3 == 0;
        tree.parents.push_back(top ? ClearSplit::NoParent : chain ? n - 1 : static_cast<std::uint32_t>(random() % n));
        tree.files.push_back(random() % 5 == 0 ? static_cast<std::uint32_t>(random() % 400) : random() % 4);
        tree.folders.push_back(top ? 0 : 1);
    }
    return tree;
}

// A folder that a task removes has everything below it removed by that task: no other thread
// works below a folder while it goes, and nothing below one removed on the caller is left to it
// wrongly (the caller removes after every task).
TEST(ClearSplitTest, AFolderATaskRemovesHasAllBelowItInThatTask)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        const Tree tree = RandomTree(2000, 1 + seed % 4, seed);
        for (const std::size_t threads : {2u, 8u}) {
            const ClearSplit split = SplitForThreads(tree.parents, tree.files, tree.folders, threads);
            ASSERT_EQ(split.filesTask.size(), tree.parents.size());
            EXPECT_GT(split.tasks, threads);
            for (std::size_t n = 0; n < tree.parents.size(); ++n) {
                EXPECT_TRUE(split.filesTask[n] == ClearSplit::OnCaller || split.filesTask[n] < split.tasks);
                const std::uint32_t parent = tree.parents[n];
                if (parent == ClearSplit::NoParent) continue;
                // A parent's task holds this folder's entries too; a parent on the caller leaves
                // this folder to the caller, or to a task of its own subtree.
                if (split.folderTask[parent] != ClearSplit::OnCaller) {
                    EXPECT_EQ(split.folderTask[n], split.folderTask[parent]) << n;
                    EXPECT_EQ(split.filesTask[n], split.folderTask[parent]) << n;
                }
                if (split.folderTask[n] != ClearSplit::OnCaller) {
                    EXPECT_EQ(split.filesTask[n], split.folderTask[n]) << n;
                    EXPECT_TRUE(split.folderTask[parent] == split.folderTask[n] ||
                                split.filesTask[parent] == split.folderTask[n])
                        << n;
                }
            }
        }
    }
}

TEST(ClearSplitTest, OneThreadLeavesEverythingToTheCaller)
{
    const Tree tree = RandomTree(500, 2, 7);
    const ClearSplit split = SplitForThreads(tree.parents, tree.files, tree.folders, 1);
    EXPECT_EQ(split.tasks, 0u);
    for (std::size_t n = 0; n < tree.parents.size(); ++n) {
        EXPECT_EQ(split.filesTask[n], ClearSplit::OnCaller);
        EXPECT_EQ(split.folderTask[n], ClearSplit::OnCaller);
    }
}

}  // namespace
