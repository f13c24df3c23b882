/*
 * Turns design sizes in twips into whole pixels, with separate scales across and down, and makes
 * the fonts that go with them.
 */
#include "DesignUnits.h"

#include "WindowHelpers.h"

#include <QFontDatabase>
#include <QStringList>
#include <cmath>

namespace scratchwell {

int PixelsX(double twips)
{
    // At 15 twips to a pixel, 3345 twips give 223 pixels; halves round away from zero.
    return static_cast<int>(std::lround(twips / TwipsPerPixelX()));
}

int PixelsY(double twips)
{
    return static_cast<int>(std::lround(twips / TwipsPerPixelY()));
}

QFont SerifFont(double points, bool bold)
{
    const QString family = QStringLiteral("Times New Roman");
    // QFont's substitution table belongs to the whole program, not to this font.
    if (!QFont::substitutes(family).contains(QStringLiteral("Liberation Serif")))
        QFont::insertSubstitution(family, QStringLiteral("Liberation Serif"));
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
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
