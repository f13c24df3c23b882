// SPDX-License-Identifier: GPL-3.0-or-later
#include "MiniCaption.h"

#include <QCoreApplication>

namespace scratchwell {

// Turns plain counts into translated tray text, where a part appears only when its count is above
// zero.
QString MiniCaptionText(qsizetype files, qsizetype folders)
{
    QString text;
    if (files > 0) text = QString::number(files) + QCoreApplication::translate("MiniCaption", " file(s)");
    if (folders > 0)
        text += QCoreApplication::translate("MiniCaption", " in ") + QString::number(folders) +
                QCoreApplication::translate("MiniCaption", " folder(s)");
    // Only reached with text when both counts were zero or less.
    if (text.isEmpty()) text = QCoreApplication::translate("MiniCaption", "Folders empty");
    return text;
}

QString KeptCaptionText(qsizetype inUse, qsizetype newer)
{
    QString text;
    // The newline leads rather than ends the line, so the result can be appended straight to a
    // caption without leaving a blank line.
    if (inUse > 0) text += QLatin1Char('\n') + QCoreApplication::translate("MiniCaption", "Kept in use: %1").arg(inUse);
    if (newer > 0)
        text += QLatin1Char('\n') + QCoreApplication::translate("MiniCaption", "Kept as changed lately: %1").arg(newer);
    return text;
}

}  // namespace scratchwell
