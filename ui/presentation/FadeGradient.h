// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <cstdint>

class QImage;

namespace scratchwell {

// The splash screen's colour bands, painted into a form's persistent background image.
// The display depth is taken on the first call and kept, with the number of bands it gives,
// for every later call on the same object.
class FadeGradient final {
public:
    // fadeStyle 0: bands along the bottom and right edges towards the top-left corner;
    // 1: horizontal bands from the bottom up; 3: plain dark blue; any other: vertical bands
    // from the right edge leftwards. displayDepth is the screen's bits per pixel.
    void Paint(QImage& canvas, int fadeStyle, int displayDepth);

    std::int32_t ColourDepth() const { return colourDepth_; }
    std::int16_t FadeSteps() const { return fadeSteps_; }

    // RGB(red, green, blue) with each component rounded half to even and capped at 255.
    static QColor BandColour(double red, double green, double blue);

private:
    std::int32_t colourDepth_ = 0;
    std::int16_t fadeSteps_ = 0;
};

}  // namespace scratchwell
