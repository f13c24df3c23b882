// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Desktop.h"

#include <QAbstractNativeEventFilter>
#include <cstdint>

namespace scratchwell {

// The running desktop. A tray host is a StatusNotifierItem host announced by the session
// bus's StatusNotifierWatcher, or on X11 the owner of the XEmbed tray selection. Both are
// asked directly rather than through QSystemTrayIcon: Qt settles once per process, at its
// first tray query, whether to use the D-Bus tray, so asking it before a host is there would
// shut out one that starts later (a desktop's panel that starts after its autostart
// programs). Nothing is polled: the answer is asked again when the bus reports the watcher
// coming, going or announcing a host, or when X reports a new owner of the tray selection
// (its MANAGER message on the root window) or the end of the owner's window;
// trayHostChanged reports a change.
class QtDesktop final : public Desktop, private QAbstractNativeEventFilter {
    Q_OBJECT
public:
    explicit QtDesktop(QObject* parent = nullptr);
    ~QtDesktop() override;

    bool TrayHostPresent() const override { return present_; }
    bool PlacesOwnWindows() const override;

    static bool StatusNotifierHostPresent();
    static bool XEmbedTrayPresent();

private slots:
    void BusChanged();

private:
    void Update();
    void TrayOwnerChanged();
    void WatchBus();
    void WatchXEmbed();
    // The owner of the tray selection now (0 for none), its window followed until it ends.
    std::uint32_t FollowTrayOwner();
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

    bool present_ = false;
    bool sniPresent_ = false;
    bool xembedPresent_ = false;
    // X11: the tray selection, the MANAGER message type and the selection's owner window.
    std::uint32_t trayAtom_ = 0;
    std::uint32_t managerAtom_ = 0;
    std::uint32_t trayOwner_ = 0;
};

}  // namespace scratchwell
