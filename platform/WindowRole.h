// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace scratchwell {

// Makes assistive technology see this plain widget as a window (a frame) rather than as a
// filler, as a title-less top-level window would otherwise be shown.
void SpeakAsWindow(QWidget* widget);

}  // namespace scratchwell
