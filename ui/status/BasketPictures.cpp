// SPDX-License-Identifier: GPL-3.0-or-later
#include "BasketPictures.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace scratchwell {

// Draws the chosen SVG resource afresh at each size rather than scaling one image; any index other
// than 0 gives the full basket.
QIcon BasketPicture(int index)
{
    QSvgRenderer renderer(index == 0 ? QStringLiteral(":/status/basket_empty.svg")
                                     : QStringLiteral(":/status/basket_full.svg"));
    QIcon icon;
    for (const int size : {16, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter);
        // Painting must end before the pixmap is copied into the icon.
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

}  // namespace scratchwell
