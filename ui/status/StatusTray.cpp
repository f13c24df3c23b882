// SPDX-License-Identifier: GPL-3.0-or-later
#include "StatusTray.h"

#include <QApplication>
#include <QMenu>
#include <QWidget>

namespace scratchwell {

namespace {

// Where an XEmbed tray host embeds the icon; its name carries the tip as well, so that tools
// reading window names (screen readers, tests) find the summary sentence there.
void NameTrayWindow(const QString& tip)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("QSystemTrayIconSys")) widget->setWindowTitle(tip);
}

}  // namespace

StatusTray::StatusTray(QMenu* menu, QObject* parent) : QObject(parent), menu_(menu) {}

StatusTray::~StatusTray() = default;

void StatusTray::SetPicture(const QIcon& picture, int index)
{
    picture_ = picture;
    pictureIndex_ = index;
    if (icon_ && shownIndex_ != pictureIndex_) SendPicture();
}

void StatusTray::SetTip(const QString& tip)
{
    tip_ = tip;
    if (icon_ && (!tipShown_ || shownTip_ != tip_)) SendTip();
}

void StatusTray::Add()
{
    if (icon_) return;
    icon_ = std::make_unique<QSystemTrayIcon>();
    icon_->setObjectName(QStringLiteral("TrayIcon"));
    icon_->setContextMenu(menu_);
    connect(icon_.get(), &QSystemTrayIcon::activated, this, &StatusTray::activated);
    SendPicture();
    SendTip();
    icon_->show();
    NameTrayWindow(tip_);
}

void StatusTray::Remove()
{
    icon_.reset();
    shownIndex_ = -1;
    tipShown_ = false;
}

void StatusTray::SendPicture()
{
    icon_->setIcon(picture_);
    shownIndex_ = pictureIndex_;
    ++pictureSends_;
}

void StatusTray::SendTip()
{
    icon_->setToolTip(tip_);
    shownTip_ = tip_;
    tipShown_ = true;
    ++tipSends_;
    NameTrayWindow(tip_);
}

}  // namespace scratchwell
