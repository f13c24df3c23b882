// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QScrollBar>

namespace scratchwell {

// A vertical scroll bar used as a spin control: the greatest number at the top, the up arrow
// and a click above the thumb raise it. Qt's inverted appearance moves the thumb but leaves the
// top arrow lowering the value, so the bar runs over the negated range instead, and every
// arrow, track click, key and wheel turn moves the number the way the user expects.
class SpinScrollBar final : public QScrollBar {
public:
    SpinScrollBar(int top, int step, int page, int number, QWidget* parent = nullptr) : QScrollBar(Qt::Vertical, parent)
    {
        setRange(-top, -1);
        setSingleStep(step);
        setPageStep(page);
        setNumber(number);
    }

    int number() const { return -value(); }
    void setNumber(int n) { setValue(-n); }
    int top() const { return -minimum(); }
};

}  // namespace scratchwell
