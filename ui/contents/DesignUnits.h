#pragma once

#include <QFont>

namespace scratchwell {

// Design sizes are in twips; these give screen pixels, rounded.
int PixelsX(double twips);
int PixelsY(double twips);

// "Times New Roman" at the given size, with the metric-compatible Liberation Serif standing
// in where the font itself is not installed.
QFont SerifFont(double points, bool bold);
// The desktop's sans-serif font at the given size (the design's "MS Sans Serif").
QFont SansFont(double points, bool bold);

}  // namespace scratchwell
