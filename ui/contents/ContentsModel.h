// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ContentsRow.h"

#include <QAbstractTableModel>
#include <memory>
#include <vector>

namespace scratchwell {

// The rows of the contents list, in the columns "True Size", "Filename", "Folder", "Size"
// and "Type". Sorting keeps the selection on the rows that were selected.
class ContentsModel final : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { TrueSize = 0, Filename = 1, Folder = 2, Size = 3, Type = 4, ColumnCount = 5 };

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void Clear();
    // texts: what the rows' folders and types point to, held as long as the rows.
    void SetRows(std::vector<ContentsRow> rows, std::shared_ptr<const SharedTexts> texts = {});

    const ContentsRow& Row(int row) const { return rows_[static_cast<std::size_t>(row)]; }
    QString Text(int row, int column) const;
    static QString Text(const ContentsRow& row, int column);

    // Orders by the text of column (stable), ascending or descending.
    void SortByText(int column, Qt::SortOrder order);
    // Orders by the exact size (stable), by CompareBySize with sortState.
    void SortBySize(bool sortState);

private:
    template <typename Less>
    void reorder(Less less);

    std::vector<ContentsRow> rows_;
    std::shared_ptr<const SharedTexts> texts_;
};

}  // namespace scratchwell
