#include "QtDesktop.h"

#include "WindowHelpers.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QGuiApplication>
#include <cstdlib>
#include <string>
#include <xcb/xcb.h>

namespace scratchwell {

namespace {

constexpr int PollMilliseconds = 2000;
// A watcher that hangs must not freeze the window for long.
constexpr int DBusTimeoutMilliseconds = 300;

const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");

}  // namespace

QtDesktop::QtDesktop(QObject* parent) : Desktop(parent)
{
    present_ = StatusNotifierHostPresent() || XEmbedTrayPresent();
    poll_.setInterval(PollMilliseconds);
    connect(&poll_, &QTimer::timeout, this, &QtDesktop::Poll);
    poll_.start();
}

bool QtDesktop::PlacesOwnWindows() const
{
    return ClientPlacesWindows();
}

void QtDesktop::Poll()
{
    const bool present = StatusNotifierHostPresent() || XEmbedTrayPresent();
    if (present == present_) return;
    present_ = present;
    emit trayHostChanged(present);
}

bool QtDesktop::StatusNotifierHostPresent()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || bus.interface() == nullptr) return false;
    if (!bus.interface()->isServiceRegistered(WatcherService)) return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        WatcherService, QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << WatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    const QDBusMessage reply = bus.call(get, QDBus::Block, DBusTimeoutMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

bool QtDesktop::XEmbedTrayPresent()
{
    const auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>()
                                         : nullptr;
    if (x11 == nullptr || x11->connection() == nullptr) return false;
    xcb_connection_t* connection = x11->connection();

    // The tray of the screen named in DISPLAY, as tray hosts register it.
    int screen = 0;
    const char* display = std::getenv("DISPLAY");
    char* host = nullptr;
    int displayNumber = 0;
    if (display == nullptr || xcb_parse_display(display, &host, &displayNumber, &screen) == 0) screen = 0;
    std::free(host);
    const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(screen);

    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()),
        nullptr);
    if (atom == nullptr) return false;
    xcb_get_selection_owner_reply_t* owner = xcb_get_selection_owner_reply(
        connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    const bool present = owner != nullptr && owner->owner != XCB_NONE;
    std::free(owner);
    std::free(atom);
    return present;
}

}  // namespace scratchwell
