// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace scratchwell {

// Names kept one after another, each followed by a NUL, in blocks of at least a MiB. Growing
// never moves what is held: a string grown to a tree's file names holds them twice (and more)
// while it is copied into a larger buffer. A position stays valid until clear().
class NameBlocks final {
public:
    static constexpr std::size_t BlockBytes = std::size_t{1} << 20;

    // Appends name and returns its position.
    std::uint64_t append(std::string_view name)
    {
        if (blocks_.empty() || used_.back() + name.size() + 1 > sizes_.back()) {
            const std::size_t size = std::max(BlockBytes, name.size() + 1);
            blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
            sizes_.push_back(size);
            used_.push_back(0);
        }
        char* at = blocks_.back().get() + used_.back();
        std::memcpy(at, name.data(), name.size());
        at[name.size()] = '\0';
        const std::uint64_t position = Position(blocks_.size() - 1, used_.back());
        used_.back() += name.size() + 1;
        return position;
    }

    std::string_view at(std::uint64_t position) const
    {
        return blocks_[position >> OffsetBits].get() + Offset(position);
    }

    // The position of the name appended after the one at position, which is name.
    std::uint64_t next(std::uint64_t position, std::string_view name) const
    {
        const std::size_t block = position >> OffsetBits;
        const std::size_t offset = Offset(position) + name.size() + 1;
        return offset < used_[block] ? Position(block, offset) : Position(block + 1, 0);
    }

    void clear()
    {
        blocks_.clear();
        sizes_.clear();
        used_.clear();
    }

private:
    static constexpr unsigned OffsetBits = 32;
    static std::uint64_t Position(std::size_t block, std::size_t offset)
    {
        return (static_cast<std::uint64_t>(block) << OffsetBits) | offset;
    }
    static std::size_t Offset(std::uint64_t position) { return position & ((std::uint64_t{1} << OffsetBits) - 1); }

    std::vector<std::unique_ptr<char[]>> blocks_;
    std::vector<std::size_t> sizes_;
    std::vector<std::size_t> used_;
};

}  // namespace scratchwell
