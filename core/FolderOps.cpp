#include "FolderOps.h"

#include "ClearReport.h"
#include "Dialogs.h"
#include "ExclusionMatcher.h"
#include "FolderClear.h"
#include "FolderScan.h"
#include "codeMain.h"

#include <QFile>
#include <algorithm>

namespace scratchwell {

namespace {

// The watched folders as bytes; only absolute entries, each ending with "/".
std::vector<std::string> WatchedFolderBytes(const codeMain& state)
{
    std::vector<std::string> folders;
    const auto count = std::min<qsizetype>(state.FolderCount, state.TempFolder.size());
    for (qsizetype n = 0; n < count; ++n) {
        std::string folder = QFile::encodeName(state.TempFolder.at(n)).toStdString();
        if (!IsWatchablePath(folder)) continue;
        if (!folder.ends_with('/')) folder += '/';
        folders.push_back(std::move(folder));
    }
    return folders;
}

}  // namespace

void ScanFolders(codeMain& state)
{
    // A scan gives each watched folder its trailing "/" in place; an empty entry stays empty
    // (it would otherwise read as the root folder) and is never scanned.
    const auto count = std::min<qsizetype>(state.FolderCount, state.TempFolder.size());
    for (qsizetype n = 0; n < count; ++n) {
        QString& folder = state.TempFolder[n];
        if (folder.startsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    }
    std::vector<std::string> watched = WatchedFolderBytes(state);
    const ExclusionMatcher exclusions(state.Exclusion.mid(0, std::max(0, state.ExclusionCount)));
    ScanWatchedFolders(watched, exclusions, state.FoundFolders, state.FoundFiles);
}

bool ClearFolders(const codeMain& state, Dialogs& dialogs, QWidget* owner)
{
    const auto failures = ClearFoundEntries(WatchedFolderBytes(state), state.FoundFolders, state.FoundFiles);
    if (failures.empty()) return true;
    dialogs.messageBox(owner, ClearReportText(failures), ClearReportTitle, MessageIcon::Information,
                       MessageButtons::Ok);
    return false;
}

}  // namespace scratchwell
