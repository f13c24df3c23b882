// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderOps.h"

#include "ClearReport.h"
#include "Dialogs.h"
#include "FolderScan.h"
#include "KeptFolders.h"
#include "ListingFailures.h"
#include "VisibleText.h"
#include "codeMain.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>
#include <algorithm>
#include <new>

namespace scratchwell {

namespace {

// The watched folders as bytes; only absolute entries, each ending with "/".
std::vector<std::string> WatchedFolderBytes(const codeMain& state)
{
    // Skipped entries leave no gap, so an index in the result need not match one in TempFolder. An
    // entry "/tmp" comes out as "/tmp/", and one that ends with "/" is unchanged.
    std::vector<std::string> folders;
    const qsizetype count = state.FoldersInUse();
    for (qsizetype n = 0; n < count; ++n) {
        std::string folder = QFile::encodeName(state.TempFolder.at(n)).toStdString();
        if (!IsWatchablePath(folder)) continue;
        if (!folder.ends_with('/')) folder += '/';
        folders.push_back(std::move(folder));
    }
    return folders;
}

}  // namespace

KeepOptions KeepOptionsOf(const codeMain& state)
{
    // A negative age counts as 0, so no negative number of minutes reaches the scan or the clear.
    return {.keepOpen = state.KeepOpenFiles != 0, .newerThanMinutes = std::max(0, state.KeepNewerThanMinutes)};
}

void AssertStateThread()
{
    // Without an application object there is no main thread to compare with, so the check passes.
    // Builds that turn Qt's assertions off do not check at all.
    Q_ASSERT_X(
        QCoreApplication::instance() == nullptr || QThread::currentThread() == QCoreApplication::instance()->thread(),
        "codeMain", "the shared state belongs to the main thread");
}

// First step of a scan: it copies all that RunScan needs out of the state, so that RunScan touches
// no shared state and can work on another thread. ApplyScan then puts the result back, on the main
// thread again.
ScanRequest PrepareScan(codeMain& state)
{
    AssertStateThread();
    // A scan gives each watched folder its trailing "/" in place; an empty entry stays empty
    // (it would otherwise read as the root folder) and is never scanned.
    const qsizetype count = state.FoldersInUse();
    for (qsizetype n = 0; n < count; ++n) {
        QString& folder = state.TempFolder[n];
        if (folder.startsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('/'))) folder += QLatin1Char('/');
    }
    // The mark identifies the lists held at this moment. It travels with the request and the
    // result, so that ApplyScan can tell whether they are still the same lists.
    return {WatchedFolderBytes(state), state.Exclusion.mid(0, state.ExclusionsInUse()), KeepOptionsOf(state),
            ScanCache::MarkOf(state.FoundFolders, state.FoundFiles)};
}

ScanLists RunScan(const ScanRequest& request, std::vector<KeptEntry>* kept, ScanCache* cache, std::stop_token stop)
{
    std::vector<std::string> watched = request.watched;
    const ExclusionMatcher exclusions(request.exclusions);
    ScanLists lists;
    lists.held = request.held;
    // The keep rule is built inside the try as well, so memory running out there is reported like
    // a failure of the scan itself.
    try {
        // The open files and locks, read once the scan first asks.
        const KeepRule keep(request.keep, cache != nullptr ? &cache->processes() : nullptr);
        lists.unchanged = ScanWatchedFolders(watched, exclusions, lists.folders, lists.files, lists.scanned, &keep,
                                             kept, cache, &request.held, &lists.kept, std::move(stop));
    } catch (const std::bad_alloc&) {
        // Half-filled lists are dropped, so a result is either whole or flagged. The reset wipes
        // the mark too, which is why it is set again.
        lists = {};
        lists.held = request.held;
        lists.outOfMemory = true;
    } catch (const ScanStopped&) {
        lists = {};
        lists.held = request.held;
        lists.stopped = true;
    }
    return lists;
}

// False only when the scan found nothing new but the state no longer holds the lists it was
// compared with; nothing is applied then, and the caller has no valid result. A scan that stopped
// or ran out of memory returns true and changes nothing.
bool ApplyScan(codeMain& state, ScanLists lists)
{
    AssertStateThread();
    if (lists.outOfMemory || lists.stopped) return true;  // the last lists stay; the caller says why
    if (lists.unchanged) {
        // Nothing changed since the lists the scan was handed: they stay, unless something
        // else replaced them meanwhile.
        if (ScanCache::MarkOf(state.FoundFolders, state.FoundFiles) != lists.held) return false;
    } else {
        state.FoundFolders = std::move(lists.folders);
        state.FoundFiles = std::move(lists.files);
    }
    // Replaced even when the found lists stay, so the refusals and listing errors are those of the
    // latest scan.
    state.ScannedFolders = std::move(lists.scanned);
    return true;
}

void ScanFolders(codeMain& state, std::vector<KeptEntry>* kept, ScanCache* cache)
{
    ApplyScan(state, RunScan(PrepareScan(state), kept, cache));  // nothing else runs meanwhile
}

ClearRequest PrepareClear(codeMain& state)
{
    AssertStateThread();
    // The found lists are moved out, not copied, so the state's own must not be relied on until
    // ReturnClearedLists puts them back or a scan replaces them. ScannedFolders is copied and
    // stays usable.
    return {state.ScannedFolders, std::move(state.FoundFolders), std::move(state.FoundFiles), KeepOptionsOf(state)};
}

void ReturnClearedLists(codeMain& state, ClearRequest request)
{
    AssertStateThread();
    state.FoundFolders = std::move(request.folders);
    state.FoundFiles = std::move(request.files);
}

// Works from the request alone, without the shared state. An empty result means success only if
// outOfMemory was not set: when memory runs out, the failures gathered so far are lost, though
// entries may already be gone.
std::vector<ClearFailure> RunClear(const ClearRequest& request, ClearProgress* progress, bool* outOfMemory,
                                   KeptCounts* kept, const ExclusionMatcher* keepFoldersOf)
{
    try {
        ClearKeeper keeper(request.keep);  // looked at again, just before deleting
        std::vector<ClearFailure> failures =
            ClearFoundEntries(request.watched, request.folders, request.files, &keeper, progress);
        // Done before the listing failures are added, so the filter sees only what the removal
        // itself reported.
        if (keepFoldersOf != nullptr) failures = WithoutFoldersKeptForExclusions(failures, *keepFoldersOf);
        // Added to the caller's counts rather than replacing them, and left alone if memory ran
        // out earlier.
        if (kept != nullptr) *kept += keeper.counts();
        return WithListingFailures(failures, request.watched);
    } catch (const std::bad_alloc&) {
        if (outOfMemory != nullptr) *outOfMemory = true;
        return {};
    }
}

void ReportOutOfMemory(bool clearing, Dialogs& dialogs, QWidget* owner)
{
    const QString text = clearing
                             ? QCoreApplication::translate("OutOfMemory",
                                                           "There is NOT enough memory to clear the folders!!\n\n"
                                                           "The clear stopped; nothing more was removed.")
                             : QCoreApplication::translate("OutOfMemory",
                                                           "There is NOT enough memory to scan the folders!!\n\n"
                                                           "The scan stopped; the counts are those of the last scan.");
    // The title constant is only marked for translation where it is defined, so it is looked up
    // here, in the same context.
    dialogs.messageBox(owner, text, QCoreApplication::translate("ClearReport", ClearReportTitle), MessageIcon::Error,
                       MessageButtons::Ok);
}

bool ReportClear(const std::vector<ClearFailure>& failures, Dialogs& dialogs, QWidget* owner)
{
    if (failures.empty()) return true;
    // At least one line, also because a negative number would turn into a huge std::size_t and
    // lift the limit.
    const auto lines = static_cast<std::size_t>(std::max(1, dialogs.messageLinesThatFit(owner)));
    dialogs.messageBox(owner, ClearReportText(failures, lines),
                       QCoreApplication::translate("ClearReport", ClearReportTitle), MessageIcon::Information,
                       MessageButtons::Ok);
    return false;
}

QString RefusedFoldersText(const std::vector<ScannedFolder>& scanned, std::set<std::string>& told)
{
    QString text;
    for (const ScannedFolder& folder : scanned) {
        // Zero is a usable folder and a positive value an errno such as ENOENT; neither is told
        // here. The order of the tests matters: only refused paths enter the set, and a path
        // already in it is skipped, so a caller that keeps the set hears of each refused path
        // once.
        if (folder.refusal >= 0 || !told.insert(folder.path).second) continue;
        // A name of control characters would break the message's lines or forge one.
        text += QLatin1Char('\n') + VisibleText(QFile::decodeName(QByteArray::fromStdString(folder.path))) +
                QStringLiteral(": ") + ErrorText(folder.refusal);
    }
    if (text.isEmpty()) return {};
    return QCoreApplication::translate("RefusedFolders", "These folders are NOT watched and never cleared!!\n") + text;
}

bool ClearFolders(const codeMain& state, Dialogs& dialogs, QWidget* owner)
{
    // The whole clear runs in this call, on the main thread. The state is const here, so its found
    // lists still name the removed entries until the next scan.
    AssertStateThread();
    // Copies of the found lists share their bytes; the state keeps its own.
    const ClearRequest request{state.ScannedFolders, state.FoundFolders, state.FoundFiles, KeepOptionsOf(state)};
    bool outOfMemory = false;
    const std::vector<ClearFailure> failures = RunClear(request, nullptr, &outOfMemory);
    // Tested first, since the empty failures of a clear that ran out of memory would make
    // ReportClear return true as if all had gone well.
    if (outOfMemory) {
        ReportOutOfMemory(true, dialogs, owner);
        return false;
    }
    return ReportClear(failures, dialogs, owner);
}

}  // namespace scratchwell
