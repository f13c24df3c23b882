// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NameBlocks.h"

#include <sys/types.h>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace scratchwell {

// The entries of one folder as read from disk: names one after another, and views of them
// sorted by bytes, each with its inode and whether it is a folder (never following a link).
// Listings of every folder of a tree are kept between scans, so an item is 16 bytes.
struct FolderListing {
    class Item {
    public:
        Item(std::size_t offset, std::size_t length, ino_t entryInode, bool folder)
            : inode(entryInode), packed_((offset << 17) | (length << 1) | (folder ? 1 : 0))
        {
        }
        std::size_t offset() const { return static_cast<std::size_t>(packed_ >> 17); }
        std::size_t length() const { return (packed_ >> 1) & 0xffff; }  // names have at most 255 bytes
        bool folder() const { return (packed_ & 1) != 0; }

        ino_t inode;  // as the listing gave it

    private:
        std::uint64_t packed_;
    };
    std::string names;
    std::vector<Item> items;
    // The errno that ended the reading early (the items are what could be read), else 0.
    int error = 0;

    std::string_view name(const Item& item) const { return {names.data() + item.offset(), item.length()}; }
};

// A listing as a scan cache keeps it, for every folder of a tree: one run of bytes in a
// NameStore with the names one after another in the listing's order (so that a name ends
// where the next one starts, and the found lists share them), then each entry's inode, then
// each entry's name offset (its lowest bit: a folder). The inodes of one folder lie close
// together, so they are kept as 4-byte steps above the lowest when they can be, and the
// offsets in 2 bytes when the names allow: 6 bytes an entry beside the name in most folders,
// where a FolderListing needs 16 bytes and the name in two blocks.
class KeptListing {
public:
    KeptListing() = default;
    // listing must fit: at most 2 GiB of names and as many entries, and the run within one
    // block of a store. Its names and entries are written into names.
    KeptListing(const FolderListing& listing, NameStore& names);
    static bool Fits(const FolderListing& listing);

    std::size_t size() const { return count_ & CountMask; }
    std::size_t nameBytes() const { return nameBytes_ & CountMask; }
    // The bytes of its run in the store.
    std::size_t storedBytes() const;
    // names: the store it was written into, or a fork of it.
    ino_t inode(const NameStore& names, std::size_t index) const;
    // Where the names stand in the store they were written into.
    NameStore::Position namesAt() const { return size() == 0 ? NameStore::NoPosition : place_; }
    // Writes the listing into listing (replacing what it held); names is the store, or a fork of it.
    void restore(FolderListing& listing, const NameStore& names) const;
    // Writes the run again, from the store from into to (which then holds it alone).
    void moveNames(const NameStore& from, NameStore& to);

private:
    static constexpr std::uint32_t CountMask = UINT32_MAX >> 1;
    static constexpr std::uint32_t Narrow = ~CountMask;  // in count_: inodes as steps; in nameBytes_: 2-byte offsets
    bool narrowInodes() const { return (count_ & Narrow) != 0; }
    bool shortOffsets() const { return (nameBytes_ & Narrow) != 0; }
    std::size_t inodeBytes() const;

    NameStore::Position place_ = NameStore::NoPosition;
    std::uint32_t count_ = 0;
    std::uint32_t nameBytes_ = 0;
};

// Reads the folder behind fd into listing, sorted by name bytes; fd stays open and usable.
// A folder that cannot be read leaves the listing empty; a read error ends it with what was
// read so far. Either way listing.error says why. fresh: fd was opened for this and never
// read, so it need not be wound back to the start first.
void ReadFolderListing(int fd, FolderListing& listing, bool fresh = false);

// Sorts the listing's items by the bytes of their names (as ReadFolderListing leaves them).
void SortByName(FolderListing& listing);

}  // namespace scratchwell
