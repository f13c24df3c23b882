#pragma once

#include <QFont>
#include <QRect>
#include <QString>

namespace scratchwell {

// The windows here are laid out in twips; these turn the design's numbers into pixels.
int TwipsToPixelsX(int twips);
int TwipsToPixelsY(int twips);
QRect TwipsRect(int left, int top, int width, int height);

// A font by its design name. "Times New Roman" is substituted by the metric-compatible
// Liberation Serif where it is not installed.
QFont DesignFont(const QString& family, double pointSize, bool bold, bool underline = false);

}  // namespace scratchwell
