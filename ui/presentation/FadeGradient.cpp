// SPDX-License-Identifier: GPL-3.0-or-later
#include "FadeGradient.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace scratchwell {

namespace {

// The default floating-point rounding mode rounds halves to the even neighbour.
int roundHalfEven(double value)
{
    return static_cast<int>(std::nearbyint(value));
}

int component(double value)
{
    // Only the upper end is limited: 320 becomes 255.
    return std::min(roundHalfEven(value), 255);
}

// Fills from (left, top) up to but not including (right, bottom); an empty rectangle paints
// nothing and the painter clips what lies outside the image.
void fill(QPainter& painter, int left, int top, int right, int bottom, const QColor& colour)
{
    if (right <= left || bottom <= top) return;
    painter.fillRect(QRect(left, top, right - left, bottom - top), colour);
}

}  // namespace

QColor FadeGradient::BandColour(double red, double green, double blue)
{
    return QColor(component(red), component(green), component(blue));
}

void FadeGradient::Paint(QImage& canvas, int fadeStyle, int displayDepth)
{
    // Zero marks an object that has not chosen its depth yet; afterwards a different displayDepth
    // has no effect.
    if (colourDepth_ == 0) {
        colourDepth_ = displayDepth;
        switch (displayDepth) {
            case 4:
            case 8:
                fadeSteps_ = 64;
                break;
            case 15:
                fadeSteps_ = 32;
                break;
            case 16:
            case 24:
            case 32:
                fadeSteps_ = 256;
                break;
            default:
                // An unlisted depth is stored as 4, so even a displayDepth of 0 settles the
                // choice.
                colourDepth_ = 4;
                fadeSteps_ = 64;
                break;
        }
    }

    if (fadeStyle == 3) {
        canvas.fill(QColor(0, 0, 127));
        return;
    }

    const int height = canvas.height();
    const int width = canvas.width();
    // Steps times colourStep is 256 for each count (64 by 4, 32 by 8, 256 by 1), so value runs
    // from 64 to 320.
    const int colourStep = roundHalfEven(256.0 / fadeSteps_);
    // With 256 steps, a height of 300 gives 1-pixel bands and leaves 44 rows; 480 gives 2-pixel
    // bands that reach the top after 240 steps.
    const int bandHeight = roundHalfEven(static_cast<double>(height) / fadeSteps_);
    const int bandWidth = roundHalfEven(static_cast<double>(width) / fadeSteps_);

    int right = width;
    int bottom = height;
    int value = 64;

    QPainter painter(&canvas);
    for (int step = 0; step < fadeSteps_; ++step) {
        // Blue stops at 255 once value passes it, while red and green keep rising, so later bands
        // turn paler.
        const QColor colour = BandColour(value / 2.0, value / 2.0, value);
        if (fadeStyle == 0) {
            fill(painter, 0, bottom - bandHeight, right, bottom, colour);
            // Both strips use the edges before they shrink, so they meet in the corner as one
            // L-shaped band.
            fill(painter, right - bandWidth, 0, right, bottom, colour);
            bottom -= bandHeight;
            right -= bandWidth;
        } else if (fadeStyle == 1) {
            fill(painter, 0, bottom - bandHeight, right, bottom, colour);
            bottom -= bandHeight;
        } else {
            fill(painter, right - bandWidth, 0, right, bottom, colour);
            right -= bandWidth;
        }
        value += colourStep;
    }
    // Covers what rounding left unpainted; draws nothing once the bands have used up the height or
    // width.
    fill(painter, 0, 0, right, bottom, BandColour(value / 2.0, value / 4.0, value));
}

}  // namespace scratchwell
