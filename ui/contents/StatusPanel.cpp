// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusPanel.h"

#include <QMouseEvent>

namespace scratchwell {

// Offers the set width as the size hint, which the Maximum policy makes the upper limit, and
// reports left-button releases inside the panel.
StatusPanel::StatusPanel(QWidget* parent) : QLabel(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
}

void StatusPanel::SetPanelWidth(int pixels)
{
    width_ = std::max(0, pixels);
    updateGeometry();
}

QSize StatusPanel::sizeHint() const
{
    return {width_, QLabel::sizeHint().height()};
}

QSize StatusPanel::minimumSizeHint() const
{
    // A zero minimum width lets the layout squeeze the panel below its text.
    return {0, QLabel::minimumSizeHint().height()};
}

void StatusPanel::mouseReleaseEvent(QMouseEvent* event)
{
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit Clicked();
}

}  // namespace scratchwell
