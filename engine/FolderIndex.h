// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

namespace scratchwell {

// Finds an entry of a list by its key's hash: an open-addressing table of 4-byte slots, each
// the entry's place in the list, probed linearly. The keys stay in the list; the table holds
// no copy of them, so a tree's folders cost one slot each (and the room left free) beside
// their records. At most three quarters of the slots are used; the table doubles past that.
class FolderIndex final {
public:
    using Entry = std::uint32_t;
    static constexpr std::size_t MostEntries = UINT32_MAX - 1;

    // Room for count entries without growing; forgets what the table held.
    void reset(std::size_t count = 0)
    {
        std::size_t wanted = 0;
        if (count > 0) {
            wanted = 16;
            while (wanted / 4 * 3 < count) wanted *= 2;
        }
        slots_ = wanted > 0 ? std::make_unique<Entry[]>(wanted) : nullptr;  // zero: empty
        mask_ = wanted > 0 ? wanted - 1 : 0;
        used_ = 0;
    }
    std::size_t size() const { return used_; }

    // Adds entry under hash; hashOf(entry) gives the hash of an entry added before, for growing.
    template <class HashOf>
    void insert(std::uint64_t hash, Entry entry, const HashOf& hashOf)
    {
        if (!slots_ || used_ + 1 > (mask_ + 1) / 4 * 3) grow(hashOf);
        place(hash, entry);
        ++used_;
    }

    // The first entry added under hash for which matches(entry) holds.
    template <class Matches>
    std::optional<Entry> find(std::uint64_t hash, const Matches& matches) const
    {
        if (!slots_) return std::nullopt;
        for (std::size_t at = hash & mask_;; at = (at + 1) & mask_) {
            const Entry slot = slots_[at];
            if (slot == 0) return std::nullopt;
            if (matches(slot - 1)) return slot - 1;
        }
    }

    // Mixes the bits of a key's parts, so that neighbouring inodes spread over the table.
    static std::uint64_t Hash(std::uint64_t a, std::uint64_t b)
    {
        std::uint64_t x = a ^ (b * 0x9e3779b97f4a7c15ULL);
        x ^= x >> 30;
        x *= 0xbf58476d1ce4e5b9ULL;
        x ^= x >> 27;
        x *= 0x94d049bb133111ebULL;
        return x ^ (x >> 31);
    }

private:
    void place(std::uint64_t hash, Entry entry)
    {
        std::size_t at = hash & mask_;
        while (slots_[at] != 0) at = (at + 1) & mask_;
        slots_[at] = entry + 1;
    }

    template <class HashOf>
    void grow(const HashOf& hashOf)
    {
        const std::size_t oldSlots = slots_ ? mask_ + 1 : 0;
        std::unique_ptr<Entry[]> old = std::move(slots_);
        const std::size_t used = used_;
        reset(std::max<std::size_t>(used + 1, oldSlots));
        for (std::size_t i = 0; i < oldSlots; ++i)
            if (old[i] != 0) place(hashOf(old[i] - 1), old[i] - 1);
        used_ = used;
    }

    std::unique_ptr<Entry[]> slots_;
    std::size_t mask_ = 0;
    std::size_t used_ = 0;
};

}  // namespace scratchwell
