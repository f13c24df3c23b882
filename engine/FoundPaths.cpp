// SPDX-License-Identifier: GPL-3.0-or-later
#include "FoundPaths.h"

#include <limits>
#include <stdexcept>

namespace scratchwell {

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

FoundPaths::Data& FoundPaths::own()
{
    if (!data_) {
        data_ = std::make_shared<Data>();
    } else if (data_.use_count() > 1) {
        data_ = std::make_shared<Data>(*data_);  // the others keep what they share
    }
    return *data_;
}

std::uint64_t FoundPaths::folderIndex(std::string_view folder)
{
    Data& data = own();
    if (!data.folders.empty() && data.folders.back().in(data.text) == folder) return data.folders.size() - 1;
    if (data.folders.size() > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("a list of more runs of folders than its entries can name");
    data.folders.push_back({data.text.size(), folder.size()});
    data.text.append(folder);
    return data.folders.size() - 1;
}

void FoundPaths::push_back(std::string_view folder, std::string_view name)
{
    constexpr std::size_t longestName = (std::size_t{1} << LengthBits) - 1;
    if (name.size() > longestName) {  // never a real name: kept whole as a folder's text
        std::string whole(folder);
        whole.append(name);
        const std::uint64_t index = folderIndex(whole);
        Data& data = own();
        data.entries.emplace_back(index, static_cast<std::uint64_t>(data.text.size()) << LengthBits);
        return;
    }
    const std::uint64_t index = folderIndex(folder);
    Data& data = own();
    data.entries.emplace_back(index, (static_cast<std::uint64_t>(data.text.size()) << LengthBits) | name.size());
    data.text.append(name);
}

void FoundPaths::push_back(std::string_view path)
{
    const std::size_t last = path.size() < 2 ? std::string_view::npos : path.rfind('/', path.size() - 2);
    const std::size_t cut = last == std::string_view::npos ? 0 : last + 1;
    push_back(path.substr(0, cut), path.substr(cut));
}

std::string_view FoundPaths::folderOf(std::size_t index) const
{
    return data_->folders[data_->entries[index].folder].in(data_->text);
}

std::string_view FoundPaths::nameOf(std::size_t index) const
{
    return nameSpan(data_->entries[index]).in(data_->text);
}

void FoundPaths::pathInto(std::size_t index, std::string& path) const
{
    const std::string_view folder = folderOf(index);
    const std::string_view name = nameOf(index);
    path.clear();
    path.reserve(folder.size() + name.size());
    path.append(folder).append(name);
}

std::string FoundPaths::operator[](std::size_t index) const
{
    std::string path;
    pathInto(index, path);
    return path;
}

void FoundPaths::reserveMore(std::size_t entries, std::size_t textBytes, std::size_t folders)
{
    Data& data = own();
    data.entries.reserve(data.entries.size() + entries);
    data.text.reserve(data.text.size() + textBytes);
    data.folders.reserve(data.folders.size() + folders);
}

void FoundPaths::clear()
{
    data_.reset();
}

void FoundPaths::shrink_to_fit()
{
    if (empty()) return;
    Data& data = own();
    data.text.shrink_to_fit();
    data.folders.shrink_to_fit();
    data.entries.shrink_to_fit();
}

std::size_t FoundPaths::heldBytes() const
{
    if (!data_) return 0;
    return data_->text.capacity() + data_->folders.capacity() * sizeof(Span) + data_->entries.capacity() * sizeof(Entry);
}

bool operator==(const FoundPaths& a, const FoundPaths& b)
{
    if (a.size() != b.size()) return false;
    if (a.data_ == b.data_) return true;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const std::string_view folderA = a.folderOf(i);
        const std::string_view folderB = b.folderOf(i);
        const std::string_view nameA = a.nameOf(i);
        const std::string_view nameB = b.nameOf(i);
        if (folderA.size() + nameA.size() != folderB.size() + nameB.size()) return false;
        if (a[i] != b[i]) return false;
    }
    return true;
}

}  // namespace scratchwell
