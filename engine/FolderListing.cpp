// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderListing.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>

namespace scratchwell {

namespace {

// Reads a folder's entries from an open descriptor into a FolderListing, sorts them by name, and
// packs a listing into one run of bytes in a NameStore from which it can be restored. A run holds
// the names end to end, then the inodes, then the offsets, with the last two in a narrower form
// when their values allow it. Writing, sizing and reading a run all depend on the same two narrow
// flags, so a change to the layout must be made in each of them. A KeptListing holds only counts,
// flags and the run's place, so it needs the store that holds its run to be read again.
std::size_t NameBytes(const FolderListing& listing)
{
    std::size_t bytes = 0;
    for (const FolderListing::Item& item : listing.items) bytes += item.length();
    return bytes;
}

}  // namespace

// Must hold before a KeptListing is built, as the constructor casts counts and sizes to 32 bits
// without checking. The size tested is an upper bound: 12 bytes an entry is a wide inode (8) plus
// a wide offset (4), and the extra 8 is the lowest inode, which only the narrow form stores.
bool KeptListing::Fits(const FolderListing& listing)
{
    constexpr std::size_t most = CountMask;  // the offsets' room
    const std::size_t count = listing.items.size();
    const std::size_t names = NameBytes(listing);
    return count <= most && names <= most && names + sizeof(std::uint64_t) + 12 * count <= NameStore::LargestRun;
}

KeptListing::KeptListing(const FolderListing& listing, NameStore& names)
{
    const std::size_t bytes = NameBytes(listing);
    const std::size_t count = listing.items.size();
    // An empty listing takes no run, and the subtraction of lowest from highest below needs at
    // least one entry.
    if (count == 0) return;
    std::uint64_t lowest = UINT64_MAX;
    std::uint64_t highest = 0;
    for (const FolderListing::Item& item : listing.items) {
        lowest = std::min<std::uint64_t>(lowest, item.inode);
        highest = std::max<std::uint64_t>(highest, item.inode);
    }
    // Inodes are narrow when their spread fits 32 bits, however large they are: 5000000000,
    // 5000000003 and 5000000007 are kept as the lowest in 8 bytes and the steps 0, 3 and 7 in 4
    // each, 20 bytes instead of 24.
    count_ = static_cast<std::uint32_t>(count) | (highest - lowest <= UINT32_MAX ? Narrow : 0);
    // An offset is stored shifted left by one, so 16 bits hold it only up to 32767 name bytes:
    // 32767 * 2 + 1 is 65535.
    nameBytes_ = static_cast<std::uint32_t>(bytes) | (bytes <= UINT16_MAX >> 1 ? Narrow : 0);
    // The run's size comes from count_ and nameBytes_ with their flags, so both are set before
    // this call.
    char* run = names.appendRun(storedBytes(), place_);
    char* inodes = run + bytes;
    char* offsets = inodes + inodeBytes();
    if (narrowInodes()) {
        // Numbers go in and out through memcpy because they follow names of any length and may not
        // be aligned.
        std::memcpy(inodes, &lowest, sizeof lowest);
        inodes += sizeof lowest;
    }
    std::uint32_t at = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const FolderListing::Item& item = listing.items[i];
        // Names are laid down in the order of the items, not as they lie in listing.names, so that
        // each ends where the next begins and no length need be stored.
        std::memcpy(run + at, listing.names.data() + item.offset(), item.length());
        if (narrowInodes()) {
            const auto step = static_cast<std::uint32_t>(item.inode - lowest);
            std::memcpy(inodes + i * sizeof step, &step, sizeof step);
        } else {
            const auto inode = static_cast<std::uint64_t>(item.inode);
            std::memcpy(inodes + i * sizeof inode, &inode, sizeof inode);
        }
        // The low bit tells a folder. A folder "a" followed by a file "bcd" gives the offsets 1
        // (start 0, folder) and 2 (start 1, file).
        const std::uint32_t offset = (at << 1) | (item.folder() ? 1 : 0);
        if (shortOffsets()) {
            const auto small = static_cast<std::uint16_t>(offset);
            std::memcpy(offsets + i * sizeof small, &small, sizeof small);
        } else {
            std::memcpy(offsets + i * sizeof offset, &offset, sizeof offset);
        }
        at += static_cast<std::uint32_t>(item.length());
    }
}

std::size_t KeptListing::inodeBytes() const
{
    return narrowInodes() ? sizeof(std::uint64_t) + size() * sizeof(std::uint32_t) : size() * sizeof(std::uint64_t);
}

std::size_t KeptListing::storedBytes() const
{
    if (size() == 0) return 0;
    return nameBytes() + inodeBytes() + size() * (shortOffsets() ? sizeof(std::uint16_t) : sizeof(std::uint32_t));
}

// The index is not checked and must be below size().
ino_t KeptListing::inode(const NameStore& names, std::size_t index) const
{
    const char* inodes = names.at(place_) + nameBytes();
    if (!narrowInodes()) {
        std::uint64_t inode = 0;
        std::memcpy(&inode, inodes + index * sizeof inode, sizeof inode);
        return static_cast<ino_t>(inode);
    }
    std::uint64_t lowest = 0;
    std::uint32_t step = 0;
    std::memcpy(&lowest, inodes, sizeof lowest);
    std::memcpy(&step, inodes + sizeof lowest + index * sizeof step, sizeof step);
    return static_cast<ino_t>(lowest + step);
}

void KeptListing::restore(FolderListing& listing, const NameStore& names) const
{
    listing.items.clear();
    listing.names.clear();
    listing.error = 0;  // only whole listings are kept
    const std::size_t count = size();
    if (count == 0) return;
    const char* run = names.at(place_);
    listing.names.assign(run, nameBytes());
    listing.items.reserve(count);
    const char* offsets = run + nameBytes() + inodeBytes();
    const auto offsetAt = [&](std::size_t i) -> std::uint32_t {
        if (shortOffsets()) {
            std::uint16_t small = 0;
            std::memcpy(&small, offsets + i * sizeof small, sizeof small);
            return small;
        }
        std::uint32_t offset = 0;
        std::memcpy(&offset, offsets + i * sizeof offset, sizeof offset);
        return offset;
    };
    std::uint32_t offset = offsetAt(0);
    for (std::size_t i = 0; i < count; ++i) {
        // The last name has no offset after it and ends with the name bytes: for "a" and "bcd"
        // next is 4 << 1 = 8, so "bcd" starts at 1 and is 4 - 1 = 3 long.
        const std::uint32_t next = i + 1 < count ? offsetAt(i + 1) : static_cast<std::uint32_t>(nameBytes()) << 1;
        const std::size_t start = offset >> 1;
        listing.items.emplace_back(start, (next >> 1) - start, inode(names, i), (offset & 1) != 0);
        offset = next;
    }
}

// Copies the run byte for byte, which works because nothing in it depends on its place. The old
// place is needed to read from the old store, so place_ changes last.
void KeptListing::moveNames(const NameStore& from, NameStore& to)
{
    if (size() == 0) return;
    NameStore::Position moved = NameStore::NoPosition;
    char* run = to.appendRun(storedBytes(), moved);
    std::memcpy(run, from.at(place_), storedBytes());
    place_ = moved;
}

// The descriptor stays open and belongs to the caller. When a read fails midway, error is set and
// the entries read until then stay in the listing, sorted; when the seek fails, the listing is
// empty.
void ReadFolderListing(int fd, FolderListing& listing, bool fresh)
{
    listing.names.clear();
    listing.items.clear();
    // Straight from the descriptor into a buffer on this thread's stack: a DIR of its own
    // would cost a descriptor and an allocation for every folder, and the scan's readers
    // would wait for each other in the descriptor table and the heap. From the start unless
    // fresh, as the descriptor may have been read before.
    listing.error = 0;
    if (!fresh && ::lseek(fd, 0, SEEK_SET) != 0) {
        listing.error = errno;
        return;
    }
    alignas(dirent64) char buffer[32768];
    for (;;) {
        const ssize_t n = ::getdents64(fd, buffer, sizeof buffer);
        if (n < 0) listing.error = errno;
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const dirent64*>(buffer + at);
            // Records differ in length, and the step is taken before any continue below, which
            // would otherwise meet the same record again.
            at += e->d_reclen;
            const std::string_view name(e->d_name);
            if (name == "." || name == "..") continue;
            bool folder = e->d_type == DT_DIR;
            if (e->d_type == DT_UNKNOWN) {  // only some file systems leave the type out
                struct stat st {};
                // A symbolic link to a folder is not followed and so counts as no folder. An entry
                // that cannot be examined for a reason other than ENOENT is still listed, as no
                // folder.
                if (::fstatat(fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
                    if (errno == ENOENT) continue;  // gone meanwhile
                } else {
                    folder = S_ISDIR(st.st_mode);
                }
            }
            listing.items.emplace_back(listing.names.size(), name.size(), e->d_ino, folder);
            listing.names.append(name);
        }
    }
    SortByName(listing);
}

// Reorders only the items; the name bytes stay where they are, so the items' offsets remain valid.
void SortByName(FolderListing& listing)
{
    std::vector<FolderListing::Item>& items = listing.items;
    const auto byName = [&listing](const FolderListing::Item& a, const FolderListing::Item& b) {
        return listing.name(a) < listing.name(b);
    };
    // A small folder's few comparisons cost less than the keys would.
    constexpr std::size_t FewItems = 64;
    if (items.size() < FewItems) {
        std::sort(items.begin(), items.end(), byName);
        return;
    }
    // Names of one folder often differ only after a long common start ("file-00123.tmp"): each
    // is given the 8 bytes that follow the start all of them share, as one number that orders
    // as the bytes do (a name that ends there is padded with 0, which no name holds, so it
    // comes first, as a shorter name does). Only names with equal numbers compare the rest.
    const std::string_view first = listing.name(items.front());
    // The list has at least FewItems entries here, so front() exists. The shared start can only
    // shrink from the first name's whole length, and most keeps the comparison within both names.
    std::size_t common = first.size();
    for (const FolderListing::Item& item : items) {
        const std::string_view name = listing.name(item);
        const std::size_t most = std::min(common, name.size());
        common = static_cast<std::size_t>(
            std::mismatch(first.begin(), first.begin() + static_cast<std::ptrdiff_t>(most), name.begin()).first -
            first.begin());
        if (common == 0) break;
    }
    constexpr std::size_t KeyBytes = sizeof(std::uint64_t);
    struct Keyed {
        std::uint64_t key;
        std::size_t index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string_view name = listing.name(items[i]);
        std::uint64_t key = 0;
        for (std::size_t b = 0; b < KeyBytes; ++b) {
            const std::size_t at = common + b;
            // The first byte ends up highest, and bytes count as unsigned, as they do when string
            // views are compared. With nothing in common, "ab" gives 0x6162000000000000 and "abc"
            // 0x6162630000000000, so "ab" comes first.
            key = (key << 8) | (at < name.size() ? static_cast<unsigned char>(name[at]) : 0U);
        }
        keyed.push_back({key, i});
    }
    const auto rest = [&](const Keyed& k) {
        const std::string_view name = listing.name(items[k.index]);
        // substr throws when its start lies past the end, hence the min; a name that ended within
        // its key has an empty rest.
        return name.substr(std::min(name.size(), common + KeyBytes));
    };
    std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        if (a.key != b.key) return a.key < b.key;
        return rest(a) < rest(b);
    });
    // The indexes refer to the old order, so items must stay unchanged until the last one is
    // copied.
    std::vector<FolderListing::Item> sorted;
    sorted.reserve(items.size());
    for (const Keyed& k : keyed) sorted.push_back(items[k.index]);
    items.swap(sorted);
}

}  // namespace scratchwell
