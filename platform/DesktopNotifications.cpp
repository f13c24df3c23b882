// SPDX-License-Identifier: GPL-3.0-or-later
#include "DesktopNotifications.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QStringList>
#include <QVariantMap>

#include <utility>

namespace scratchwell {

namespace {
// Sends each notice as an asynchronous D-Bus method call and turns both kinds of failure, no
// session bus or an error reply, into one later call of the fallback.
const QString Service = QStringLiteral("org.freedesktop.Notifications");
const QString Path = QStringLiteral("/org/freedesktop/Notifications");
// A uchar, so that the hint travels as a D-Bus byte, the type the notification specification gives
// urgency.
constexpr uchar NormalUrgency = 1;
constexpr int ServerDecidesTimeout = -1;
}  // namespace

DesktopNotifications::DesktopNotifications(QString appName, QString iconAndEntry, QObject* parent)
    : QObject(parent), appName_(std::move(appName)), iconAndEntry_(std::move(iconAndEntry))
{
}

void DesktopNotifications::Notify(const QString& title, const QString& text, std::function<void()> noService)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        // Queued, so that noService runs only after Notify has returned, as it does after an error
        // reply.
        QMetaObject::invokeMethod(this, std::move(noService), Qt::QueuedConnection);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(Service, Path, Service, QStringLiteral("Notify"));
    const QVariantMap hints{
        {QStringLiteral("urgency"), QVariant::fromValue(NormalUrgency)},
        {QStringLiteral("desktop-entry"), iconAndEntry_},
    };
    // Order and types must match the Notify signature susssasa{sv}i: the 0 replaces no earlier
    // notice, the empty list offers no actions.
    call << appName_ << uint(0) << iconAndEntry_ << title << text << QStringList() << hints << ServerDecidesTimeout;
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [noService = std::move(noService)](QDBusPendingCallWatcher* done) {
                done->deleteLater();
                if (done->isError()) noService();
            });
}

}  // namespace scratchwell
