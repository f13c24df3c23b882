// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeDialogs.h"
#include "FolderOps.h"
#include "MiniCaption.h"
#include "MissingFolders.h"
#include "ScanCache.h"
#include "TempTree.h"
#include "WatchedFolder.h"
#include "codeMain.h"

#include <fcntl.h>
#include <QCoreApplication>
#include <QFile>
#include <chrono>
#include <thread>

using scratchwell::ClearFolders;
using scratchwell::codeMain;
using scratchwell::MessageButtons;
using scratchwell::MessageIcon;
using scratchwell::MiniCaptionText;
using scratchwell::ScanFolders;
using scratchwell::fakes::FakeDialogs;

namespace {

class FolderOpsTest : public TempTree {
protected:
    // Sets the counts along with the lists, because the scan goes by the counts and not by the
    // length of the lists. A test that wants them to differ changes the counts afterwards.
    void watch(const QStringList& folders, const QStringList& exclusions = {})
    {
        state.TempFolder = folders;
        state.FolderCount = static_cast<int>(folders.size());
        state.Exclusion = exclusions;
        state.ExclusionCount = static_cast<int>(exclusions.size());
    }

    QString q(const std::string& path) const { return QFile::decodeName(QByteArray::fromStdString(at(path))); }

    codeMain state;
    FakeDialogs dialogs;
};

TEST_F(FolderOpsTest, ScanAddsTheTrailingSlashInPlaceAndNeverTurnsAnEmptyEntryIntoTheRoot)
{
    makeFolder("W");
    makeFolder("W/sub");
    makeFile("W/sub/f.txt");
    makeFile("W/g.log");
    watch({"", q("W"), "relative"}, {"log"});
    ScanFolders(state);
    // Only the absolute entry gains a slash. An empty entry with a slash added would be "/", and
    // the next scan would start at the root.
    EXPECT_EQ(state.TempFolder, (QStringList{"", q("W/"), "relative"}));
    EXPECT_EQ(state.FoundFolders, paths({"W/sub/"}));
    EXPECT_EQ(state.FoundFiles, paths({"W/sub/f.txt"}));
}

TEST_F(FolderOpsTest, OnlyTheCountedEntriesAreUsed)
{
    makeFolder("W");
    makeFolder("V");
    makeFile("W/a.tmp");
    makeFile("V/b");
    watch({q("W"), q("V")}, {"tmp", "b"});
    // The counts now cover one folder and no exclusion, so V is not scanned and W/a.tmp is found
    // although "tmp" is still in the exclusion list.
    state.FolderCount = 1;
    state.ExclusionCount = 0;
    ScanFolders(state);
    EXPECT_EQ(state.FoundFiles, paths({"W/a.tmp"}));
}

TEST_F(FolderOpsTest, NothingFoundClearsWithoutAMessage)
{
    makeFolder("W");
    watch({q("W")});
    ScanFolders(state);
    EXPECT_TRUE(ClearFolders(state, dialogs, nullptr));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(FolderOpsTest, CompleteClearShowsNothingAndKeepsTheWatchedFolder)
{
    makeFolder("W");
    makeFolder("W/a");
    makeFile("W/a/f");
    watch({q("W")});
    ScanFolders(state);
    EXPECT_TRUE(ClearFolders(state, dialogs, nullptr));
    EXPECT_TRUE(dialogs.shown.isEmpty());
    // The scan lists what lies below a watched folder and not the folder itself, so W outlives a
    // clear that removes everything found.
    EXPECT_TRUE(exists("W"));
    EXPECT_FALSE(exists("W/a"));
}

TEST_F(FolderOpsTest, FailuresAreReportedInOneInformationMessage)
{
    makeFolder("W");
    makeFolder("W/a");
    makeFile("W/a/keep.log");
    makeFile("W/a/f");
    makeFile("W/g");
    watch({q("W")}, {"log"});
    ScanFolders(state);
    // W/g is in the found list but gone from the disk, which gives the first cause. The second
    // comes from W/a: the excluded keep.log was never listed, so it stays and keeps the folder
    // from being removed.
    ASSERT_EQ(::unlink(at("W/g").c_str()), 0);
    EXPECT_FALSE(ClearFolders(state, dialogs, nullptr));
    const auto messages = dialogs.messages();
    ASSERT_EQ(messages.size(), 1);
    const auto& shown = messages.front();
    EXPECT_EQ(shown.text.toStdString(),
              "Some files and/or folders could NOT be removed!!\n\nCauses: \nNo such file or directory\n"
              "Directory not empty");
    EXPECT_EQ(shown.title, "Scratchwell - Error:");
    EXPECT_EQ(shown.icon, MessageIcon::Information);
    EXPECT_EQ(shown.buttons, MessageButtons::Ok);
    EXPECT_TRUE(exists("W/a/keep.log"));
}

TEST_F(FolderOpsTest, AnEmptyWatchedEntryNeverClearsAnything)
{
    makeFolder("other");
    makeFile("other/f");
    watch({""});
    // The found list is filled by hand, as a scan of an empty entry would add nothing. The clear
    // must refuse a path that no watched folder accounts for.
    state.FoundFiles = paths({"other/f"});
    EXPECT_FALSE(ClearFolders(state, dialogs, nullptr));
    EXPECT_TRUE(exists("other/f"));
    ASSERT_EQ(dialogs.messages().size(), 1);
    // A single failure has its own wording, with "One file or folder" and "Cause:" on one line;
    // two or more give the "Some files and/or folders" form with a list.
    EXPECT_EQ(dialogs.messages().front().text,
              "One file or folder could NOT be removed!!\n\nCause: Invalid argument...");
}

// A folder name cannot break the lines of a message or forge one.
TEST(WindowMessages, ShowControlCharactersOfNamesAsEscapes)
{
    std::set<std::string> told;
    const std::vector<scratchwell::ScannedFolder> scanned = {
        {"/home/u/x\n/home/u/y/", {}, scratchwell::RefusedLinkOwner, false, {}}};
    const QString text = scratchwell::RefusedFoldersText(scanned, told);
    EXPECT_TRUE(text.contains("/home/u/x\\n/home/u/y/: ")) << text.toStdString();
    // The line feed inside the folder name must not add to those of the message's own layout.
    EXPECT_EQ(text.count('\n'), 2);
    const QString question = scratchwell::MissingFolderQuestion("/tmp/\x1b[2Jgone/");
    // The escape byte is shown as the four characters \x1b, and the folder's trailing slash is
    // dropped from the question.
    EXPECT_TRUE(question.startsWith("/tmp/\\x1b[2Jgone\n\n")) << question.toStdString();
}

TEST(MiniCaptionText, SummarisesTheCounts)
{
    struct Case {
        qsizetype files, folders;
        const char* text;
    };
    // Each half of the text is left out when its count is zero. With no files the folder half
    // keeps its leading space, so 0 and 2 give " in 2 folder(s)".
    for (const Case& c : std::vector<Case>{{12, 3, "12 file(s) in 3 folder(s)"},
                                           {5, 0, "5 file(s)"},
                                           {0, 2, " in 2 folder(s)"},
                                           {0, 0, "Folders empty"},
                                           {100000, 40000, "100000 file(s) in 40000 folder(s)"}})
        EXPECT_EQ(MiniCaptionText(c.files, c.folders).toStdString(), c.text);
}

}  // namespace

namespace {

TEST_F(FolderOpsTest, AWatchedHomeFolderFromTheSettingsIsNeverClearedAndTheClearSaysSo)
{
    // The settings file can name anything; the window's clear refuses what the engine refuses.
    makeFolder("home");
    makeFolder("home/sub");
    makeFile("home/sub/precious");
    makeFile("home/top");
    // Copied into a string before HOME is changed, because the pointer from getenv may no longer
    // be valid after setenv.
    const std::string saved = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    ::setenv("HOME", at("home").c_str(), 1);
    // The second entry reaches the same folder by another spelling, so a comparison of path text
    // alone would miss it.
    watch({q("home"), q("home/sub/..")});
    ScanFolders(state);
    EXPECT_TRUE(state.FoundFiles.empty());
    EXPECT_FALSE(ClearFolders(state, dialogs, nullptr));
    ::setenv("HOME", saved.c_str(), 1);
    // HOME is set back before this ASSERT, which leaves the test at once on failure and would
    // otherwise hand the temporary home to later tests.
    ASSERT_EQ(dialogs.messages().size(), 1);
    // Both watched entries are refused, and equal causes are not merged, so the sentence appears
    // twice.
    EXPECT_EQ(dialogs.messages().front().text,
              "Some files and/or folders could NOT be removed!!\n\nCauses: \n"
              "The home folder and the folders that hold it are never cleared\n"
              "The home folder and the folders that hold it are never cleared");
    EXPECT_TRUE(exists("home/sub/precious"));
    EXPECT_TRUE(exists("home/top"));
}

}  // namespace

namespace {

TEST_F(FolderOpsTest, TheClearReportIsCutToTheLinesTheDialogsSayFit)
{
    makeFolder("W");
    watch({q("W")});
    ScanFolders(state);
    // Entries outside the watched folder: each one a failure, nothing touched.
    for (int n = 0; n < 40; ++n) state.FoundFiles.push_back(at("elsewhere/" + std::to_string(n)));
    dialogs.linesThatFit = 12;
    EXPECT_FALSE(ClearFolders(state, dialogs, nullptr));
    ASSERT_EQ(dialogs.messages().size(), 1);
    const QStringList lines = dialogs.messages().front().text.split('\n');
    EXPECT_EQ(lines.size(), 12);
    // Of the 12 lines, three go to the heading, the blank line and "Causes:", and one to this
    // closing line. That leaves eight causes, and 40 - 8 = 32 are only counted.
    EXPECT_EQ(lines.last(), "...and 32 more failed.");
}

}  // namespace

namespace {

TEST_F(FolderOpsTest, AWatchedFolderSwappedForALinkAfterTheScanIsRefusedByTheWindowsClear)
{
    for (const char* f : {"W", "W/sub", "canary", "canary/sub"}) makeFolder(f);
    for (const char* f : {"W/sub/f", "canary/sub/f"}) makeFile(f);
    watch({q("W")});
    ScanFolders(state);  // the timer's scan
    ASSERT_EQ(::rename(at("W").c_str(), at("Wold").c_str()), 0);
    // The link takes over the name W and leads to a tree of the same layout, so W/sub/f still
    // resolves, but to canary/sub/f. Only a check of the folder's identity can tell the
    // difference.
    makeLink(at("canary"), "W");
    EXPECT_FALSE(ClearFolders(state, dialogs, nullptr));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages().front().text,
              "Some files and/or folders could NOT be removed!!\n\nCauses: \n"
              "The watched folder was replaced since the last scan\n"
              "The watched folder was replaced since the last scan");
    EXPECT_TRUE(exists("canary/sub/f"));
}

// The window's refresh: the scan on a worker with the cache lent to it, its result applied on
// the window's thread. An unchanged tree keeps the state's lists; lists lent to a clear while
// the scan ran are not mistaken for those it found unchanged.
TEST_F(FolderOpsTest, AWorkerRefreshThroughTheCacheKeepsOnlyTheListsItWasHanded)
{
    using namespace scratchwell;
    for (const char* f : {"W", "W/a", "W/b"}) makeFolder(f);
    for (const char* f : {"W/a/f", "W/g"}) makeFile(f);
    watch({q("W")});
    constexpr std::int64_t quiet = 20'000'000;
    // Called after the tree is built and again after it is changed, so a scan through the cache
    // starts at least 50 ms after the last change.
    const auto settle = [] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); };
    const int fd = ::open(at("W").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Whether listings are kept depends on where the test folder lies, so the expectations below
    // follow this answer instead of taking a cache hit for granted.
    const bool keptHere = ScanCache::KeepsListingsOn(fd);
    ::close(fd);
    ScanCache cache(quiet);
    settle();
    // The three stages of a refresh: PrepareScan takes what the scan needs from the state, RunScan
    // works without the state, and ApplyScan writes the result back and tells whether it did.
    ASSERT_TRUE(ApplyScan(state, RunScan(PrepareScan(state), nullptr, &cache)));
    const auto folders = state.FoundFolders;
    const auto files = state.FoundFiles;
    EXPECT_EQ(files, paths({"W/g", "W/a/f"}));

    // Remembered to tell a list that was kept from an equal one built again, which a comparison of
    // contents cannot do.
    const void* buffer = state.FoundFiles.identity();
    ScanLists unchanged = RunScan(PrepareScan(state), nullptr, &cache);
    EXPECT_EQ(unchanged.unchanged, keptHere);
    EXPECT_TRUE(ApplyScan(state, std::move(unchanged)));
    EXPECT_EQ(state.FoundFiles, files);
    EXPECT_EQ(state.FoundFolders, folders);
    if (keptHere) {
        EXPECT_EQ(state.FoundFiles.identity(), buffer);  // kept, not made again
    }

    // A clear borrows the lists while the scan runs: its "unchanged" must not be applied.
    const ScanRequest request = PrepareScan(state);
    ClearRequest lent = PrepareClear(state);
    ScanLists late = RunScan(request, nullptr, &cache);
    if (late.unchanged) {
        // An "unchanged" result brings no lists of its own to fall back on, so applying it now
        // would pass off the emptied state as the scan's finding.
        EXPECT_FALSE(ApplyScan(state, std::move(late)));
        EXPECT_TRUE(state.FoundFiles.empty());
    }
    // With the lent lists back in the state, a newly prepared scan can be applied again.
    ReturnClearedLists(state, std::move(lent));
    EXPECT_TRUE(ApplyScan(state, RunScan(PrepareScan(state), nullptr, &cache)));
    EXPECT_EQ(state.FoundFiles, files);

    // Lists emptied beside the scan are filled again; a change is seen.
    state.FoundFiles.clear();
    EXPECT_TRUE(ApplyScan(state, RunScan(PrepareScan(state), nullptr, &cache)));
    EXPECT_EQ(state.FoundFiles, files);
    makeFile("W/b/new");
    settle();
    ScanLists changed = RunScan(PrepareScan(state), nullptr, &cache);
    EXPECT_FALSE(changed.unchanged);
    EXPECT_TRUE(ApplyScan(state, std::move(changed)));
    EXPECT_EQ(state.FoundFiles, paths({"W/g", "W/a/f", "W/b/new"}));
}

}  // namespace

// A worker thread of a program that touches the shared state.
void ApplyScanOffTheMainThread()
{
    // QCoreApplication keeps references to argc and argv, so they are locals declared before it
    // and outlive it.
    int argc = 1;
    char name[] = "test";
    char* argv[] = {name, nullptr};
    // The application object makes the calling thread the main thread in Qt's eyes; without it
    // there would be nothing to compare the worker with.
    const QCoreApplication app(argc, argv);
    codeMain state;
    std::thread([&state] { scratchwell::ApplyScan(state, {}); }).join();
}

// The shared state belongs to the main thread: a debug build stops a worker that touches it
// (release builds leave the check out).
TEST(SharedStateThreadTest, TouchingTheStateOffTheMainThreadStopsADebugBuild)
{
    // The "threadsafe" style runs the test program anew for the child, which matters because the
    // statement under test starts a thread.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Q_ASSERT follows QT_NO_DEBUG, not NDEBUG: a build type without either (Debian's "None")
    // has no Q_ASSERT but would make EXPECT_DEBUG_DEATH expect one.
#ifdef QT_NO_DEBUG
    ApplyScanOffTheMainThread();
#else
    // The application object and the failed assertion stay in the child process; the parent only
    // matches the text the child wrote to stderr.
    EXPECT_DEATH(ApplyScanOffTheMainThread(), "shared state belongs to the main thread");
#endif
}
