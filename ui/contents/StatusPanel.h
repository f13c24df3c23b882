// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLabel>

namespace scratchwell {

// A status-bar panel of a set width that may shrink with the window but never widens it,
// and that reports clicks.
class StatusPanel final : public QLabel {
    Q_OBJECT

public:
    explicit StatusPanel(QWidget* parent = nullptr);

    void SetPanelWidth(int pixels);
    int PanelWidth() const { return width_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int width_ = 0;
};

}  // namespace scratchwell
