// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStyledItemDelegate>

namespace scratchwell {

// Draws the contents list's cells: the Folder column is cut in the middle, so that the end of
// a path, which tells rows apart, stays in sight; a cell whose text does not fit shows the
// whole text as its tool tip.
class CellDelegate final : public QStyledItemDelegate {
    Q_OBJECT

public:
    CellDelegate(int middleElidedColumn, QObject* parent = nullptr);

    // True when the cell's text needs more room than option.rect gives it.
    bool IsCut(const QStyleOptionViewItem& option, const QModelIndex& index) const;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

private:
    int middleElidedColumn_;
};

}  // namespace scratchwell
