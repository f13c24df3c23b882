// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QLineEdit;
class QString;

namespace scratchwell {

class SpinScrollBar;

// The timing page draws each number as a text box with a small scroll bar beside it; for
// assistive technology the pair is one spin box: the box, named by its label, with the
// number as its value, the bar's range and step, and the unit read after the number. The bar
// itself is left out, so the number is not announced twice (nor as a scroll bar).
void SpeakAsSpinBox(QLineEdit* box, SpinScrollBar* scroll, const QString& unit);

}  // namespace scratchwell
