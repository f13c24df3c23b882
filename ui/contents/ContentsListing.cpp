// SPDX-License-Identifier: GPL-3.0-or-later
#include "ContentsListing.h"

#include "FileSizes.h"
#include "TextHelpers.h"
#include "TypeNames.h"

#include <QFile>
#include <algorithm>
#include <unordered_map>

namespace scratchwell {

namespace {

QString Decoded(const char* bytes, std::size_t size)
{
    return QFile::decodeName(QByteArray::fromRawData(bytes, static_cast<qsizetype>(size)));
}

// Holds each text once: a text equal to the last one given, or sharing the data of one
// given before (type names come from one cache), is not added again.
class TextPool {
public:
    explicit TextPool(SharedTexts& texts) : texts_(texts) {}
    const QString* add(const QString& text)
    {
        if (last_ != nullptr && *last_ == text) return last_;
        const auto known = byData_.find(text.constData());
        if (known != byData_.end() && known->second->size() == text.size()) return last_ = known->second;
        last_ = &texts_.texts.emplace_back(text);
        if (!text.isEmpty()) byData_.emplace(text.constData(), last_);
        return last_;
    }

private:
    SharedTexts& texts_;
    std::unordered_map<const QChar*, const QString*> byData_;
    const QString* last_ = nullptr;
};

// The path's bytes (folder, name, suffix) when its text would lose some of them, else null;
// suffix is what the row's Filename adds to them.
const QByteArray* RawWhenLossy(SharedTexts& texts, std::string_view folder, std::string_view name,
                               const char* suffix = "")
{
    const QByteArrayView folderBytes(folder.data(), static_cast<qsizetype>(folder.size()));
    const QByteArrayView nameBytes(name.data(), static_cast<qsizetype>(name.size()));
    if (folderBytes.isValidUtf8() && nameBytes.isValidUtf8()) return nullptr;
    return &texts.rawPaths.emplace_back(folderBytes.toByteArray() + nameBytes.toByteArray() + suffix);
}

ContentsRow FolderRow(const QString* folder, const QString* type)
{
    ContentsRow row;
    row.folder = folder;
    row.type = type;
    return row;
}

}  // namespace

QString ContentsRow::filenameText() const
{
    if (names == nullptr) return QStringLiteral("/");
    const std::string_view name = names->nameOf(entry);
    return Decoded(name.data(), name.size());
}

ListingResult MakeContentsRows(const ListingInput& input, const std::function<void(std::int64_t)>& rowsDone,
                               const std::stop_token& stop)
{
    ListingResult result;
    auto texts = std::make_shared<SharedTexts>();
    result.texts = texts;
    texts->files = input.files;  // shares the scan's names, which the rows show
    TextPool folders(*texts);
    TextPool typeNames(*texts);
    TypeNames types;
    const std::vector<std::int64_t> sizes = ReadFileSizes(input.files);
    result.rows.reserve(static_cast<std::size_t>(input.watched.size()) + input.files.size() + input.folders.size());
    std::int64_t done = 0;
    auto added = [&](ContentsRow row) {
        result.rows.push_back(std::move(row));
        rowsDone(++done);
        return !stop.stop_requested();
    };

    for (const QString& folder : input.watched)
        if (!added(FolderRow(folders.add(folder),
                             typeNames.add(FolderExists(folder) ? types.ForFolder() : input.folderMissing))))
            return result;

    // Found files come folder by folder, so one folder text serves the files that follow it.
    std::string folder;
    FoundPaths::Node folderNode = FoundPaths::NoNode;
    const QString* folderText = nullptr;
    for (std::size_t i = 0; i < input.files.size(); ++i) {
        if (i == 0 || input.files.folderNodeOf(i) != folderNode) {
            folderNode = input.files.folderNodeOf(i);
            input.files.nodePathInto(folderNode, folder);
            folderText = folders.add(Decoded(folder.data(), folder.size()));
        }
        const std::string_view name = input.files.nameOf(i);
        // A file gone since the scan keeps its row, with no size.
        ContentsRow row;
        row.setSize(sizes[i]);
        row.names = &texts->files;
        row.entry = i;
        row.folder = folderText;
        row.type = typeNames.add(types.ForFile(Decoded(name.data(), name.size())));
        row.raw = RawWhenLossy(*texts, folder, name);
        result.listedBytes += row.trueSize();
        if (!added(std::move(row))) return result;
    }

    std::string parent;
    for (std::size_t i = 0; i < input.folders.size(); ++i) {
        input.folders.nodePathInto(input.folders.folderNodeOf(i), parent);
        const std::string_view name = input.folders.nameOf(i);
        folder.assign(parent).append(name);
        ContentsRow row =
            FolderRow(folders.add(Decoded(folder.data(), folder.size())), typeNames.add(types.ForFolder()));
        row.raw = RawWhenLossy(*texts, parent, name, "/");
        if (!added(std::move(row))) return result;
    }
    return result;
}

}  // namespace scratchwell
