// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderIndex.h"
#include "FolderListing.h"
#include "NameBlocks.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using scratchwell::FolderIndex;
using scratchwell::FolderListing;
using scratchwell::KeptListing;
using scratchwell::NameStore;

namespace {

struct Entry {
    std::string name;
    ino_t inode;
    bool folder;
};

FolderListing ListingOf(const std::vector<Entry>& entries)
{
    FolderListing listing;
    for (const Entry& entry : entries) {
        listing.items.emplace_back(listing.names.size(), entry.name.size(), entry.inode, entry.folder);
        listing.names += entry.name;
    }
    return listing;
}

// A kept listing gives back every name, inode and folder bit as read, whichever way its inodes
// and offsets are packed: steps or whole inodes, short or long offsets, in a store that also
// holds other runs before it.
TEST(KeptListingTest, GivesBackTheListingAsItWasRead)
{
    const std::string longName(200, 'n');
    std::vector<Entry> manyLong;  // more than 32 KiB of names: offsets of 4 bytes
    for (int i = 0; i < 200; ++i) manyLong.push_back({longName + std::to_string(1000 + i), ino_t(900 + i), i % 3 == 0});
    const struct {
        const char* name;
        std::vector<Entry> entries;
    } rows[] = {
        {"empty", {}},
        {"one file", {{"f", 12, false}}},
        {"close inodes", {{"a", 1'000'003, true}, {"b", 1'000'001, false}, {"c", 1'000'002, false}}},
        {"inodes four billion apart", {{"a", 5, false}, {"b", ino_t(5) + (ino_t(1) << 32), true}}},
        {"the largest inodes", {{"a", ~ino_t(0), true}, {"b", 0, false}, {"c", ino_t(1) << 63, false}}},
        {"names of 32 KiB and more", manyLong},
    };
    NameStore names;
    names.append("before");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const FolderListing read = ListingOf(row.entries);
        ASSERT_TRUE(KeptListing::Fits(read));
        KeptListing kept(read, names);
        names.append("after");  // another run right behind it must not change it
        FolderListing back;
        back.error = 5;
        kept.restore(back, names);
        EXPECT_EQ(back.error, 0);
        ASSERT_EQ(back.items.size(), read.items.size());
        ASSERT_EQ(kept.size(), read.items.size());
        for (std::size_t i = 0; i < read.items.size(); ++i) {
            EXPECT_EQ(back.name(back.items[i]), read.name(read.items[i]));
            EXPECT_EQ(back.items[i].inode, read.items[i].inode);
            EXPECT_EQ(kept.inode(names, i), read.items[i].inode);
            EXPECT_EQ(back.items[i].folder(), read.items[i].folder());
        }
        // Moved into another store, it reads the same from there alone.
        NameStore other;
        kept.moveNames(names, other);
        FolderListing moved;
        kept.restore(moved, other);
        EXPECT_EQ(moved.names, back.names);
        ASSERT_EQ(moved.items.size(), back.items.size());
        for (std::size_t i = 0; i < moved.items.size(); ++i) EXPECT_EQ(moved.items[i].inode, back.items[i].inode);
    }
}

// The index finds every entry by its key after growing far past its first size, also when
// many keys share a hash or neighbouring slots, and finds nothing for a key never added.
TEST(FolderIndexTest, FindsEveryEntryAfterGrowingWithCollidingKeys)
{
    struct Key {
        std::uint64_t inode;
        std::uint64_t volume;
    };
    const struct {
        const char* name;
        std::uint64_t (*hash)(const Key&);
    } rows[] = {
        {"mixed", [](const Key& key) { return FolderIndex::Hash(key.inode, key.volume); }},
        {"one hash for all", [](const Key&) { return std::uint64_t{7}; }},
        {"neighbouring hashes", [](const Key& key) { return key.inode % 64; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<Key> keys;
        // The same inodes on two volumes: only the whole key tells them apart.
        for (std::uint64_t inode = 1; inode <= 1500; ++inode)
            for (std::uint64_t volume = 0; volume < 2; ++volume) keys.push_back({inode, volume});
        FolderIndex index;
        const auto hashOf = [&](FolderIndex::Entry entry) { return row.hash(keys[entry]); };
        for (std::size_t i = 0; i < keys.size(); ++i)
            index.insert(row.hash(keys[i]), static_cast<FolderIndex::Entry>(i), hashOf);
        EXPECT_EQ(index.size(), keys.size());
        const auto find = [&](const Key& key) {
            return index.find(row.hash(key), [&](FolderIndex::Entry entry) {
                return keys[entry].inode == key.inode && keys[entry].volume == key.volume;
            });
        };
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const auto found = find(keys[i]);
            ASSERT_TRUE(found.has_value()) << i;
            EXPECT_EQ(*found, i);
        }
        EXPECT_FALSE(find({1501, 0}).has_value());
        EXPECT_FALSE(find({1, 2}).has_value());
        index.reset();
        EXPECT_FALSE(find(keys[0]).has_value());
    }
}

}  // namespace
