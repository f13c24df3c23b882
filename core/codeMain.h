// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FolderScan.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace scratchwell {

// The longest age threshold the settings hold: one year.
inline constexpr int MaxKeepNewerThanMinutes = 525600;

// The shared state of the whole run. One object, owned by main() (or by a test), handed by
// reference to the windows that use it.
//
// Found paths are raw bytes as the file system gives them (names need not be UTF-8); folder
// paths end with "/". The configured folders and exclusions are texts from the settings store.
struct codeMain {
    // Configuration, loaded by LoadConfig.
    QStringList TempFolder;  // watched folders, each ending with "/"
    int FolderCount = 0;     // entries of TempFolder
    int Validate = 0;
    int SoundEnabled = 0;
    QString SoundFile;                 // empty unless sound is enabled
    std::int32_t ShortTimerConst = 0;  // milliseconds
    std::int32_t LongTimerConst = 0;   // milliseconds
    int LongTimerFileCount = 0;
    QStringList Exclusion;   // lower-case extensions, no dot required
    int ExclusionCount = 0;  // entries of Exclusion
    int Boot = 0;
    bool StayOnTop = false;  // not reset by LoadConfig
    // What stays because it is still in use.
    int KeepOpenFiles = 1;         // files other programs hold open, folders they flock
    int KeepNewerThanMinutes = 0;  // entries changed less than this long ago; 0 is off

    bool FirstRun = false;

    // The last scan.
    FoundPaths FoundFolders;
    FoundPaths FoundFiles;
    std::vector<ScannedFolder> ScannedFolders;  // the watched folders as that scan found them

    // The contents window.
    std::int64_t ListedBytes = 0;
    bool SortState = false;

    // How many entries of a list its count names: never fewer than none nor more than the
    // list holds, whatever the settings said. The one place the counts are clamped.
    static qsizetype CountIn(int count, const QStringList& list)
    {
        return std::clamp<qsizetype>(count, 0, list.size());
    }
    qsizetype FoldersInUse() const { return CountIn(FolderCount, TempFolder); }
    qsizetype ExclusionsInUse() const { return CountIn(ExclusionCount, Exclusion); }
};

}  // namespace scratchwell
