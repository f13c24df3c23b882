#pragma once

#include <QString>

class QWidget;

namespace scratchwell {

class Dialogs;

// Puts window in the always-on-top band or takes it out; its place and size stay, and a
// window that was visible is shown again (changing the flag hides it).
void SetTopMost(QWidget* window, bool onTop);

// The folder picker; empty text when the user cancels.
QString BrowseForFolder(Dialogs& dialogs, QWidget* owner, const QString& title);

// The screen's twips per pixel: 1440 divided by its logical DPI (15 at 96 DPI).
double TwipsPerPixelX();
double TwipsPerPixelY();

}  // namespace scratchwell
