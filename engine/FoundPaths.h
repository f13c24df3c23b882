// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace scratchwell {

// A list of paths in order, kept compactly: one arena of bytes holds each folder's text once
// for the paths that follow one another in it, and each path's own name; a path is built
// when it is read. A scan appends the entries of one folder together, so a found file costs
// its name and 12 bytes rather than a string of its own. Copies share the bytes until one of
// them changes (a copy handed to a worker costs nothing), and may be read on several threads.
class FoundPaths final {
public:
    FoundPaths() = default;
    // From whole paths, as tests and other lists give them.
    FoundPaths(const std::vector<std::string>& paths);  // NOLINT(google-explicit-constructor)
    FoundPaths(std::initializer_list<std::string> paths);

    // Appends folder + name; folder ends with "/" (a folder's own path, too, is its parent's
    // text and its name with a "/").
    void push_back(std::string_view folder, std::string_view name);
    // Appends a whole path, parted after its last "/" that is not its last byte.
    void push_back(std::string_view path);

    std::size_t size() const { return data_ ? data_->entries.size() : 0; }
    bool empty() const { return size() == 0; }
    std::string operator[](std::size_t index) const;
    std::string front() const { return (*this)[0]; }
    std::string back() const { return (*this)[size() - 1]; }
    // The folder's text (ending with "/") and the name of one entry.
    std::string_view folderOf(std::size_t index) const;
    std::string_view nameOf(std::size_t index) const;
    // Writes the entry's path into path (replacing what it held); saves an allocation in loops.
    void pathInto(std::size_t index, std::string& path) const;

    void clear();
    void reserve(std::size_t entries) { own().entries.reserve(entries); }
    // Room for entries more, with textBytes more of text in folders more runs of one folder's
    // entries: a list made to measure is not copied again when its room is given back.
    void reserveMore(std::size_t entries, std::size_t textBytes, std::size_t folders);
    // Gives back the room kept for growing: a scan's lists are kept long and not added to.
    void shrink_to_fit();
    // Removes the entries for which remove(path, index) is true, keeping the others' order.
    template <typename Remove>
    std::size_t eraseIf(Remove remove);

    // Changes whenever the entries are made again (a scan's lists keep it when moved).
    const void* identity() const { return data_ ? data_->entries.data() : nullptr; }
    // Bytes held, for the benchmarks.
    std::size_t heldBytes() const;

    class const_iterator {
    public:
        using iterator_concept = std::random_access_iterator_tag;
        using iterator_category = std::input_iterator_tag;
        using value_type = std::string;
        using reference = std::string;
        using difference_type = std::ptrdiff_t;

        const_iterator() = default;
        const_iterator(const FoundPaths* list, std::size_t index) : list_(list), index_(index) {}
        std::string operator*() const { return (*list_)[index_]; }
        std::string operator[](difference_type n) const { return (*list_)[index_ + static_cast<std::size_t>(n)]; }
        const_iterator& operator++() { ++index_; return *this; }
        const_iterator operator++(int) { const_iterator was = *this; ++index_; return was; }
        const_iterator& operator--() { --index_; return *this; }
        const_iterator operator--(int) { const_iterator was = *this; --index_; return was; }
        const_iterator& operator+=(difference_type n) { index_ += static_cast<std::size_t>(n); return *this; }
        const_iterator& operator-=(difference_type n) { index_ -= static_cast<std::size_t>(n); return *this; }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b)
        {
            return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.index_ == b.index_; }
        friend bool operator<(const const_iterator& a, const const_iterator& b) { return a.index_ < b.index_; }
        friend bool operator>(const const_iterator& a, const const_iterator& b) { return a.index_ > b.index_; }
        friend bool operator<=(const const_iterator& a, const const_iterator& b) { return a.index_ <= b.index_; }
        friend bool operator>=(const const_iterator& a, const const_iterator& b) { return a.index_ >= b.index_; }

    private:
        const FoundPaths* list_ = nullptr;
        std::size_t index_ = 0;
    };
    using iterator = const_iterator;
    using value_type = std::string;

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    std::reverse_iterator<const_iterator> rbegin() const { return std::reverse_iterator(end()); }
    std::reverse_iterator<const_iterator> rend() const { return std::reverse_iterator(begin()); }

    // The same paths in the same order.
    friend bool operator==(const FoundPaths& a, const FoundPaths& b);

private:
    // A run of bytes in text_.
    struct Span {
        std::uint64_t offset = 0;
        std::uint64_t length = 0;
        std::string_view in(const std::string& text) const { return {text.data() + offset, length}; }
    };
    // The name's offset in the upper 40 bits, its length in the lower 24; kept as two halves,
    // so that an entry takes 12 bytes (a list holds at most 2^32 runs of one folder's entries).
    static constexpr unsigned LengthBits = 24;
    struct Entry {
        Entry() = default;
        Entry(std::uint64_t folderIndex, std::uint64_t name)
            : folder(static_cast<std::uint32_t>(folderIndex)),
              nameHigh(static_cast<std::uint32_t>(name >> 32)),
              nameLow(static_cast<std::uint32_t>(name))
        {
        }
        std::uint64_t name() const { return std::uint64_t{nameHigh} << 32 | nameLow; }
        std::uint32_t folder = 0;  // index into folders_
        std::uint32_t nameHigh = 0;
        std::uint32_t nameLow = 0;
    };
    static_assert(sizeof(Entry) == 12);
    Span nameSpan(const Entry& entry) const
    {
        const std::uint64_t name = entry.name();
        return {name >> LengthBits, name & ((std::uint64_t{1} << LengthBits) - 1)};
    }
    std::uint64_t folderIndex(std::string_view folder);

    struct Data {
        std::string text;
        std::vector<Span> folders;
        std::vector<Entry> entries;
    };
    // The data to change: this list's own, copied first when it is shared.
    Data& own();

    std::shared_ptr<Data> data_;  // null: empty
};

template <typename Remove>
std::size_t FoundPaths::eraseIf(Remove remove)
{
    if (empty()) return 0;
    std::vector<Entry>& entries = own().entries;
    std::string path;
    std::size_t out = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        pathInto(i, path);
        if (remove(static_cast<const std::string&>(path), i)) continue;
        entries[out++] = entries[i];
    }
    const std::size_t removed = entries.size() - out;
    entries.resize(out);
    return removed;
}

}  // namespace scratchwell
