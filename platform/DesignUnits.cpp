// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesignUnits.h"

#include "WindowHelpers.h"

#include <QFontDatabase>
#include <QStringList>
#include <cmath>

namespace scratchwell {

int PixelsX(double twips)
{
    return static_cast<int>(std::lrint(twips / TwipsPerPixelX()));
}

int PixelsY(double twips)
{
    return static_cast<int>(std::lrint(twips / TwipsPerPixelY()));
}

QSize DesignSize(int widthTwips, int heightTwips)
{
    return {PixelsX(widthTwips), PixelsY(heightTwips)};
}

QRect TwipsRect(int left, int top, int width, int height)
{
    return {PixelsX(left), PixelsY(top), PixelsX(width), PixelsY(height)};
}

QFont SerifFont(double points, bool bold, bool underline)
{
    const QString family = QStringLiteral("Times New Roman");
    if (!QFont::substitutes(family).contains(QStringLiteral("Liberation Serif"), Qt::CaseInsensitive))
        QFont::insertSubstitution(family, QStringLiteral("Liberation Serif"));
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

QFont SansFont(double points, bool bold)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

}  // namespace scratchwell
