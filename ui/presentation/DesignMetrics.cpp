/*
 * Converts design twips to whole pixels, each axis by its own ratio, and builds rectangles and
 * fonts from design values.
 */
#include "DesignMetrics.h"

#include "WindowHelpers.h"

#include <QStringList>
#include <QtMath>

namespace scratchwell {

int TwipsToPixelsX(int twips)
{
    return qRound(twips / TwipsPerPixelX());
}

int TwipsToPixelsY(int twips)
{
    return qRound(twips / TwipsPerPixelY());
}

QRect TwipsRect(int left, int top, int width, int height)
{
    // Size is rounded apart from position, so edges can land a pixel off.
    return {TwipsToPixelsX(left), TwipsToPixelsY(top), TwipsToPixelsX(width),
            TwipsToPixelsY(height)};
}

QFont DesignFont(const QString& family, double pointSize, bool bold, bool underline)
{
    const QString timesNewRoman = QStringLiteral("Times New Roman");
    // The substitution table is application-wide; the empty check stops repeated calls adding the
    // entry again.
    if (family == timesNewRoman && QFont::substitutes(timesNewRoman).isEmpty())
        QFont::insertSubstitution(timesNewRoman, QStringLiteral("Liberation Serif"));
    QFont font(family);
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    font.setUnderline(underline);
    return font;
}

}  // namespace scratchwell
