// SPDX-License-Identifier: GPL-3.0-or-later
#include "ContentsModel.h"

#include "ContentsSort.h"
#include "TextHelpers.h"
#include "VisibleText.h"

#include <algorithm>
#include <numeric>

namespace scratchwell {

// Serves the listing's rows to a view as a flat table and sorts them in place. Cell texts are made
// when asked for, from rows_ and the shared texts that texts_ keeps alive. Both sorts hand a
// comparison of row numbers to reorder, which moves the rows and carries the view's persistent
// indexes along.
int ContentsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int ContentsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString ContentsModel::Text(const ContentsRow& row, int column)
{
    switch (column) {
        case TrueSize:
            return QString::number(row.trueSize());
        case Filename:
            return row.filenameText();
        case Folder:
            return row.folderText();
        case Size:
            // A row without a size shows an empty cell here, while True Size gives 0 for it.
            return row.sized() ? FormatSize(row.trueSize()) : QString();
        case Type:
            return row.typeText();
        default:
            return {};
    }
}

// The row must exist: Row does not check its range, so data does so before calling this.
QString ContentsModel::Text(int row, int column) const
{
    return Text(Row(row), column);
}

QVariant ContentsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role == Qt::DisplayRole) {
        // Names may hold line feeds and other control characters; a cell shows them.
        const int column = index.column();
        const QString text = Text(index.row(), column);
        return column == Filename || column == Folder ? VisibleText(text) : text;
    }
    if (role == Qt::TextAlignmentRole && index.column() == Size)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant ContentsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::TextAlignmentRole && section == Size) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    switch (section) {
        case TrueSize:
            return tr("True Size");
        case Filename:
            return tr("Filename");
        case Folder:
            return tr("Folder");
        case Size:
            return tr("Size");
        case Type:
            return tr("Type");
        default:
            return {};
    }
}

void ContentsModel::Clear()
{
    // The default texts are null, so the model also lets go of the shared texts.
    SetRows({});
}

void ContentsModel::SetRows(std::vector<ContentsRow> rows, std::shared_ptr<const SharedTexts> texts)
{
    beginResetModel();
    // The old rows go before the texts they point to, and the reset tells views to drop their
    // indexes.
    rows_ = std::move(rows);
    texts_ = std::move(texts);
    endResetModel();
}

// Sorts row numbers first and moves the rows afterwards, so less always gets old row numbers and
// reads rows that are still in their old places.
template <typename Less>
void ContentsModel::reorder(Less less)
{
    std::vector<int> order(rows_.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), less);

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // The inverse of order, which gives the old row for each new place. With order {2, 0, 1},
    // newRow is {1, 2, 0}: old row 0 goes to place 1.
    std::vector<int> newRow(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) newRow[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
    // Moved in place, cycle by cycle: a second array of a million rows would double the
    // window's memory while it sorts.
    std::vector<bool> placed(order.size());
    // With rows A, B, C and order {2, 0, 1}: A is set aside, C moves to 0, B to 2, and A fills
    // place 1, giving C, A, B. A row that stays put is a cycle of one.
    for (std::size_t start = 0; start < order.size(); ++start) {
        if (placed[start]) continue;
        ContentsRow first = std::move(rows_[start]);
        std::size_t at = start;
        for (;;) {
            placed[at] = true;
            const auto from = static_cast<std::size_t>(order[at]);
            if (from == start) {
                rows_[at] = std::move(first);
                break;
            }
            rows_[at] = std::move(rows_[from]);
            at = from;
        }
    }

    // These indexes still carry old row numbers, which newRow translates; views keep their
    // selection through them.
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& index : from)
        to << this->index(newRow[static_cast<std::size_t>(index.row())], index.column());
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

void ContentsModel::SortByText(int column, Qt::SortOrder order)
{
    // Equal texts give false in both directions, as a strict ordering must, so ties keep their
    // present order even when descending.
    const auto inOrder = [order](int c) { return order == Qt::AscendingOrder ? c < 0 : c > 0; };
    const auto at = [this](int i) -> const ContentsRow& { return rows_[static_cast<std::size_t>(i)]; };
    if (column == Filename || column == Folder || column == Type) {
        reorder([&](int a, int b) {
            const int c = column == Filename ? CompareFilenames(at(a), at(b))
                          : column == Folder ? CompareByText(at(a).folderText(), at(b).folderText())
                                             : CompareByText(at(a).typeText(), at(b).typeText());
            return inOrder(c);
        });
        return;
    }
    // The size texts are made on demand; made once here, not at every comparison.
    std::vector<QString> texts;
    // Indexed by old row number, which stays valid because reorder finishes comparing before it
    // moves anything.
    texts.reserve(rows_.size());
    for (const ContentsRow& row : rows_) texts.push_back(Text(row, column));
    reorder([&](int a, int b) {
        return inOrder(CompareByText(texts[static_cast<std::size_t>(a)], texts[static_cast<std::size_t>(b)]));
    });
}

void ContentsModel::SortBySize(bool sortState)
{
    reorder([this, sortState](int a, int b) {
        // Rows of equal size compare as 0, so they stay in the order an earlier sort gave them.
        return CompareBySize(rows_[static_cast<std::size_t>(a)], rows_[static_cast<std::size_t>(b)], sortState) < 0;
    });
}

}  // namespace scratchwell
