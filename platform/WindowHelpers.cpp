// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowHelpers.h"

#include "Dialogs.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace scratchwell {

void SetTopMost(QWidget* window, bool onTop)
{
    // On Wayland a changed flag only rebuilds the native window, which the compositor then
    // places anew.
    if (window == nullptr || !ClientPlacesWindows()) return;
    // An existing native window that already has the wanted flag is left alone, so repeated calls
    // disturb neither its geometry nor its visibility.
    if (window->testAttribute(Qt::WA_WState_Created) &&
        window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;
    // Read before the change: setting the flag hides the window, so a later isVisible() would give
    // false and it would stay hidden.
    const bool wasVisible = window->isVisible();
    const QRect geometry = window->geometry();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    window->setGeometry(geometry);
    if (wasVisible) window->show();
}

void KeepOffTaskBar(QWidget* window)
{
    // The offscreen platform answers to the X11 interface too, without a connection.
    const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (window == nullptr || x11 == nullptr || !window->isWindow() ||
        QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    xcb_connection_t* connection = x11->connection();
    if (connection == nullptr) return;
    const auto atom = [connection](const char* name) {
        // The 0 lets the server create an unknown atom, so NONE comes back only when the request
        // itself fails.
        const xcb_intern_atom_cookie_t cookie =
            xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
        std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
            xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
        return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    };
    const xcb_atom_t state = atom("_NET_WM_STATE");
    const xcb_atom_t wanted[] = {atom("_NET_WM_STATE_SKIP_TASKBAR"), atom("_NET_WM_STATE_SKIP_PAGER")};
    // winId() creates the native window if there is none yet, so the property can be set before
    // the first mapping.
    const auto id = static_cast<xcb_window_t>(window->winId());
    // Qt adds its own states (above, modal, ...) to what the property holds when it maps the
    // window, so these are kept beside them.
    std::vector<xcb_atom_t> states;
    const xcb_get_property_cookie_t cookie = xcb_get_property(connection, 0, id, state, XCB_ATOM_ATOM, 0, 1024);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    // An unset property has format 0, so states stays empty and just the wanted atoms are written.
    // value_len counts 32-bit items here, not bytes.
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
        const auto* held = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
        states.assign(held, held + reply->value_len);
    }
    // Skipping atoms already held keeps the list from growing when this runs before each showing.
    for (const xcb_atom_t add : wanted)
        if (add != XCB_ATOM_NONE && std::find(states.begin(), states.end(), add) == states.end()) states.push_back(add);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, state, XCB_ATOM_ATOM, 32,
                        static_cast<uint32_t>(states.size()), states.data());
    xcb_flush(connection);
}

bool ClientPlacesWindows()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

namespace {

// How far frame must travel to be inside area; 0 when it is.
QPoint Shift(const QRect& frame, const QRect& area)
{
    // Gives the signed move along one axis. In an area from 0 to 1920, start 1800 with length 300
    // ends 180 too far and gives -180; start -50 gives 50. A length of 2000 does not fit, so start
    // is aligned with the area's.
    auto axis = [](int start, int length, int areaStart, int areaLength) {
        if (length >= areaLength || start < areaStart) return areaStart - start;
        const int over = start + length - (areaStart + areaLength);
        return over > 0 ? -over : 0;
    };
    return {axis(frame.left(), frame.width(), area.left(), area.width()),
            axis(frame.top(), frame.height(), area.top(), area.height())};
}

qint64 Overlap(const QRect& a, const QRect& b)
{
    const QRect common = a.intersected(b);
    // Widened before multiplying, so a large area does not overflow int.
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

}  // namespace

QPoint KeepOnScreen(const QRect& frame, const QList<QRect>& areas)
{
    const QRect* best = nullptr;
    qint64 bestOverlap = 0;
    qint64 bestDistance = 0;
    for (const QRect& area : areas) {
        if (area.isEmpty()) continue;
        const qint64 overlap = Overlap(frame, area);
        const QPoint shift = Shift(frame, area);
        const qint64 distance = qint64(shift.x()) * shift.x() + qint64(shift.y()) * shift.y();
        // Distance counts only while nothing overlaps; equal positive overlaps keep the earlier
        // area. With areas 0 to 1920 and 1920 to 3840, a frame 200 wide at 4000 would move 2280 or
        // 360 left, so the second wins.
        const bool better = best == nullptr || overlap > bestOverlap ||
                            (overlap == bestOverlap && overlap == 0 && distance < bestDistance);
        if (better) {
            best = &area;
            bestOverlap = overlap;
            bestDistance = distance;
        }
    }
    return best != nullptr ? frame.topLeft() + Shift(frame, *best) : frame.topLeft();
}

QList<QRect> ScreenAreas()
{
    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens()) areas << screen->availableGeometry();
    return areas;
}

QString BrowseForFolder(Dialogs& dialogs, QWidget* owner, const QString& title)
{
    return dialogs.pickFolder(owner, title);
}

namespace {
double twipsPerPixel(double dpi)
{
    // A DPI of zero or less falls back to the 96 DPI value; 120 DPI gives 12.
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}
}  // namespace

double TwipsPerPixelX()
{
    // primaryScreen() is null when no screen is attached; 96 DPI then stands in.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return twipsPerPixel(screen ? screen->logicalDotsPerInchX() : 96.0);
}

double TwipsPerPixelY()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return twipsPerPixel(screen ? screen->logicalDotsPerInchY() : 96.0);
}

}  // namespace scratchwell
