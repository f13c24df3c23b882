// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>

class QWidget;

namespace scratchwell {

class Dialogs;

// Puts window in the always-on-top band or takes it out; its place and size stay, and a
// window that was visible is shown again (changing the flag hides it). Does nothing where
// the window system keeps the stacking to itself (ClientPlacesWindows() false).
void SetTopMost(QWidget* window, bool onTop);

// Gives a top-level window no task-bar or pager entry: on X11 the window states
// _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER, which a window manager reads when
// the window is mapped, so this is called just before each showing (a show event). Nothing
// elsewhere: Wayland has no such request, and Qt's offscreen platform no task bar.
void KeepOffTaskBar(QWidget* window);

// Whether the window system lets a program place, move and stack its own windows: true on
// X11 (and Qt's offscreen platform), false on Wayland, where the compositor decides.
bool ClientPlacesWindows();

// Where a window whose outer rectangle is frame goes so that it is wholly inside one of
// areas (the screens' available areas): the area it overlaps most, or the nearest one when it
// overlaps none, and moved in just far enough. A window larger than its area keeps its left
// or top edge on the area's. No area: frame's own place.
QPoint KeepOnScreen(const QRect& frame, const QList<QRect>& areas);
// The available areas of the screens now attached.
QList<QRect> ScreenAreas();

// The folder picker; empty text when the user cancels.
QString BrowseForFolder(Dialogs& dialogs, QWidget* owner, const QString& title);

// The screen's twips per pixel: 1440 divided by its logical DPI (15 at 96 DPI).
double TwipsPerPixelX();
double TwipsPerPixelY();

}  // namespace scratchwell
