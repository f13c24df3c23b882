#include "InfoListView.h"

#include <QHeaderView>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace scratchwell {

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
}

void InfoListView::mouseReleaseEvent(QMouseEvent* event)
{
    QTreeView::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton) emit Clicked();
}

void InfoListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeView::mouseDoubleClickEvent(event);
    if (event->button() == Qt::LeftButton) emit DoubleClicked();
}

void InfoListView::contextMenuEvent(QContextMenuEvent* event)
{
    emit ContextMenuRequested(event->reason() == QContextMenuEvent::Keyboard ? KeyboardMenuPlace()
                                                                             : event->globalPos());
}

void InfoListView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        emit ContextMenuRequested(KeyboardMenuPlace());
        return;
    }
    QTreeView::keyPressEvent(event);
}

QPoint InfoListView::KeyboardMenuPlace() const
{
    const QRect row = visualRect(currentIndex());
    const QPoint inViewport = row.isValid() && viewport()->rect().intersects(row)
                                  ? QPoint(viewport()->width() / 4, row.bottom())
                                  : viewport()->rect().center();
    return viewport()->mapToGlobal(inViewport);
}

}  // namespace scratchwell
