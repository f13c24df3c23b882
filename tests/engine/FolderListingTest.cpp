// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderListing.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "TempTree.h"

using scratchwell::FolderListing;

namespace {

// Checks that the items of a folder listing come out in the order of their names' bytes, first for
// listings built in memory and then for a folder read from disk. ListingOf packs names into one
// run of characters with an item for each, SortByName puts the listing in order, and NamesOf reads
// the names back in item order for comparison with a std::sort of the same names. The disk test
// skips the packing and lets ReadFolderListing fill the listing from an open folder.
FolderListing ListingOf(const std::vector<std::string>& names)
{
    FolderListing listing;
    for (const std::string& name : names) {
        // The offset is the length of the names packed so far, so the item must be added before
        // its name: "ab" and "c" give offset 0 with length 2, then offset 2 with length 1.
        listing.items.emplace_back(listing.names.size(), name.size(), 1, false);
        listing.names += name;
    }
    return listing;
}

std::vector<std::string> NamesOf(const FolderListing& listing)
{
    std::vector<std::string> names;
    for (const FolderListing::Item& item : listing.items) names.emplace_back(listing.name(item));
    return names;
}

std::vector<std::string> Numbered(const std::string& before, int count, const std::string& after)
{
    std::vector<std::string> names;
    for (int n = 0; n < count; ++n) {
        std::string number = std::to_string(n);
        // Padding to five digits makes number order and byte order agree: 7 becomes 00007. The
        // count must stay at or below 100000, since a sixth digit would wrap 5 - number.size().
        names.push_back(before + std::string(5 - number.size(), '0') + number + after);
    }
    return names;
}

// The order is that of the names' bytes, taken as unsigned, whatever the names share: a long
// common start, names that end inside the eight bytes after it or are the start of others,
// names equal for those eight bytes and different after, bytes above 0x7f, few names or many.
TEST(FolderListingTest, SortsByTheBytesOfTheNames)
{
    std::vector<std::vector<std::string>> rows;
    rows.push_back(Numbered("file-", 300, ".tmp"));
    rows.push_back({"b", "a", "\xc3\xa9", "A", "~", "\x7f", "\x80"});  // fewer than the keys pay for
    std::vector<std::string> ends;
    for (const char* start : {"same", "same-", "other"})
        for (std::size_t length = 0; length <= 18; ++length)
            for (const char last : {'a', 'z', '\xff'})
                ends.push_back(std::string(start) + std::string(length, 'x') + last);
    ends.push_back("same");
    ends.push_back("samex");
    rows.push_back(ends);
    // After the shared start one group goes on with '-' (0x2d) and the other with '0' (0x30), so
    // the first group sorts wholly before the second.
    std::vector<std::string> tails = Numbered("long-common-start-12345678-", 100, "");
    for (const std::string& name : Numbered("long-common-start-12345678", 40, "-\xfe")) tails.push_back(name);
    rows.push_back(tails);
    std::vector<std::string> firstIsStart = Numbered("start", 90, "");
    firstIsStart.insert(firstIsStart.begin(), "start");
    rows.push_back(firstIsStart);
    std::vector<std::string> high;
    for (int c = 1; c < 256; ++c) high.push_back(std::string("h") + static_cast<char>(c) + "x");
    rows.push_back(high);

    std::mt19937 random(7);
    for (const std::vector<std::string>& names : rows) {
        std::vector<std::string> expected = names;
        // std::string compares its characters as unsigned bytes, so \x80 comes after \x7f here
        // even where char is signed.
        std::sort(expected.begin(), expected.end());
        std::vector<std::string> shuffled = names;
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        FolderListing listing = ListingOf(shuffled);
        scratchwell::SortByName(listing);
        EXPECT_EQ(NamesOf(listing), expected) << names.size() << " names, the first " << names.front();
    }
}

class FolderListingOnDisk : public TempTree {};

// A folder read from disk comes sorted, each name with its own kind.
TEST_F(FolderListingOnDisk, AFolderOfManyNamesIsReadInByteOrder)
{
    std::vector<std::string> names = Numbered("entry-", 150, ".part");
    for (const std::string& name : Numbered("entry-", 20, "\xe2\x82\xac")) names.push_back(name);
    for (const std::string& name : names) {
        // The name is joined to base_ without a separator, so base_ has to end in a slash for the
        // file to land inside the folder.
        const int fd = ::open((base_ + name).c_str(), O_CREAT | O_WRONLY, 0600);
        ASSERT_GE(fd, 0) << name;
        ::close(fd);
    }
    ASSERT_EQ(::mkdir((base_ + "entry-00042.dir").c_str(), 0700), 0);
    names.push_back("entry-00042.dir");
    const int folder = ::open(base_.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(folder, 0);
    FolderListing listing;
    scratchwell::ReadFolderListing(folder, listing, true);
    ::close(folder);
    std::sort(names.begin(), names.end());
    // The comparison is exact: 170 files and one folder, with no "." or ".." and nothing else in
    // the test folder.
    EXPECT_EQ(NamesOf(listing), names);
    for (const FolderListing::Item& item : listing.items)
        EXPECT_EQ(item.folder(), listing.name(item) == "entry-00042.dir") << listing.name(item);
}

}  // namespace
