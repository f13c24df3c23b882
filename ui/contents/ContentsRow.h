#pragma once

#include <QString>
#include <cstdint>

namespace scratchwell {

// One row of the contents list. The columns are "True Size" (hidden; the exact size),
// "Filename", "Folder", "Size" and "Type"; the two size texts are made from trueSize when
// shown, so a listing of many files does not format them all.
struct ContentsRow {
    std::int64_t trueSize = 0;  // bytes; 0 for folder rows and for files that could not be sized
    QString filename;           // "/" for folder rows
    QString folder;             // ends with "/"
    QString type;
    bool sized = false;         // a file row whose size was read: Size shows FormatSize(trueSize)
};

}  // namespace scratchwell
