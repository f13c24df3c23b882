// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

namespace scratchwell {

// The frame that follows the pointer while the status window is dragged: a frameless,
// click-through window shaped to a thin dotted ring, so it needs no compositor.
class DragOutline final : public QWidget {
    Q_OBJECT
public:
    DragOutline();

    // Drawing the frame where it is already shown erases it, as an inverting focus
    // rectangle would; an empty rectangle draws nothing.
    void Draw(const QRect& rect);
    bool IsDrawn() const { return isVisible(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

}  // namespace scratchwell
