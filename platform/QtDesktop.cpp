// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtDesktop.h"

#include "WindowHelpers.h"

#include <xcb/xcb.h>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QGuiApplication>
#include <cstdlib>
#include <string>

namespace scratchwell {

namespace {

// A watcher that hangs must not freeze the window for long.
constexpr int DBusTimeoutMilliseconds = 300;

// Serves as bus name and, in the property query, as interface name too.
const QString WatcherService = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString WatcherPath = QStringLiteral("/StatusNotifierWatcher");

// Qt's own connection, so callers must not close it; null without an application object or when Qt
// does not run on X11, which callers take as no XEmbed tray.
xcb_connection_t* X11Connection()
{
    const auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 != nullptr ? x11->connection() : nullptr;
}

// The screen named in DISPLAY, whose tray hosts register for.
int DisplayScreen()
{
    int screen = 0;
    const char* display = std::getenv("DISPLAY");
    char* host = nullptr;
    int displayNumber = 0;
    // DISPLAY ":0.1" gives screen 1 and ":0" gives screen 0. The parser allocates host, which is
    // freed here though unused; it stays null when nothing was parsed.
    if (display == nullptr || xcb_parse_display(display, &host, &displayNumber, &screen) == 0) screen = 0;
    std::free(host);
    return screen;
}

// Waits for the server's answer. The 0 (only_if_exists) makes the server create a missing atom, so
// a tray that starts later uses the same one; XCB_ATOM_NONE means that the request failed.
xcb_atom_t InternAtom(xcb_connection_t* connection, const std::string& name)
{
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr);
    const xcb_atom_t atom = reply != nullptr ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// XCB_NONE stands both for a selection without an owner and for a failed request.
xcb_window_t SelectionOwner(xcb_connection_t* connection, xcb_atom_t selection)
{
    xcb_get_selection_owner_reply_t* owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr);
    const xcb_window_t window = owner != nullptr ? owner->owner : XCB_NONE;
    std::free(owner);
    return window;
}

// Steps screen times through the roots: with two of them, screen 1 steps once and finds the
// second, while screen 2 runs out and gives XCB_NONE.
xcb_window_t RootWindow(xcb_connection_t* connection, int screen)
{
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int n = 0; it.rem > 0 && n < screen; ++n) xcb_screen_next(&it);
    return it.rem > 0 ? it.data->root : XCB_NONE;
}

// Adds StructureNotify to what this client hears from window (keeping what it heard before);
// false when the window is gone.
bool HearStructure(xcb_connection_t* connection, xcb_window_t window)
{
    xcb_get_window_attributes_reply_t* attributes =
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr);
    if (attributes == nullptr) return false;
    // Setting the event mask replaces this client's whole mask on the window, and Qt shares the
    // connection: without the old bits Qt would stop hearing its own events there.
    const std::uint32_t mask = attributes->your_event_mask | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    std::free(attributes);
    // The checked form waits for the outcome, so a window that ended after the query above shows
    // up here as an error.
    xcb_generic_error_t* error = xcb_request_check(
        connection, xcb_change_window_attributes_checked(connection, window, XCB_CW_EVENT_MASK, &mask));
    std::free(error);
    return error == nullptr;
}

}  // namespace

QtDesktop::QtDesktop(QObject* parent) : Desktop(parent)
{
    WatchBus();
    WatchXEmbed();
    // Set directly, not through Update: nobody can be connected to trayHostChanged yet.
    present_ = sniPresent_ || xembedPresent_;
}

QtDesktop::~QtDesktop()
{
    // trayAtom_ is nonzero only if WatchXEmbed got as far as installing the filter. The
    // application object may already be gone here.
    if (trayAtom_ != 0 && QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool QtDesktop::PlacesOwnWindows() const
{
    return ClientPlacesWindows();
}

void QtDesktop::WatchBus()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return;
    auto* watcher = new QDBusServiceWatcher(WatcherService, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this, &QtDesktop::BusChanged);
    const QString watcherInterface = QStringLiteral("org.kde.StatusNotifierWatcher");
    // The empty service name accepts these signals from any sender, so the match does not depend
    // on which process is the watcher at the time.
    for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
        bus.connect(QString(), WatcherPath, watcherInterface, QLatin1String(signal), this, SLOT(BusChanged()));
    // Asked after subscribing, so that a host registering in between is not missed.
    sniPresent_ = StatusNotifierHostPresent();
}

void QtDesktop::WatchXEmbed()
{
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr) return;
    const xcb_window_t root = RootWindow(connection, DisplayScreen());
    trayAtom_ = InternAtom(connection, "_NET_SYSTEM_TRAY_S" + std::to_string(DisplayScreen()));
    managerAtom_ = InternAtom(connection, "MANAGER");
    // HearStructure comes last, once the root is known to be valid. The root must be followed
    // before FollowTrayOwner asks for the owner, or a tray starting in between would go unnoticed.
    if (root == XCB_NONE || trayAtom_ == XCB_ATOM_NONE || managerAtom_ == XCB_ATOM_NONE ||
        !HearStructure(connection, root)) {
        // Zero marks the X11 side as not set up, for FollowTrayOwner and the destructor.
        trayAtom_ = 0;
        return;
    }
    QCoreApplication::instance()->installNativeEventFilter(this);
    xembedPresent_ = FollowTrayOwner() != XCB_NONE;
}

std::uint32_t QtDesktop::FollowTrayOwner()
{
    xcb_connection_t* connection = X11Connection();
    trayOwner_ = XCB_NONE;
    if (connection == nullptr || trayAtom_ == 0) return trayOwner_;
    // An owner that ends before it is followed is asked for again.
    for (int tries = 0; tries < 3; ++tries) {
        const xcb_window_t owner = SelectionOwner(connection, trayAtom_);
        // Having no owner is a final answer too. If HearStructure fails, the owner's window has
        // just gone and another may have taken the selection, hence the next try; after three
        // failures trayOwner_ stays XCB_NONE.
        if (owner == XCB_NONE || HearStructure(connection, owner)) {
            trayOwner_ = owner;
            break;
        }
    }
    return trayOwner_;
}

bool QtDesktop::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*)
{
    // The message is an xcb event only under this type name; the casts below rely on it.
    if (eventType != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit marks events sent by another client, as MANAGER messages are: 161 & ~0x80 gives
    // 33, XCB_CLIENT_MESSAGE.
    switch (event->response_type & ~0x80) {
        case XCB_CLIENT_MESSAGE: {
            const auto* client = static_cast<const xcb_client_message_event_t*>(message);
            // A MANAGER message carries a timestamp in data32[0] and the selection's atom in
            // data32[1]; other selections' managers announce themselves the same way and are
            // passed over.
            if (client->type == managerAtom_ && client->format == 32 && client->data.data32[1] == trayAtom_)
                TrayOwnerChanged();
            break;
        }
        case XCB_DESTROY_NOTIFY: {
            const auto* destroyed = static_cast<const xcb_destroy_notify_event_t*>(message);
            if (trayOwner_ != XCB_NONE && destroyed->window == trayOwner_) TrayOwnerChanged();
            break;
        }
        default:
            break;
    }
    // False in every case, so that Qt handles the event as well.
    return false;
}

void QtDesktop::TrayOwnerChanged()
{
    // Once Qt has seen the same event: its own tray code follows the tray selection too, and
    // an icon shown before it knows the new owner would not appear.
    QMetaObject::invokeMethod(
        this,
        [this] {
            xembedPresent_ = FollowTrayOwner() != XCB_NONE;
            Update();
        },
        Qt::QueuedConnection);
}

void QtDesktop::BusChanged()
{
    // One slot serves the watcher's owner changes and both host signals, so the state is asked
    // afresh instead of being derived from the signal.
    sniPresent_ = StatusNotifierHostPresent();
    Update();
}

void QtDesktop::Update()
{
    // Either kind of tray is enough: if the StatusNotifier host goes while an XEmbed tray stays,
    // present remains true and no signal is sent.
    const bool present = sniPresent_ || xembedPresent_;
    if (present == present_) return;
    present_ = present;
    emit trayHostChanged(present);
}

bool QtDesktop::StatusNotifierHostPresent()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || bus.interface() == nullptr) return false;
    // Checked first because a call to an unowned name can make the bus try to start that service.
    if (!bus.interface()->isServiceRegistered(WatcherService)) return false;
    QDBusMessage get = QDBusMessage::createMethodCall(
        WatcherService, WatcherPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << WatcherService << QStringLiteral("IsStatusNotifierHostRegistered");
    // Blocks this thread for up to the timeout; an error or a timeout counts as no host.
    const QDBusMessage reply = bus.call(get, QDBus::Block, DBusTimeoutMilliseconds);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return false;
    // Properties.Get wraps the value in a D-Bus variant, hence the two steps before toBool.
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

// A one-time query that follows no window and changes no member, so it works without a QtDesktop
// object.
bool QtDesktop::XEmbedTrayPresent()
{
    xcb_connection_t* connection = X11Connection();
    if (connection == nullptr) return false;
    const xcb_atom_t atom = InternAtom(connection, "_NET_SYSTEM_TRAY_S" + std::to_string(DisplayScreen()));
    return atom != XCB_ATOM_NONE && SelectionOwner(connection, atom) != XCB_NONE;
}

}  // namespace scratchwell
