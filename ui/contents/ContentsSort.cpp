// SPDX-License-Identifier: GPL-3.0-or-later
#include "ContentsSort.h"

#include "ContentsModel.h"
#include "ContentsRow.h"

#include <algorithm>

namespace scratchwell {

// Holds the orders that the contents list is sorted by: exact size, text without regard to case,
// and a quicker form of the text order for file names. Each comparison returns a negative, zero or
// positive number.
std::int64_t ListItemValue(const ContentsRow& row)
{
    return row.trueSize();
}

std::int64_t ListItemValue(const ContentsModel& list, int row)
{
    return ListItemValue(list.Row(row));
}

int CompareBySize(const ContentsRow& a, const ContentsRow& b, bool sortState)
{
    const std::int64_t va = ListItemValue(a);
    const std::int64_t vb = ListItemValue(b);
    // Folder rows and files without a size all count as 0, so they tie with empty files.
    if (va == vb) return 0;
    const bool aFirst = sortState ? va < vb : va > vb;
    return aFirst ? -1 : 1;
}

int CompareByText(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive);
}

namespace {

bool IsAscii(std::string_view bytes)
{
    // Where char is signed, bytes from 0x80 up would be negative and pass the test without the
    // cast.
    return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

char Folded(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

int CompareFilenames(const ContentsRow& a, const ContentsRow& b)
{
    const std::string_view x = a.filenameBytes();
    const std::string_view y = b.filenameBytes();
    // ASCII text is its bytes, and folding its case folds A to Z alone, as QString does.
    if (!IsAscii(x) || !IsAscii(y)) return CompareByText(a.filenameText(), b.filenameText());
    const std::size_t common = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < common; ++i) {
        const char cx = Folded(x[i]);
        const char cy = Folded(y[i]);
        if (cx != cy) return cx < cy ? -1 : 1;
    }
    // The shared length matched, so the shorter name comes first: "abc" before "ABCD".
    return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
}

}  // namespace scratchwell
