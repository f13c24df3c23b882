#pragma once

#include "Desktop.h"

#include <QTimer>

namespace scratchwell {

// The running desktop. A tray host is a StatusNotifierItem host announced by the session
// bus's StatusNotifierWatcher, or on X11 the owner of the XEmbed tray selection. Both are
// asked directly rather than through QSystemTrayIcon: Qt settles once per process, at its
// first tray query, whether to use the D-Bus tray, so asking it before a host is there would
// shut out one that starts later (a desktop's panel that starts after its autostart
// programs). The answer is refreshed every few seconds; trayHostChanged reports a change.
class QtDesktop final : public Desktop {
    Q_OBJECT
public:
    explicit QtDesktop(QObject* parent = nullptr);

    bool TrayHostPresent() const override { return present_; }
    bool PlacesOwnWindows() const override;

    static bool StatusNotifierHostPresent();
    static bool XEmbedTrayPresent();

private:
    void Poll();

    QTimer poll_;
    bool present_ = false;
};

}  // namespace scratchwell
