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

std::size_t NameBytes(const FolderListing& listing)
{
    std::size_t bytes = 0;
    for (const FolderListing::Item& item : listing.items) bytes += item.length();
    return bytes;
}

}  // namespace

bool KeptListing::Fits(const FolderListing& listing)
{
    constexpr std::size_t most = std::numeric_limits<std::uint32_t>::max() / 2;  // the offsets' room
    return listing.items.size() <= most && NameBytes(listing) <= std::min(most, NameStore::LargestRun);
}

KeptListing::KeptListing(const FolderListing& listing, NameStore& names)
{
    const std::size_t bytes = NameBytes(listing);
    count_ = static_cast<std::uint32_t>(listing.items.size());
    nameBytes_ = static_cast<std::uint32_t>(bytes);
    if (count_ == 0) return;
    const std::size_t units = 1 + count_ + (count_ * sizeof(std::uint32_t) + 7) / 8;
    block_ = std::make_unique_for_overwrite<std::uint64_t[]>(units);
    auto* offsets = reinterpret_cast<std::uint32_t*>(block_.get() + 1 + count_);
    NameStore::Position place = NameStore::NoPosition;
    char* text = names.appendRun(bytes, place);
    block_[0] = place;
    std::uint32_t at = 0;
    for (std::size_t i = 0; i < count_; ++i) {
        const FolderListing::Item& item = listing.items[i];
        block_[1 + i] = item.inode;
        offsets[i] = (at << 1) | (item.folder() ? 1 : 0);
        std::memcpy(text + at, listing.names.data() + item.offset(), item.length());
        at += static_cast<std::uint32_t>(item.length());
    }
}

const std::uint32_t* KeptListing::offsets() const
{
    return reinterpret_cast<const std::uint32_t*>(block_.get() + 1 + count_);
}

ino_t KeptListing::inode(std::size_t index) const
{
    return static_cast<ino_t>(block_[1 + index]);
}

void KeptListing::restore(FolderListing& listing, const NameStore& names) const
{
    listing.items.clear();
    listing.names.clear();
    listing.error = 0;  // only whole listings are kept
    if (count_ == 0) return;
    listing.names.assign(names.at(block_[0]), nameBytes_);
    listing.items.reserve(count_);
    const std::uint32_t* offset = offsets();
    for (std::size_t i = 0; i < count_; ++i) {
        const std::size_t start = offset[i] >> 1;
        const std::size_t end = i + 1 < count_ ? offset[i + 1] >> 1 : nameBytes_;
        listing.items.emplace_back(start, end - start, inode(i), (offset[i] & 1) != 0);
    }
}

void KeptListing::moveNames(const NameStore& from, NameStore& to)
{
    if (count_ == 0) return;
    NameStore::Position moved = NameStore::NoPosition;
    char* text = to.appendRun(nameBytes_, moved);
    std::memcpy(text, from.at(block_[0]), nameBytes_);
    block_[0] = moved;
}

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
            at += e->d_reclen;
            const std::string_view name(e->d_name);
            if (name == "." || name == "..") continue;
            bool folder = e->d_type == DT_DIR;
            if (e->d_type == DT_UNKNOWN) {  // only some file systems leave the type out
                struct stat st {};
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
            key = (key << 8) | (at < name.size() ? static_cast<unsigned char>(name[at]) : 0U);
        }
        keyed.push_back({key, i});
    }
    const auto rest = [&](const Keyed& k) {
        const std::string_view name = listing.name(items[k.index]);
        return name.substr(std::min(name.size(), common + KeyBytes));
    };
    std::sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
        if (a.key != b.key) return a.key < b.key;
        return rest(a) < rest(b);
    });
    std::vector<FolderListing::Item> sorted;
    sorted.reserve(items.size());
    for (const Keyed& k : keyed) sorted.push_back(items[k.index]);
    items.swap(sorted);
}

}  // namespace scratchwell
