// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Desktop.h"

namespace scratchwell::fakes {

// A desktop whose tray host comes and goes when the test says so.
class FakeDesktop final : public Desktop {
    Q_OBJECT
public:
    bool TrayHostPresent() const override { return trayHost; }
    bool PlacesOwnWindows() const override { return placesWindows; }

    void SetTrayHost(bool present)
    {
        if (present == trayHost) return;
        trayHost = present;
        emit trayHostChanged(present);
    }

    bool trayHost = true;
    bool placesWindows = true;
};

}  // namespace scratchwell::fakes
