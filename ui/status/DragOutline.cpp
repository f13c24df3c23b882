// SPDX-License-Identifier: GPL-3.0-or-later
#include "DragOutline.h"

#include <QPainter>
#include <QRegion>

namespace scratchwell {

namespace {
// Shows a rectangle as a window cut down to a ring two pixels wide. Draw sets the geometry, a
// change of size recuts the mask, and painting puts black dots on white.
constexpr int Ring = 2;
}

DragOutline::DragOutline()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::BypassWindowManagerHint)
{
    setObjectName(QStringLiteral("DragOutline"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_QuitOnClose, false);
}

void DragOutline::Draw(const QRect& rect)
{
    if (rect.isEmpty()) return;
    if (isVisible() && geometry() == rect) {
        hide();
        return;
    }
    setGeometry(rect);
    show();
    raise();
}

void DragOutline::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    QPen pen(Qt::black, Ring, Qt::DotLine);
    painter.setPen(pen);
    // At a width of 100 the pen's centre runs at 1 and 99, so its two pixels cover 0 to 2 and 98
    // to 100, just the ring.
    painter.drawRect(rect().adjusted(Ring / 2, Ring / 2, -Ring / 2, -Ring / 2));
}

void DragOutline::resizeEvent(QResizeEvent*)
{
    const QRegion outer(rect());
    setMask(outer.subtracted(QRegion(rect().adjusted(Ring, Ring, -Ring, -Ring))));
}

}  // namespace scratchwell
