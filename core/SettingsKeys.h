// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The settings store's names: application, sections and keys.
namespace scratchwell::keys {

// The stored settings are found by these exact spellings, so changing one makes a value saved
// under the old name read as absent.
inline const QString Application = QStringLiteral("Scratchwell");
inline const QString Options = QStringLiteral("Options");
inline const QString StatusWindow = QStringLiteral("StatusWindow");

// The count tells how many numbered entries follow: with FolderCount 2, the folders are
// TempFolder1 and TempFolder2.
inline const QString FolderCount = QStringLiteral("FolderCount");
inline const QString TempFolder = QStringLiteral("TempFolder");  // + 1..FolderCount
inline const QString Validate = QStringLiteral("Validate");
inline const QString SoundEnabled = QStringLiteral("SoundEnabled");
inline const QString SoundFile = QStringLiteral("SoundFile");
inline const QString ShortTimerConst = QStringLiteral("ShortTimerConst");
inline const QString LongTimerConst = QStringLiteral("LongTimerConst");
inline const QString LongTimerFileCount = QStringLiteral("LongTimerFileCount");
inline const QString ExclusionCount = QStringLiteral("ExclusionCount");
inline const QString Exclusion = QStringLiteral("Exclusion");  // + 1..ExclusionCount
inline const QString Boot = QStringLiteral("Boot");
// Our own, after the keys above.
inline const QString KeepOpenFiles = QStringLiteral("KeepOpenFiles");
// In minutes: 0 turns the age rule off, and MaxKeepNewerThanMinutes in codeMain.h sets the upper
// limit.
inline const QString KeepNewerThanMinutes = QStringLiteral("KeepNewerThanMinutes");

inline const QString Left = QStringLiteral("Left");
inline const QString Top = QStringLiteral("Top");
inline const QString StayOnTop = QStringLiteral("StayOnTop");
// Ours: "1" once the first-run notice about the tray has been shown.
inline const QString TrayNoticeShown = QStringLiteral("TrayNoticeShown");

// Joins prefix and n without padding or a separator, so numbered(Exclusion, 12) gives
// "Exclusion12". QString::number ignores the user's locale, which keeps the key the same under any
// language setting.
inline QString numbered(const QString& prefix, int n)
{
    return prefix + QString::number(n);
}

}  // namespace scratchwell::keys
