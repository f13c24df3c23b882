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

private:
    QPoint KeyboardMenuPlace() const;
};

}  // namespace scratchwell
