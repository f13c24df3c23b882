// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "NameBlocks.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace scratchwell {

// A list of paths in order, kept as a tree: each folder is a node that holds its parent's index
// and its own name, each entry its folder's node and its own name, so that a name is held once
// whatever the depth; a path is built only when it is read. A folder entry (its name ends with
// "/") is the node of that folder itself. The nodes may be shared by several lists: a scan's
// folders and files use one tree. Copies share everything until one of them changes (a copy
// handed to a worker costs nothing), and may be read on several threads. The names stand in a
// NameStore, which a scan cache may share: its listings' names are then the lists' names too.
class FoundPaths final {
public:
    using Node = std::uint32_t;
    static constexpr Node NoNode = ~Node{0};

    FoundPaths() = default;
    // From whole paths, as tests and other lists give them.
    FoundPaths(const std::vector<std::string>& paths);  // NOLINT(google-explicit-constructor)
    FoundPaths(std::initializer_list<std::string> paths);

    // Appends folder + name; folder ends with "/" (a folder's own path, too, is its parent's
    // text and its name with a "/").
    void push_back(std::string_view folder, std::string_view name);
    // Appends a whole path, parted after its last "/" that is not its last byte.
    void push_back(std::string_view path);

    // Building a scan's lists, node by node. The tree is added to in place, also when another
    // list of the same scan shares it (none is read on another thread meanwhile).
    // A node with no parent whose text is the whole path (a watched folder's, ending with "/").
    Node topNode(std::string_view path);
    // Appends the folder name (without "/") in parent, and returns its node.
    Node pushFolder(Node parent, std::string_view name);
    // Appends the file name in the folder of that node.
    void pushFile(Node folder, std::string_view name);
    // A name written into the tree's names and not yet in any entry, for pushPlacedFile: a
    // scan writes its file names as it lists them and makes their entries later, in order.
    using NamePlace = std::uint64_t;
    NamePlace placeName(std::string_view name);
    // The place of length bytes at position of the tree's names (written there by another,
    // such as a scan cache sharing them).
    static NamePlace PlaceOf(NameStore::Position position, std::size_t length)
    {
        return position << LengthBits | length;
    }
    std::string_view placedName(NamePlace place) const { return tree().span(place); }
    // Appends the file whose name is at place in the folder of that node.
    void pushPlacedFile(Node folder, NamePlace place) { own().entries.emplace_back(folder, place); }
    // Empties this list, which then writes its names into names (those of a scan cache).
    void useNames(std::shared_ptr<NameStore> names);
    bool usesNames(const NameStore* names) const { return data_ && data_->tree->names.get() == names; }
    // Makes this list use the other's tree (for the files of the folders found into it); this
    // list is emptied.
    void shareTreeWith(FoundPaths& other);
    bool sharesTreeWith(const FoundPaths& other) const
    {
        return data_ && other.data_ && data_->tree == other.data_->tree;
    }

    std::size_t size() const { return data_ ? data_->entries.size() : 0; }
    bool empty() const { return size() == 0; }
    std::string operator[](std::size_t index) const;
    std::string front() const { return (*this)[0]; }
    std::string back() const { return (*this)[size() - 1]; }
    // The folder's text (ending with "/") and the name of one entry.
    std::string folderOf(std::size_t index) const;
    std::string_view nameOf(std::size_t index) const;
    // Writes the entry's path into path (replacing what it held); saves an allocation in loops.
    void pathInto(std::size_t index, std::string& path) const;

    // The tree: an entry's node (a folder entry's own, a file's folder's), the folder that holds
    // an entry, a node's parent (NoNode at the top), its name (ending with "/"; a top node's is
    // its whole path) and its whole path. Two entries with the same folder node are in one folder.
    Node nodeOf(std::size_t index) const { return data_->entries[index].node; }
    Node folderNodeOf(std::size_t index) const;
    Node parentOf(Node node) const { return tree().nodes[node].node; }
    std::string_view nodeName(Node node) const { return tree().nodeName(node); }
    void nodePathInto(Node node, std::string& path) const;
    // Nodes in the tree; each node's parent has a lower index.
    std::size_t nodeCount() const { return data_ ? tree().nodes.size() : 0; }
    // Whether the entry is a folder (its name is a name and a "/").
    bool isFolderEntry(std::size_t index) const
    {
        const std::string_view name = nameOf(index);
        return name.size() > 1 && name.ends_with('/');
    }

    void clear();
    void reserve(std::size_t entries) { own().entries.reserve(entries); }
    // Room for entries more in folders more nodes (the names' blocks grow without copying what
    // they hold): a list made to measure is not copied again when its room is given back.
    void reserveMore(std::size_t entries, std::size_t folders);
    // Gives back the room kept for growing: a scan's lists are kept long and not added to.
    void shrink_to_fit();
    // Removes the entries for which remove(path, index) is true, keeping the others' order.
    template <typename Remove>
    std::size_t eraseIf(Remove remove);
    // The same with remove(index) alone: no path is built, whatever the depth.
    template <typename Remove>
    std::size_t eraseAt(Remove remove);

    // Changes whenever the entries are made again (a scan's lists keep it when moved).
    const void* identity() const { return data_ ? data_->entries.data() : nullptr; }
    // Bytes held, for the benchmarks (a tree shared with another list counts in both).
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
        const_iterator& operator++()
        {
            ++index_;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator was = *this;
            ++index_;
            return was;
        }
        const_iterator& operator--()
        {
            --index_;
            return *this;
        }
        const_iterator operator--(int)
        {
            const_iterator was = *this;
            --index_;
            return was;
        }
        const_iterator& operator+=(difference_type n)
        {
            index_ += static_cast<std::size_t>(n);
            return *this;
        }
        const_iterator& operator-=(difference_type n)
        {
            index_ -= static_cast<std::size_t>(n);
            return *this;
        }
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
    // A name's position in the tree's names in the upper 48 bits, its length in the lower 16;
    // kept as two halves, so that an entry and a node take 12 bytes each.
    static constexpr unsigned LengthBits = 16;
    static constexpr std::size_t LongestName = (std::size_t{1} << LengthBits) - 1;
    struct Packed {
        Packed() = default;
        Packed(std::uint32_t index, std::uint64_t name)
            : node(index), nameHigh(static_cast<std::uint32_t>(name >> 32)), nameLow(static_cast<std::uint32_t>(name))
        {
        }
        std::uint64_t name() const { return std::uint64_t{nameHigh} << 32 | nameLow; }
        std::uint32_t node = 0;  // an entry's node, or a node's parent
        std::uint32_t nameHigh = 0;
        std::uint32_t nameLow = 0;
    };
    static_assert(sizeof(Packed) == 12);
    // The folder nodes (each its parent's index and its name) and the bytes of every name.
    struct Tree {
        std::shared_ptr<NameStore> names = std::make_shared<NameStore>();
        std::vector<Packed> nodes;
        std::string_view span(std::uint64_t name) const
        {
            return {names->at(name >> LengthBits), static_cast<std::size_t>(name & LongestName)};
        }
        std::string_view nodeName(Node node) const { return span(nodes[node].name()); }
        // Appends name to the names, and returns its packed place.
        std::uint64_t addName(std::string_view name);
        Node addNode(Node parent, std::uint64_t name);
        std::size_t heldBytes() const { return names->usedBytes() + nodes.capacity() * sizeof(Packed); }
    };
    using Entry = Packed;

    struct Data {
        std::shared_ptr<Tree> tree;
        std::vector<Entry> entries;
        Node lastTop = NoNode;  // the top node made last, for folders given as text
    };
    const Tree& tree() const { return *data_->tree; }
    // The data to change: this list's own, copied first when it is shared. withTree: the tree
    // too, when another list shares it (text given by a caller may name any folder).
    Data& own(bool withTree = false);
    Node folderNodeFor(std::string_view folder);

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

template <typename Remove>
std::size_t FoundPaths::eraseAt(Remove remove)
{
    if (empty()) return 0;
    std::vector<Entry>& entries = own().entries;
    std::size_t out = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (remove(i)) continue;
        entries[out++] = entries[i];
    }
    const std::size_t removed = entries.size() - out;
    entries.resize(out);
    return removed;
}

}  // namespace scratchwell
