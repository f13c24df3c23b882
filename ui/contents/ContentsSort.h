// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

namespace scratchwell {

class ContentsModel;
struct ContentsRow;

// The exact size held in the "True Size" column of a row; folder rows hold 0.
std::int64_t ListItemValue(const ContentsRow& row);
std::int64_t ListItemValue(const ContentsModel& list, int row);

// The size order: with sortState true the smaller value comes first, with false the larger.
// Negative, zero or positive like a three-way comparison.
int CompareBySize(const ContentsRow& a, const ContentsRow& b, bool sortState);

// The list's own text order: case-insensitive, so "B" sorts between "a" and "c".
int CompareByText(const QString& a, const QString& b);
// The same order for the rows' file names, without making their texts when both are ASCII.
int CompareFilenames(const ContentsRow& a, const ContentsRow& b);

}  // namespace scratchwell
