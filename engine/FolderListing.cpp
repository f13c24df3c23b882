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

void ReadFolderListing(int fd, FolderListing& listing)
{
    listing.names.clear();
    listing.items.clear();
    // Straight from the descriptor into a buffer on this thread's stack: a DIR of its own
    // would cost a descriptor and an allocation for every folder, and the scan's readers
    // would wait for each other in the descriptor table and the heap. From the start, as
    // the descriptor may have been read before.
    listing.error = 0;
    if (::lseek(fd, 0, SEEK_SET) != 0) {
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
    std::sort(listing.items.begin(), listing.items.end(),
              [&listing](const FolderListing::Item& a, const FolderListing::Item& b) {
                  return listing.name(a) < listing.name(b);
              });
}

}  // namespace scratchwell
