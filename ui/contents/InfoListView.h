// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTreeView>

namespace scratchwell {

// The contents list in report view: one line per row, whole rows selected, several at once.
// Clicked and DoubleClicked come after the view has updated its selection, for a click
// anywhere in the list, on a row or not.
class InfoListView final : public QTreeView {
    Q_OBJECT

public:
    explicit InfoListView(QWidget* parent = nullptr);

signals:
    void Clicked();
    void DoubleClicked();
    // The context menu asked for: by the right button, the Menu key or Shift+F10; the place
    // is the pointer's, or for the keys the current row's.
    void ContextMenuRequested(const QPoint& globalPos);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // As the tree view's, but told to assistive technology with the cells it is shown
    // (InfoListAccessible), which leave out the columns without width.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    QPoint KeyboardMenuPlace() const;
};

}  // namespace scratchwell
