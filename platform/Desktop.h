// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

namespace scratchwell {

// What the desktop offers the status window: whether a tray host is there to show the tray
// icon (it may come and go while the program runs), and whether the window system lets a
// program place, move and stack its own windows (X11 does; Wayland leaves it to the
// compositor). Tests replace it with a fake.
class Desktop : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual bool TrayHostPresent() const = 0;
    virtual bool PlacesOwnWindows() const = 0;

signals:
    void trayHostChanged(bool present);
};

}  // namespace scratchwell
