// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowHelpers.h"

#include "Dialogs.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace scratchwell {

void SetTopMost(QWidget* window, bool onTop)
{
    // On Wayland a changed flag only rebuilds the native window, which the compositor then
    // places anew.
    if (window == nullptr || !ClientPlacesWindows()) return;
    if (window->testAttribute(Qt::WA_WState_Created) &&
        window->windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop)
        return;
    const bool wasVisible = window->isVisible();
    const QRect geometry = window->geometry();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    window->setGeometry(geometry);
    if (wasVisible) window->show();
}

bool ClientPlacesWindows()
{
    return !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

namespace {

// How far frame must travel to be inside area; 0 when it is.
QPoint Shift(const QRect& frame, const QRect& area)
{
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
    return dpi > 0 ? 1440.0 / dpi : 15.0;
}
}  // namespace

double TwipsPerPixelX()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return twipsPerPixel(screen ? screen->logicalDotsPerInchX() : 96.0);
}

double TwipsPerPixelY()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return twipsPerPixel(screen ? screen->logicalDotsPerInchY() : 96.0);
}

}  // namespace scratchwell
