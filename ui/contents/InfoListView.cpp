// SPDX-License-Identifier: GPL-3.0-or-later
#include "InfoListView.h"

#include "InfoListAccessible.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace scratchwell {

// Sets up a flat, multi-selection list of whole rows, turns mouse and keyboard input into signals,
// and reports focus and selection to assistive technology. The constructor marks the view through
// InfoListAccessible::ForList, and the change handlers number their events with the same class's
// ChildIndex, so an event names the child that the accessible table would return. Mouse and key
// handlers mostly pass the event to the tree view and then signal; both ways to open the menu by
// keyboard share KeyboardMenuPlace.
InfoListView::InfoListView(QWidget* parent) : QTreeView(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);  // keeps a list of 100,000 rows quick to lay out and scroll
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSortingEnabled(false);  // the window sorts on header clicks itself
    header()->setSectionsClickable(true);
    header()->setStretchLastSection(false);
    InfoListAccessible::ForList(this);
}

void InfoListView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    // Skips QTreeView's own version on purpose: that one sends a focus event numbered over all the
    // model's columns, which would not match the table's children.
    QAbstractItemView::currentChanged(current, previous);
    viewport()->update();  // the whole row shows the focus
    if (!QAccessible::isActive() || !current.isValid() || !hasFocus()) return;
    const int child =
        InfoListAccessible::ChildIndex(this, current.row(), InfoListAccessible::shownColumns(this).value(0, -1));
    // Negative when no column is shown, so there is no cell to name.
    if (child < 0) return;
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(child);
    QAccessible::updateAccessibility(&event);
}

void InfoListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
    // Bypasses QTreeView for the same reason as currentChanged: its events would carry other child
    // numbers.
    QAbstractItemView::selectionChanged(selected, deselected);
    if (!QAccessible::isActive()) return;
    const int first = InfoListAccessible::shownColumns(this).value(0, -1);
    // Sends one event per change, not one per row, naming the top row of the first range.
    // Selecting rows 4 to 9 with three columns shown reports child (4 + 1) * 3 = 15.
    const auto tell = [this, first](const QItemSelection& range, QAccessible::Event type) {
        if (range.isEmpty()) return;
        const int child = InfoListAccessible::ChildIndex(this, range.constFirst().top(), first);
        if (child < 0) return;
        QAccessibleEvent event(this, type);
        event.setChild(child);
        QAccessible::updateAccessibility(&event);
    };
    tell(selected, QAccessible::SelectionAdd);
    tell(deselected, QAccessible::SelectionRemove);
}

void InfoListView::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) emit Clicked();
}

void InfoListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeView::mouseDoubleClickEvent(event);
    // Qt sends a release both before and after this event, so a double click also emits Clicked
    // twice.
    if (event->button() == Qt::LeftButton) emit DoubleClicked();
}

void InfoListView::contextMenuEvent(QContextMenuEvent* event)
{
    emit ContextMenuRequested(event->reason() == QContextMenuEvent::Keyboard ? KeyboardMenuPlace()
                                                                             : event->globalPos());
}

void InfoListView::keyPressEvent(QKeyEvent* event)
{
    // Modifiers must equal Shift exactly; with Ctrl held as well, the key goes to the tree view.
    // The Menu key arrives through contextMenuEvent instead.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        emit ContextMenuRequested(KeyboardMenuPlace());
        return;
    }
    QTreeView::keyPressEvent(event);
}

QPoint InfoListView::KeyboardMenuPlace() const
{
    const QRect row = visualRect(currentIndex());
    // With no current row, or one scrolled out of sight, the menu opens at the centre of the list.
    // Otherwise, in a viewport 800 wide, a row ending at 119 gives the point (200, 119).
    const QPoint inViewport = row.isValid() && viewport()->rect().intersects(row)
                                  ? QPoint(viewport()->width() / 4, row.bottom())
                                  : viewport()->rect().center();
    return viewport()->mapToGlobal(inViewport);
}

}  // namespace scratchwell
