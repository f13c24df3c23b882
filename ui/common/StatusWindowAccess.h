// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QWidget;

namespace scratchwell {

// What the other windows do with the status window: take away its top-most place while
// they are open, disable it (the contents window), and own their windows to it.
class StatusWindowAccess {
public:
    virtual ~StatusWindowAccess() = default;

    virtual void SetTopMost(bool onTop) = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual QWidget* Widget() = 0;  // may be null when the status window does not exist yet
};

}  // namespace scratchwell
