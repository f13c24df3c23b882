// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QListWidgetItem>

namespace scratchwell {

// An entry of a sorted list that orders without regard to case ("a/" before "B/"), as
// list boxes of this kind do; entries equal but for case keep a fixed order, that of their
// UTF-8 bytes. The text itself keeps its case.
class CaselessListItem final : public QListWidgetItem {
public:
    explicit CaselessListItem(const QString& text) : QListWidgetItem(text) {}

    bool operator<(const QListWidgetItem& other) const override
    {
        const QString mine = text();
        const QString theirs = other.text();
        const int order = QString::compare(mine, theirs, Qt::CaseInsensitive);
        return order != 0 ? order < 0 : mine.toUtf8() < theirs.toUtf8();
    }
};

}  // namespace scratchwell
