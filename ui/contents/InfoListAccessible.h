// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessibleWidget>
#include <QHash>
#include <QList>
#include <utility>

class QTreeView;

namespace scratchwell {

// The contents list as a table for assistive technology, with the columns a sighted user
// sees: a column without width (True Size, until the user drags it open) or hidden is left out,
// so a screen reader does not read it first. Children are the header cells, then the cells row
// by row; the list's focus and selection events use the same numbering (ChildIndex).
class InfoListAccessible final : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit InfoListAccessible(QTreeView* view);
    ~InfoListAccessible() override;

    // Installs the factory that gives lists marked with ForList this interface.
    static void ForList(QTreeView* view);
    // The child number of a cell (row -1: the header), or -1 for a column left out.
    static int ChildIndex(const QTreeView* view, int row, int column);

    void* interface_cast(QAccessible::InterfaceType type) override;
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

    QAccessibleInterface* cellAt(int row, int column) const override;
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QString columnDescription(int column) const override;
    QString rowDescription(int) const override { return {}; }
    int columnCount() const override;
    int rowCount() const override;
    int selectedCellCount() const override;
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override;
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int row) const override;
    bool selectRow(int row) override;
    bool selectColumn(int) override { return false; }
    bool unselectRow(int row) override;
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

    QTreeView* view() const;
    QAccessibleInterface* cell(int row, int column) const;  // row -1: the header

    // The logical columns shown, in the order they are shown.
    static QList<int> shownColumns(const QTreeView* view);

private:
    mutable QHash<std::pair<int, int>, QAccessible::Id> cells_;
};

}  // namespace scratchwell
