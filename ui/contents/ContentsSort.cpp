// SPDX-License-Identifier: GPL-3.0-or-later
#include "ContentsSort.h"

#include "ContentsModel.h"
#include "ContentsRow.h"

namespace scratchwell {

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
    if (va == vb) return 0;
    const bool aFirst = sortState ? va < vb : va > vb;
    return aFirst ? -1 : 1;
}

int CompareByText(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive);
}

}  // namespace scratchwell
