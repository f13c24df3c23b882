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

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

}  // namespace scratchwell
