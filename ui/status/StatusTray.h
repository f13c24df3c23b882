// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QIcon>
#include <QObject>
#include <QString>
#include <QSystemTrayIcon>
#include <memory>

class QMenu;

namespace scratchwell {

// The status window's tray record and icon. The record keeps the picture and the tip also
// while there is no icon; the icon gets each of them only when it differs from what it
// shows, since every change is a round trip to the tray host (a D-Bus signal and a new
// icon image on StatusNotifierItem hosts). The tray menu is the icon's context menu, so
// XEmbed trays open it on the right button and StatusNotifierItem hosts draw it themselves
// from its D-Bus export, without the program blocking their call.
class StatusTray final : public QObject {
    Q_OBJECT
public:
    explicit StatusTray(QMenu* menu, QObject* parent = nullptr);
    ~StatusTray() override;

    void SetPicture(const QIcon& picture, int index);
    void SetTip(const QString& tip);

    // Add: the icon is made and shown with what the record holds. Remove: it is deleted.
    void Add();
    void Remove();
    bool Added() const { return icon_ != nullptr; }

    QSystemTrayIcon* Icon() const { return icon_.get(); }
    const QString& Tip() const { return tip_; }
    // How often the picture and the tip went to the icon, for the program's own tests.
    int PictureSends() const { return pictureSends_; }
    int TipSends() const { return tipSends_; }

signals:
    void activated(QSystemTrayIcon::ActivationReason reason);

private:
    void SendPicture();
    void SendTip();

    QMenu* menu_;
    std::unique_ptr<QSystemTrayIcon> icon_;
    QIcon picture_;
    int pictureIndex_ = -1;
    int shownIndex_ = -1;
    QString tip_;
    QString shownTip_;
    bool tipShown_ = false;
    int pictureSends_ = 0;
    int tipSends_ = 0;
};

}  // namespace scratchwell
