// SPDX-License-Identifier: GPL-3.0-or-later
#include "FoundPaths.h"
#include "NameBlocks.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using scratchwell::FoundPaths;

namespace {

// Whatever goes in comes out the same, in order, whether the folders' texts are shared by
// neighbours or not: names with bytes that are no UTF-8, folder paths (ending with "/"), a
// path with no "/" at all, a name longer than any file system allows.
TEST(FoundPathsTest, GivesBackEveryPathAsItWasAdded)
{
    const std::vector<std::string> rows[] = {
        {},
        {"/w/a", "/w/b", "/w/sub/c", "/w/a"},
        {"/w/sub/", "/w/sub/inner/", "/w/other/", "/v/"},
        {"/w/\xff\xfe", "/w/caf\xc3\xa9", std::string("/w/nul\0in", 9)},
        {"relative", "/", "", "/w//double"},
        {"/w/" + std::string(17'000'000, 'n'), "/w/short"},
    };
    for (const auto& paths : rows) {
        const FoundPaths list(paths);
        ASSERT_EQ(list.size(), paths.size());
        EXPECT_EQ(std::vector<std::string>(list.begin(), list.end()), paths);
        std::vector<std::string> backwards(list.rbegin(), list.rend());
        EXPECT_EQ(std::vector<std::string>(backwards.rbegin(), backwards.rend()), paths);
        for (std::size_t i = 0; i < paths.size(); ++i)
            EXPECT_EQ(std::string(list.folderOf(i)) + std::string(list.nameOf(i)), paths[i]);
    }
}

// Appended by folder and name, as the scan does: the folder's text is held once for its run.
TEST(FoundPathsTest, NeighboursInOneFolderShareItsText)
{
    const std::string folder = "/a/rather/long/folder/name/that/files/share/";
    FoundPaths list;
    for (int i = 0; i < 1000; ++i) list.push_back(folder, std::string("f").append(std::to_string(i)));
    EXPECT_EQ(list[999], folder + "f999");
    EXPECT_EQ(list.folderOf(0), folder);
    EXPECT_LT(list.heldBytes(), 1000 * (folder.size() + 4));  // not a path string each
}

TEST(FoundPathsTest, EraseKeepsTheOrderOfWhatStaysAndCompareSeesPathsOnly)
{
    FoundPaths list({"/w/a", "/w/b", "/w/c/", "/w/c/d", "/x/e"});
    const std::size_t removed =
        list.eraseIf([](const std::string& path, std::size_t index) { return index == 0 || path.ends_with('/'); });
    EXPECT_EQ(removed, 2U);
    EXPECT_EQ(list, FoundPaths({"/w/b", "/w/c/d", "/x/e"}));
    // The same paths parted otherwise are equal; other paths of the same length are not.
    FoundPaths parted;
    parted.push_back("/w/", "b");
    parted.push_back("/w/c/", "d");
    parted.push_back("/", "x/e");
    EXPECT_EQ(list, parted);
    EXPECT_NE(list, FoundPaths({"/w/b", "/w/c/d", "/x/f"}));
    list.clear();
    EXPECT_TRUE(list.empty());
}

// A copy shares the bytes until either changes; a change to one leaves the other as it was.
TEST(FoundPathsTest, CopiesShareUntilOneChanges)
{
    FoundPaths original({"/w/a", "/w/b", "/w/c/"});
    const FoundPaths copy = original;
    EXPECT_EQ(copy.identity(), original.identity());
    original.push_back("/w/", "d");
    original.eraseIf([](const std::string& path, std::size_t) { return path == "/w/a"; });
    EXPECT_NE(copy.identity(), original.identity());
    EXPECT_EQ(copy, FoundPaths({"/w/a", "/w/b", "/w/c/"}));
    EXPECT_EQ(original, FoundPaths({"/w/b", "/w/c/", "/w/d"}));
    FoundPaths emptied = copy;
    emptied.clear();
    EXPECT_TRUE(emptied.empty());
    EXPECT_EQ(copy.size(), 3U);
}

}  // namespace

TEST(NameStoreTest, NamesComeBackAcrossBlocksAndForks)
{
    // Enough names for several blocks, of lengths that leave each block's end unused.
    using scratchwell::NameStore;
    auto store = std::make_shared<NameStore>();
    std::vector<std::string> names;
    std::vector<NameStore::Position> positions;
    const auto fill = [&](NameStore& into, std::size_t bytes) {
        for (std::size_t n = names.size(); into.ownBytes() < bytes; ++n) {
            names.push_back(std::string(n % 200 + 1, static_cast<char>('a' + n % 26)) + std::to_string(n));
            positions.push_back(into.append(names.back()));
        }
    };
    fill(*store, 3 * NameStore::BlockBytes);
    const std::size_t before = names.size();
    // A fork reads all of them and writes its own; the store it came from still reads its own
    // and may go on writing without touching the fork's.
    const std::shared_ptr<NameStore> fork = store->fork();
    fill(*fork, NameStore::BlockBytes);
    const std::string later = "written after the fork";
    const NameStore::Position laterAt = store->append(later);
    for (std::size_t n = 0; n < names.size(); ++n) {
        ASSERT_EQ(std::string_view(fork->at(positions[n]), names[n].size()), names[n]) << n;
        if (n < before) {
            ASSERT_EQ(std::string_view(store->at(positions[n]), names[n].size()), names[n]) << n;
        }
    }
    EXPECT_EQ(std::string_view(store->at(laterAt), later.size()), later);
    EXPECT_GE(positions[before - 1] >> NameStore::OffsetBits, 2u);  // the names did fill more than two blocks
    EXPECT_GT(positions[before] >> NameStore::OffsetBits, positions[before - 1] >> NameStore::OffsetBits);
    EXPECT_EQ(fork->usedBytes(), store->usedBytes() - later.size() + fork->ownBytes());
}

// A chain of folders as a scan finds it, with a file in each: every name is held once, so the
// bytes grow with the depth, not with its square, and the paths read back whole.
TEST(FoundPathsTest, ADeepChainHoldsEachNameOnce)
{
    constexpr std::size_t depth = 20'000;
    const std::string name(40, 'd');
    FoundPaths folders;
    FoundPaths files;
    files.shareTreeWith(folders);
    FoundPaths::Node node = folders.topNode("/w/");
    for (std::size_t level = 0; level < depth; ++level) {
        node = folders.pushFolder(node, name);
        files.pushFile(node, "f");
    }
    EXPECT_LT(folders.heldBytes(), 2 * depth * (name.size() + 2 + 3 * 12));  // room for growing, too
    std::string expected = "/w/";
    for (std::size_t level = 0; level < 3; ++level) expected += name + "/";
    EXPECT_EQ(folders[2], expected);
    EXPECT_EQ(files[2], expected + "f");
    EXPECT_EQ(files.folderNodeOf(2), folders.nodeOf(2));
    EXPECT_EQ(folders.folderOf(2), expected.substr(0, expected.size() - name.size() - 1));
    EXPECT_EQ(files[depth - 1].size(), 3 + depth * (name.size() + 1) + 1);
}
