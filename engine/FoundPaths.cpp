// SPDX-License-Identifier: GPL-3.0-or-later
#include "FoundPaths.h"

#include <limits>
#include <stdexcept>

namespace scratchwell {

// Builds path lists by adding folder nodes and entries to a tree, and reads paths back by walking
// from a node up through its parents. Changing calls get their data through own(), which detaches
// this list from its copies but leaves a tree shared with another list in place unless asked
// otherwise. Paths given as text are cut into folder and name, matched to a node by folderNodeFor,
// then stored by pushFolder or pushFile. Node-by-node callers use those two directly, with nodes
// of the same tree.
FoundPaths::FoundPaths(const std::vector<std::string>& paths)
{
    reserve(paths.size());
    for (const std::string& path : paths) push_back(path);
}

FoundPaths::FoundPaths(std::initializer_list<std::string> paths)
{
    reserve(paths.size());
    for (const std::string& path : paths) push_back(path);
}

FoundPaths::Data& FoundPaths::own(bool withTree)
{
    if (!data_) {
        data_ = std::make_shared<Data>();
        data_->tree = std::make_shared<Tree>();
    } else if (data_.use_count() > 1) {
        data_ = std::make_shared<Data>(*data_);  // the others keep what they share
    }
    // Copying Data above adds an owner to its tree, so a list that shared its Data comes through
    // here whenever withTree is set. Nodes are copied in order, so node indices taken earlier
    // still fit the new tree.
    if (withTree && data_->tree.use_count() > 1) {
        auto copy = std::make_shared<Tree>();
        copy->names = data_->tree->names->fork();
        copy->nodes = data_->tree->nodes;
        data_->tree = std::move(copy);
    }
    return *data_;
}

std::uint64_t FoundPaths::Tree::addName(std::string_view name)
{
    // The length must fit the lower 16 bits of the packed place, or it would spill into the
    // position: position 5 and length 3 pack to 5 * 65536 + 3 = 327683.
    if (name.size() > LongestName) throw std::length_error("a name longer than a list can hold");
    return PlaceOf(names->append(name), name.size());
}

FoundPaths::Node FoundPaths::Tree::addNode(Node parent, std::uint64_t name)
{
    // NoNode marks a missing parent, so the highest index given out is NoNode - 1.
    if (nodes.size() >= NoNode) throw std::length_error("a list of more folders than its entries can name");
    nodes.emplace_back(parent, name);
    return static_cast<Node>(nodes.size() - 1);
}

FoundPaths::Node FoundPaths::topNode(std::string_view path)
{
    Data& data = own();
    Tree& tree = *data.tree;
    // A last piece of split text has a parent, and its name is just the tail of that text, so it
    // must not match here.
    if (data.lastTop != NoNode && tree.nodes[data.lastTop].node == NoNode && tree.nodeName(data.lastTop) == path)
        return data.lastTop;
    // Text too long for one name (never a real path) is held in pieces, each a node.
    Node node = NoNode;
    // The body runs once even for empty text, which gets a node with an empty name. Text of 70000
    // bytes becomes a node of 65535 bytes and a child of 4465.
    do {
        const std::string_view piece = path.substr(0, LongestName);
        node = tree.addNode(node, tree.addName(piece));
        path.remove_prefix(piece.size());
    } while (!path.empty());
    data.lastTop = node;
    return node;
}

FoundPaths::Node FoundPaths::pushFolder(Node parent, std::string_view name)
{
    Data& data = own();
    Tree& tree = *data.tree;
    std::string withSlash;
    withSlash.reserve(name.size() + 1);
    withSlash.append(name).push_back('/');
    const std::uint64_t place = tree.addName(withSlash);
    const Node node = tree.addNode(parent, place);
    // The entry and its node point at the same stored bytes, slash included; that slash is how
    // isFolderEntry knows a folder.
    data.entries.emplace_back(node, place);
    return node;
}

void FoundPaths::pushFile(Node folder, std::string_view name)
{
    Data& data = own();
    if (name.size() > LongestName) {  // never a real name: kept whole as a top node's text
        std::string whole;
        nodePathInto(folder, whole);
        whole.append(name);
        // The entry's own name is empty, so pathInto still gives the whole text while nameOf gives
        // nothing.
        data.entries.emplace_back(topNode(whole), data.tree->addName({}));
        return;
    }
    data.entries.emplace_back(folder, data.tree->addName(name));
}

FoundPaths::NamePlace FoundPaths::placeName(std::string_view name)
{
    return own().tree->addName(name);
}

void FoundPaths::useNames(std::shared_ptr<NameStore> names)
{
    data_ = std::make_shared<Data>();
    data_->tree = std::make_shared<Tree>();
    data_->tree->names = std::move(names);
}

void FoundPaths::shareTreeWith(FoundPaths& other)
{
    data_ = std::make_shared<Data>();
    data_->tree = other.own().tree;
}

// A folder given as text: the node made last when it has that text, else a top node of its own.
FoundPaths::Node FoundPaths::folderNodeFor(std::string_view folder)
{
    // The tree is detached before a node is chosen: the own() calls that follow in pushFolder and
    // pushFile keep this tree, so the returned index stays right.
    Data& data = own(true);
    if (!data.entries.empty()) {
        const Node last = folderNodeOf(data.entries.size() - 1);
        std::string text;
        nodePathInto(last, text);
        if (text == folder) return last;
    }
    return topNode(folder);
}

void FoundPaths::push_back(std::string_view folder, std::string_view name)
{
    const Node parent = folderNodeFor(folder);
    // A lone "/" is stored as a file name, matching isFolderEntry, which wants more than one byte.
    if (name.ends_with('/') && name.size() > 1) pushFolder(parent, name.substr(0, name.size() - 1));
    else
        pushFile(parent, name);
}

void FoundPaths::push_back(std::string_view path)
{
    // The search starts before the last byte to pass over a closing slash: "/a/b/" is cut at 3
    // into "/a/" and "b/".
    const std::size_t last = path.size() < 2 ? std::string_view::npos : path.rfind('/', path.size() - 2);
    const std::size_t cut = last == std::string_view::npos ? 0 : last + 1;
    push_back(path.substr(0, cut), path.substr(cut));
}

FoundPaths::Node FoundPaths::folderNodeOf(std::size_t index) const
{
    const Node node = nodeOf(index);
    return isFolderEntry(index) ? parentOf(node) : node;
}

void FoundPaths::nodePathInto(Node node, std::string& path) const
{
    path.clear();
    if (node == NoNode) return;
    // Names from the node up, then written top first.
    std::size_t length = 0;
    Node top = node;
    for (Node n = node; n != NoNode; n = parentOf(n)) {
        length += nodeName(n).size();
        top = n;
    }
    path.resize(length);
    std::size_t end = length;
    // Fills from the end backwards: for "/a/" holding "b/", "b/" goes to 3, then "/a/" to 0. It
    // stops at top because NoNode has no parent to look up.
    for (Node n = node;; n = parentOf(n)) {
        const std::string_view name = nodeName(n);
        end -= name.size();
        path.replace(end, name.size(), name);
        if (n == top) break;
    }
}

std::string FoundPaths::folderOf(std::size_t index) const
{
    std::string folder;
    nodePathInto(folderNodeOf(index), folder);
    return folder;
}

std::string_view FoundPaths::nameOf(std::size_t index) const
{
    return tree().span(data_->entries[index].name());
}

void FoundPaths::pathInto(std::size_t index, std::string& path) const
{
    // This clears path first, so the name has to be appended afterwards.
    nodePathInto(folderNodeOf(index), path);
    path.append(nameOf(index));
}

std::string FoundPaths::operator[](std::size_t index) const
{
    std::string path;
    pathInto(index, path);
    return path;
}

void FoundPaths::reserveMore(std::size_t entries, std::size_t folders)
{
    Data& data = own();
    data.entries.reserve(data.entries.size() + entries);
    data.tree->nodes.reserve(data.tree->nodes.size() + folders);
}

void FoundPaths::clear()
{
    data_.reset();
}

void FoundPaths::shrink_to_fit()
{
    // Returning early keeps own() from making data for an empty list.
    if (empty()) return;
    Data& data = own();
    data.entries.shrink_to_fit();
    data.tree->names->trim();
    data.tree->nodes.shrink_to_fit();
}

std::size_t FoundPaths::heldBytes() const
{
    if (!data_) return 0;
    return data_->tree->heldBytes() + data_->entries.capacity() * sizeof(Entry);
}

bool operator==(const FoundPaths& a, const FoundPaths& b)
{
    if (a.size() != b.size()) return false;
    // Lists with the same Data need no comparison; others are compared as text, since equal paths
    // may be split over different nodes.
    if (a.data_ == b.data_) return true;
    std::string pathA;
    std::string pathB;
    for (std::size_t i = 0; i < a.size(); ++i) {
        a.pathInto(i, pathA);
        b.pathInto(i, pathB);
        if (pathA != pathB) return false;
    }
    return true;
}

}  // namespace scratchwell
