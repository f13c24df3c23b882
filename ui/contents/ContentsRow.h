// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FoundPaths.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string_view>

namespace scratchwell {

// What many rows of one listing show (a folder for its files, a type name), each held once,
// the few paths whose bytes their texts cannot give back, and the found files whose names the
// rows show (the scan's own store, shared); rows point into it, and whoever holds the rows
// holds it too. A deque never moves what it holds.
struct SharedTexts {
    std::deque<QString> texts;
    std::deque<QByteArray> rawPaths;
    FoundPaths files;
};

// One row of the contents list. The columns are "True Size" (hidden; the exact size),
// "Filename", "Folder", "Size" and "Type"; the two size texts are made from trueSize when
// shown, so a listing of many files does not format them all. A million rows are held at
// once, so the file name, the folder, the type and the raw path are pointers to shared data,
// not their own; the name's text is made when it is shown.
struct ContentsRow {
    // A file row's name: the entry of the found files (in SharedTexts) that names it.
    const FoundPaths* names = nullptr;  // null for folder rows, whose Filename is "/"
    std::size_t entry = 0;
    const QString* folder = nullptr;  // ends with "/"; null for none
    const QString* type = nullptr;
    // The bytes of folder followed by filename as the file system has them, kept only when
    // the texts cannot give them back (a name that is not UTF-8); opening uses these.
    const QByteArray* raw = nullptr;

    // Bytes; 0 for folder rows and for files that could not be sized.
    std::int64_t trueSize() const { return size_ < 0 ? 0 : size_; }
    // A file row whose size was read: Size shows FormatSize(trueSize()).
    bool sized() const { return size_ >= 0; }
    void setSize(std::int64_t bytes) { size_ = bytes; }  // negative: not sized

    // The name's bytes as the file system has them ("/" for folder rows), and its text.
    std::string_view filenameBytes() const { return names != nullptr ? names->nameOf(entry) : std::string_view("/"); }
    QString filenameText() const;
    QString folderText() const { return folder != nullptr ? *folder : QString(); }
    QString typeText() const { return type != nullptr ? *type : QString(); }
    QByteArray rawPath() const { return raw != nullptr ? *raw : QByteArray(); }

private:
    std::int64_t size_ = -1;  // one field for both: a row is 48 bytes, and there are a million
};
static_assert(sizeof(void*) != 8 || sizeof(ContentsRow) <= 48, "a listing holds a million rows");

}  // namespace scratchwell
