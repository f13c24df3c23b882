// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

namespace scratchwell {

// The windows are designed in twips; these give screen pixels, rounded to the nearest whole
// pixel (halves to the even neighbour).
int PixelsX(double twips);
int PixelsY(double twips);
QSize DesignSize(int widthTwips, int heightTwips);
QRect TwipsRect(int left, int top, int width, int height);

// "Times New Roman" at the given size, with the metric-compatible Liberation Serif standing
// in where the font itself is not installed.
QFont SerifFont(double points, bool bold, bool underline = false);
// The desktop's sans-serif font at the given size (the design's "MS Sans Serif").
QFont SansFont(double points, bool bold = false);

}  // namespace scratchwell
