// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>
#include <functional>

namespace scratchwell {

// A notice through the desktop's notification service (org.freedesktop.Notifications on the
// session bus): normal urgency, so that desktops show it as a banner (GNOME shows none for a
// low-urgency notice), with the program's icon and its menu entry named, so that the desktop
// files the notice under the program. Where no such service answers, the call ends in
// noService, which puts the notice elsewhere (the tray icon's balloon).
class DesktopNotifications final : public QObject {
    Q_OBJECT
public:
    // iconAndEntry: the program's id, which names its icon and its menu entry.
    explicit DesktopNotifications(QString appName, QString iconAndEntry, QObject* parent = nullptr);

    // Returns at once; noService runs later on this thread when the notice could not be sent.
    void Notify(const QString& title, const QString& text, std::function<void()> noService);

private:
    QString appName_;
    QString iconAndEntry_;
};

}  // namespace scratchwell
