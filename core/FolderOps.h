// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ExclusionMatcher.h"
#include "FolderClear.h"
#include "ScanCache.h"
#include "ScanKeeper.h"

#include <QStringList>
#include <set>
#include <stop_token>
#include <string>
#include <vector>

class QWidget;

namespace scratchwell {

struct codeMain;
class Dialogs;

// What a scan needs, copied from the shared state so that it can run on another thread.
struct ScanRequest {
    std::vector<std::string> watched;  // absolute, each ending with "/"
    QStringList exclusions;
    KeepOptions keep;
    ScanCache::ListsMark held;  // the lists the state holds now
};

// What a scan found, to be put into the shared state in one step.
struct ScanLists {
    FoundPaths folders;
    FoundPaths files;
    std::vector<ScannedFolder> scanned;  // the watched folders as this scan found them
    // Nothing changed since the scan that made the lists marked held: folders and files are
    // empty, and those lists stay.
    bool unchanged = false;
    ScanCache::ListsMark held;
    KeptCounts kept;  // what stayed in use or newer (unchanged: as for the lists held)
    // The scan ran out of memory and stopped: the lists are empty and mean nothing, and the
    // cache it was lent is to be dropped.
    bool outOfMemory = false;
    // The scan was asked to stop: as out of memory, the lists are empty and mean nothing, and
    // the cache it was lent is to be dropped.
    bool stopped = false;
};

// What a clear needs: the watched folders as the scan found them, and the found lists, lent to
// it while it runs.
struct ClearRequest {
    std::vector<ScannedFolder> watched;
    FoundPaths folders;
    FoundPaths files;
    KeepOptions keep;
};

// The steps of a scan, split so that the middle one can run off the window's thread: the
// first and last touch the shared state and belong to the thread that owns it.
ScanRequest PrepareScan(codeMain& state);  // also gives each watched folder its trailing "/"
// What stays by the keep settings is left out of the lists; kept, when given, receives it.
// cache, lent to the scan by whoever keeps it from one scan to the next, spares reading
// unchanged folders. Once stop is requested the scan ends before its next folder (stopped).
ScanLists RunScan(const ScanRequest& request, std::vector<KeptEntry>* kept = nullptr, ScanCache* cache = nullptr,
                  std::stop_token stop = {});
// False, changing nothing, when the scan found nothing changed but the state's lists are no
// longer those it was handed (replaced or lent meanwhile): scan again. A scan that ran out of
// memory or was stopped changes nothing either (true).
bool ApplyScan(codeMain& state, ScanLists lists);

// Empties FoundFolders and FoundFiles and scans every watched folder: for each one its
// sub-folders at any depth and its own files, then the files of every found sub-folder.
// What stays by the keep settings (open files, locked folders, recent changes) is left out of
// both lists, and so is every folder holding it; kept, when given, receives those entries and
// the excluded files, each with its reason. cache as for RunScan.
void ScanFolders(codeMain& state, std::vector<KeptEntry>* kept = nullptr, ScanCache* cache = nullptr);

// The keep settings of the state.
KeepOptions KeepOptionsOf(const codeMain& state);

// The steps of a clear: the request takes the found lists out of the shared state (nothing
// may read them until they are returned), the clear itself touches nothing but the disk and
// progress, and the report shows any failure in one message box owned by owner (true when
// there was none).
ClearRequest PrepareClear(codeMain& state);
void ReturnClearedLists(codeMain& state, ClearRequest request);
// A folder the scan could not list is a failure with that cause (see WithListingFailures).
// Out of memory, the clear stops where it is, nothing more is removed, and outOfMemory (when
// given) is set; the failures so far are lost then.
// With kept, what stayed because it was in use when its turn came is added there; with
// keepFoldersOf, the folders that stay only because they hold files it excludes are no failure.
std::vector<ClearFailure> RunClear(const ClearRequest& request, ClearProgress* progress = nullptr,
                                   bool* outOfMemory = nullptr, KeptCounts* kept = nullptr,
                                   const ExclusionMatcher* keepFoldersOf = nullptr);
bool ReportClear(const std::vector<ClearFailure>& failures, Dialogs& dialogs, QWidget* owner);
// The message box that says a scan (or a clear, when clearing) stopped for want of memory.
void ReportOutOfMemory(bool clearing, Dialogs& dialogs, QWidget* owner);

// The text that names the watched folders the last scan refused by a rule of their own (the
// root, the home folder, a system folder, another user's link) and that are not yet in told,
// each with its rule; they are added to told. Empty when there is none. A folder that is
// missing or cannot be read is not named: the start-up check asks about those, and a clear
// reports them. Without this, a refused folder would only look empty.
QString RefusedFoldersText(const std::vector<ScannedFolder>& scanned, std::set<std::string>& told);

// Deletes what the last scan found, files last to first, then folders last to first, never
// the watched folders and never anything outside them. Failures are reported together in
// one message box owned by owner. True when everything was removed. The open files, locks and
// ages are looked at again just before deleting: what stays at that moment is left, silently.
bool ClearFolders(const codeMain& state, Dialogs& dialogs, QWidget* owner);

// In debug builds, stops the program when the shared state is touched off the thread that
// owns it (the application's main thread).
void AssertStateThread();

}  // namespace scratchwell
