// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace scratchwell {

class StatusWindowAccess;

// The windows the status window opens. The program hands in the real ones; tests record.
// Each opened window resets the screen-wide busy pointer once it has finished opening.
class StatusWindowOpeners {
public:
    virtual ~StatusWindowOpeners() = default;

    // Modeless, owned by the status window; returns while the contents window stays open.
    virtual void ShowContents(StatusWindowAccess& status) = 0;
    // Modal; return when the window has closed.
    virtual void ShowOptions(StatusWindowAccess& status) = 0;
    virtual void ShowAbout(StatusWindowAccess& status) = 0;
};

}  // namespace scratchwell
