// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace scratchwell {

// Names kept one after another in blocks that never move once written: growing never copies
// what is held (a string grown to a tree's names holds them twice while it is copied into a
// larger buffer), and a position stays valid as long as the store, or a fork of it, lives.
//
// A scan's lists and the scan cache hold their names in one store: the cache's listings and
// the lists' entries are positions in the same blocks, so that a name is held once. A fork
// reads every name of the store it came from (sharing its blocks) and writes only into blocks
// of its own, so the next scan's lists can reuse the names of folders that did not change while
// the lists shown are read on other threads.
class NameStore final {
public:
    using Position = std::uint64_t;  // a block's index in the upper bits, the offset in the lower
    static constexpr unsigned OffsetBits = 28;
    static constexpr std::size_t LargestRun = (std::size_t{1} << OffsetBits) - 1;
    static constexpr Position NoPosition = ~Position{0};
    static constexpr std::size_t FirstBlockBytes = 4096;
    static constexpr std::size_t BlockBytes = std::size_t{1} << 20;

    NameStore() = default;
    NameStore(const NameStore&) = delete;
    NameStore& operator=(const NameStore&) = delete;

    // Room for bytes one after another in one block; write them at the pointer returned.
    char* appendRun(std::size_t bytes, Position& position)
    {
        if (bytes > LargestRun) throw std::length_error("names longer than a store's block");
        if (!lastOwn_ || blockUsed_ + bytes > blockSize_) newBlock(bytes);
        position = Position{blocks_.size() - 1} << OffsetBits | blockUsed_;
        char* at = bases_.back() + blockUsed_;
        blockUsed_ += bytes;
        ownBytes_ += bytes;
        return at;
    }
    Position append(std::string_view bytes)
    {
        Position position = NoPosition;
        char* at = appendRun(bytes.size(), position);
        if (!bytes.empty()) std::memcpy(at, bytes.data(), bytes.size());
        return position;
    }

    const char* at(Position position) const
    {
        return bases_[position >> OffsetBits] + (position & ((Position{1} << OffsetBits) - 1));
    }

    // A store that reads every name of this one and writes new ones into blocks of its own.
    std::shared_ptr<NameStore> fork() const
    {
        auto forked = std::make_shared<NameStore>();
        forked->blocks_ = blocks_;
        forked->bases_ = bases_;
        forked->inheritedBytes_ = inheritedBytes_ + ownBytes_;
        forked->nextBlock_ = nextBlock_;
        return forked;
    }

    // The bytes of names written here, and with those of the stores it was forked from.
    std::size_t ownBytes() const { return ownBytes_; }
    std::size_t usedBytes() const { return inheritedBytes_ + ownBytes_; }

    // Gives back the unused end of the last block: a scan's lists are kept long and not added to.
    void trim()
    {
        if (!lastOwn_ || blockUsed_ == blockSize_ || blocks_.back().use_count() > 1) return;
        auto exact = std::make_shared_for_overwrite<char[]>(std::max<std::size_t>(blockUsed_, 1));
        std::memcpy(exact.get(), bases_.back(), blockUsed_);
        bases_.back() = exact.get();
        blocks_.back() = std::move(exact);
        blockSize_ = blockUsed_;
    }

private:
    void newBlock(std::size_t bytes)
    {
        // Small stores stay small: blocks double from a page up to a MiB.
        const std::size_t size = std::min(LargestRun, std::max(nextBlock_, bytes));
        nextBlock_ = std::min(BlockBytes, nextBlock_ * 2);
        blocks_.push_back(std::make_shared_for_overwrite<char[]>(size));
        bases_.push_back(blocks_.back().get());
        blockSize_ = size;
        blockUsed_ = 0;
        lastOwn_ = true;
        if (blocks_.size() > (std::size_t{1} << (64 - OffsetBits - 16)))
            throw std::length_error("more names than a store can place");
    }

    std::vector<std::shared_ptr<char[]>> blocks_;
    std::vector<char*> bases_;  // blocks_' bytes, read without a look at the shared pointers
    std::size_t blockSize_ = 0;
    std::size_t blockUsed_ = 0;
    std::size_t nextBlock_ = FirstBlockBytes;
    std::size_t inheritedBytes_ = 0;
    std::size_t ownBytes_ = 0;
    bool lastOwn_ = false;  // the last block is this store's own, and may be written to
};

}  // namespace scratchwell
