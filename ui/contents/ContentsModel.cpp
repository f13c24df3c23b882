#include "ContentsModel.h"

#include "ContentsSort.h"
#include "TextHelpers.h"

#include <algorithm>
#include <numeric>

namespace scratchwell {

int ContentsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

int ContentsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString ContentsModel::Text(const ContentsRow& row, int column)
{
    switch (column) {
    case TrueSize: return QString::number(row.trueSize);
    case Filename: return row.filename;
    case Folder: return row.folder;
    case Size: return row.sized ? FormatSize(row.trueSize) : QString();
    case Type: return row.type;
    default: return {};
    }
}

QString ContentsModel::Text(int row, int column) const
{
    return Text(Row(row), column);
}

QVariant ContentsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount()) return {};
    if (role == Qt::DisplayRole) return Text(index.row(), index.column());
    if (role == Qt::TextAlignmentRole && index.column() == Size)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant ContentsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::TextAlignmentRole && section == Size)
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    if (role != Qt::DisplayRole) return {};
    switch (section) {
    case TrueSize: return QStringLiteral("True Size");
    case Filename: return QStringLiteral("Filename");
    case Folder: return QStringLiteral("Folder");
    case Size: return QStringLiteral("Size");
    case Type: return QStringLiteral("Type");
    default: return {};
    }
}

void ContentsModel::Clear()
{
    SetRows({});
}

void ContentsModel::SetRows(std::vector<ContentsRow> rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

template <typename Less>
void ContentsModel::reorder(Less less)
{
    std::vector<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), less);

    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    std::vector<int> newRow(order.size());
    std::vector<ContentsRow> sorted;
    sorted.reserve(m_rows.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        newRow[static_cast<std::size_t>(order[i])] = static_cast<int>(i);
        sorted.push_back(std::move(m_rows[static_cast<std::size_t>(order[i])]));
    }
    m_rows = std::move(sorted);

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
    const auto inOrder = [order](int c) { return order == Qt::AscendingOrder ? c < 0 : c > 0; };
    const auto at = [this](int i) -> const ContentsRow& { return m_rows[static_cast<std::size_t>(i)]; };
    if (column == Filename || column == Folder || column == Type) {
        reorder([&](int a, int b) {
            const int c = column == Filename ? CompareByText(at(a).filename, at(b).filename)
                        : column == Folder   ? CompareByText(at(a).folder, at(b).folder)
                                             : CompareByText(at(a).type, at(b).type);
            return inOrder(c);
        });
        return;
    }
    // The size texts are made on demand; made once here, not at every comparison.
    std::vector<QString> texts;
    texts.reserve(m_rows.size());
    for (const ContentsRow& row : m_rows) texts.push_back(Text(row, column));
    reorder([&](int a, int b) {
        return inOrder(CompareByText(texts[static_cast<std::size_t>(a)], texts[static_cast<std::size_t>(b)]));
    });
}

void ContentsModel::SortBySize(bool sortState)
{
    reorder([this, sortState](int a, int b) {
        return CompareBySize(m_rows[static_cast<std::size_t>(a)], m_rows[static_cast<std::size_t>(b)],
                             sortState) < 0;
    });
}

}  // namespace scratchwell
