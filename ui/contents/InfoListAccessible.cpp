// SPDX-License-Identifier: GPL-3.0-or-later
#include "InfoListAccessible.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPointer>
#include <QTreeView>
#include <algorithm>

namespace scratchwell {

namespace {

// Presents a QTreeView to Qt's accessibility layer as a flat table of header cells and row cells,
// limited to the columns that have width. ForList marks a view and installs a factory once; when
// Qt asks for the interface of a marked view, the factory builds an InfoListAccessible. That
// object makes CellInterface objects on demand, registers them with QAccessible and keeps their
// ids in cells_ until its destructor deletes them. Two column numberings meet here: cells are
// keyed by logical column, while table calls and child numbers count shown columns, and
// shownColumns translates between them.
constexpr char MarkProperty[] = "scratchwell_tableForAssistiveTechnology";

// One cell of the list, or of its header (row -1), by its place; its text is read anew each time.
class CellInterface final : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    CellInterface(QTreeView* view, int row, int column) : view_(view), row_(row), column_(column) {}

    // Tested anew on each call, because the view may be destroyed or the model may shrink while an
    // assistive tool still holds the cell. A header cell passes with row -1 even when the model
    // has no rows.
    bool isValid() const override
    {
        const QTreeView* view = view_.data();
        const QAbstractItemModel* model = view != nullptr ? view->model() : nullptr;
        return model != nullptr && row_ < model->rowCount() && column_ < model->columnCount();
    }
    // A cell has no QObject behind it, which is why InfoListAccessible::cell has to register it by
    // hand.
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(view_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override { return row_ < 0 ? QAccessible::ColumnHeader : QAccessible::Cell; }
    void setText(QAccessible::Text, const QString&) override {}
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this) : nullptr;
    }

    QString text(QAccessible::Text t) const override
    {
        const QTreeView* view = view_.data();
        if (view == nullptr || !isValid() || (t != QAccessible::Name && t != QAccessible::Value)) return {};
        if (row_ < 0) return view->model()->headerData(column_, Qt::Horizontal).toString();
        return view->model()->index(row_, column_).data(Qt::DisplayRole).toString();
    }

    QRect rect() const override
    {
        QTreeView* view = view_.data();
        if (view == nullptr || !isValid()) return {};
        if (row_ < 0) {
            const QHeaderView* header = view->header();
            // Header sections are measured in the header's own viewport, not the list's, so the
            // header also does the mapping to the screen.
            const QRect r(header->sectionViewportPosition(column_), 0, header->sectionSize(column_), header->height());
            return QRect(header->viewport()->mapToGlobal(r.topLeft()), r.size());
        }
        const QAbstractItemModel* model = view->model();
        const QRect r = view->visualRect(model->index(row_, column_));
        return QRect(view->viewport()->mapToGlobal(r.topLeft()), r.size());
    }

    QAccessible::State state() const override
    {
        QAccessible::State s;
        QTreeView* view = view_.data();
        if (view == nullptr || !isValid()) {
            s.invalid = true;
            return s;
        }
        if (row_ >= 0) {
            const QModelIndex index = view->model()->index(row_, column_);
            // The visible area in screen coordinates, the same space rect() answers in, so the two
            // can be intersected for the offscreen flag.
            const QRect shown(view->viewport()->mapToGlobal(QPoint()), view->viewport()->size());
            s.selectable = true;
            s.focusable = true;
            s.multiSelectable = true;
            s.selected = view->selectionModel()->isSelected(index);
            // Focus belongs to the whole row: each cell of the current row reports it, whichever
            // column is current.
            s.focused = view->hasFocus() && view->currentIndex().row() == row_;
            s.offscreen = !shown.intersects(rect());
        }
        return s;
    }

    bool isSelected() const override { return state().selected; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    int rowIndex() const override { return row_; }
    int columnIndex() const override
    {
        // With logical columns 0, 2 and 3 shown, column 3 answers 2. A column hidden since the
        // cell was made answers -1.
        return static_cast<int>(InfoListAccessible::shownColumns(view_).indexOf(column_));
    }
    QList<QAccessibleInterface*> columnHeaderCells() const override
    {
        // The cast relies on the factory: the view's interface is an InfoListAccessible because
        // ForList marked the view.
        return {static_cast<InfoListAccessible*>(parent())->cell(-1, column_)};
    }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    QAccessibleInterface* table() const override { return parent(); }

    int row() const { return row_; }
    int column() const { return column_; }

private:
    QPointer<QTreeView> view_;
    int row_;
    int column_;
};

QAccessibleInterface* factory(const QString&, QObject* object)
{
    auto* view = qobject_cast<QTreeView*>(object);
    // Unmarked tree views fall through to null, which lets Qt go on to its other factories and
    // give them their usual interface.
    if (view != nullptr && view->property(MarkProperty).toBool()) return new InfoListAccessible(view);
    return nullptr;
}

}  // namespace

InfoListAccessible::InfoListAccessible(QTreeView* view) : QAccessibleWidget(view, QAccessible::Table) {}

InfoListAccessible::~InfoListAccessible()
{
    // QAccessible owns the registered cells, so they are deleted through their ids and not with
    // delete.
    for (const QAccessible::Id id : std::as_const(cells_)) QAccessible::deleteAccessibleInterface(id);
}

void InfoListAccessible::ForList(QTreeView* view)
{
    // The static's initialiser runs once per process, so marking several lists does not install
    // the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    (void)installed;
    view->setProperty(MarkProperty, true);
}

QList<int> InfoListAccessible::shownColumns(const QTreeView* view)
{
    QList<int> columns;
    const QHeaderView* header = view->header();
    // Walks the visual order, so columns the user has moved come out as displayed: with section 3
    // dragged to the front and section 1 at zero width, sections 0 to 3 give 3, 0, 2.
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical) && header->sectionSize(logical) > 0) columns << logical;
    }
    return columns;
}

// The header counts as row -1, hence the row + 1. With columns 0, 2 and 3 shown, row 1 and logical
// column 2 give (1 + 1) * 3 + 1 = 7, and the header of column 2 gives 1. Must stay the inverse of
// child().
int InfoListAccessible::ChildIndex(const QTreeView* view, int row, int column)
{
    const QList<int> columns = shownColumns(view);
    // Callers pass -1 when no column is shown; the product is then 0 and the result -1, which they
    // treat as nothing to report.
    if (column == -1) return (row + 1) * static_cast<int>(columns.size()) - 1;  // before the row's first
    const auto at = columns.indexOf(column);
    if (at < 0) return -1;
    return (row + 1) * static_cast<int>(columns.size()) + static_cast<int>(at);
}

QTreeView* InfoListAccessible::view() const
{
    return static_cast<QTreeView*>(widget());
}

void* InfoListAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TableInterface) return static_cast<QAccessibleTableInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessibleInterface* InfoListAccessible::cell(int row, int column) const
{
    // The key holds the logical column, so a cell keeps its identity when columns are moved,
    // hidden or shown again.
    const std::pair<int, int> key(row, column);
    // An id whose interface QAccessible no longer knows yields null; the code then makes a new
    // cell, and the insert below replaces the stale id.
    if (const auto found = cells_.constFind(key); found != cells_.constEnd())
        if (QAccessibleInterface* known = QAccessible::accessibleInterface(*found)) return known;
    auto* made = new CellInterface(view(), row, column);
    cells_.insert(key, QAccessible::registerAccessibleInterface(made));
    return made;
}

int InfoListAccessible::columnCount() const
{
    return static_cast<int>(shownColumns(view()).size());
}

int InfoListAccessible::rowCount() const
{
    return view()->model() != nullptr ? view()->model()->rowCount() : 0;
}

int InfoListAccessible::childCount() const
{
    // One extra row for the header: 10 rows with 3 shown columns make 33 children.
    return (rowCount() + 1) * columnCount();
}

QAccessibleInterface* InfoListAccessible::child(int index) const
{
    const QList<int> columns = shownColumns(view());
    if (index < 0 || columns.isEmpty() || index >= childCount()) return nullptr;
    const auto n = static_cast<int>(columns.size());
    // Undoes ChildIndex: with columns 0, 2 and 3 shown, child 7 is row 7 / 3 - 1 = 1 and column
    // number 7 % 3 = 1, which is logical column 2.
    return cell(index / n - 1, columns.at(index % n));
}

int InfoListAccessible::indexOfChild(const QAccessibleInterface* child) const
{
    // An interface of another class has no place in this table, so the failed cast answers -1.
    const auto* c = dynamic_cast<const CellInterface*>(child);
    return c != nullptr ? ChildIndex(view(), c->row(), c->column()) : -1;
}

QAccessibleInterface* InfoListAccessible::childAt(int x, int y) const
{
    // Accessibility passes screen coordinates, while indexAt expects those of the viewport. A
    // point on no row gives an invalid index, and so null.
    const QPoint at = view()->viewport()->mapFromGlobal(QPoint(x, y));
    const QModelIndex index = view()->indexAt(at);
    if (!index.isValid() || ChildIndex(view(), index.row(), index.column()) < 0) return nullptr;
    return cell(index.row(), index.column());
}

QAccessibleInterface* InfoListAccessible::focusChild() const
{
    const QModelIndex current = view()->currentIndex();
    if (!current.isValid()) return nullptr;
    const QList<int> columns = shownColumns(view());
    // The first shown column stands for the row, matching the child that
    // InfoListView::currentChanged reports as focused.
    return columns.isEmpty() ? nullptr : cell(current.row(), columns.constFirst());
}

QAccessibleInterface* InfoListAccessible::cellAt(int row, int column) const
{
    const QList<int> columns = shownColumns(view());
    // Here column counts shown columns and row excludes the header, unlike cell(), which takes a
    // logical column and allows row -1.
    if (row < 0 || row >= rowCount() || column < 0 || column >= columns.size()) return nullptr;
    return cell(row, columns.at(column));
}

QString InfoListAccessible::columnDescription(int column) const
{
    const QList<int> columns = shownColumns(view());
    if (column < 0 || column >= columns.size() || view()->model() == nullptr) return {};
    return view()->model()->headerData(columns.at(column), Qt::Horizontal).toString();
}

QList<int> InfoListAccessible::selectedRows() const
{
    QList<int> rows;
    for (const QModelIndex& index : view()->selectionModel()->selectedRows()) rows << index.row();
    // The selection model gives no promise of row order, so the rows are sorted into list order,
    // which selectedCells then follows.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int InfoListAccessible::selectedRowCount() const
{
    return static_cast<int>(view()->selectionModel()->selectedRows().size());
}

int InfoListAccessible::selectedCellCount() const
{
    // Rows are selected whole, so the product equals the length of selectedCells; columns left out
    // are not counted.
    return selectedRowCount() * columnCount();
}

QList<QAccessibleInterface*> InfoListAccessible::selectedCells() const
{
    QList<QAccessibleInterface*> cells;
    const QList<int> columns = shownColumns(view());
    for (const int row : selectedRows())
        for (const int column : columns) cells << cell(row, column);
    return cells;
}

bool InfoListAccessible::isRowSelected(int row) const
{
    return view()->selectionModel()->isRowSelected(row, {});
}

bool InfoListAccessible::selectRow(int row)
{
    if (row < 0 || row >= rowCount()) return false;
    // The Rows flag widens the index to the whole row, so column 0 works even while it is hidden.
    // Select without Clear adds to the rows already selected.
    view()->selectionModel()->select(view()->model()->index(row, 0),
                                     QItemSelectionModel::Select | QItemSelectionModel::Rows);
    return true;
}

bool InfoListAccessible::unselectRow(int row)
{
    if (row < 0 || row >= rowCount()) return false;
    view()->selectionModel()->select(view()->model()->index(row, 0),
                                     QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    return true;
}

}  // namespace scratchwell
