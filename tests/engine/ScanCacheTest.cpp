// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExclusionMatcher.h"
#include "FolderScan.h"
#include "HoldingChild.h"
#include "KeepRule.h"
#include "ScanCache.h"
#include "TempTree.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/wait.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

using scratchwell::ExclusionMatcher;
using scratchwell::ScanCache;
using scratchwell::ScanWatchedFolders;

namespace {

using Paths = std::vector<std::string>;

constexpr std::int64_t QuietTime = 20'000'000;  // 20 ms, so that the tests need not wait a second

struct Lists {
    scratchwell::FoundPaths folders;
    scratchwell::FoundPaths files;
    bool operator==(const Lists&) const = default;
};

class ScanCacheTest : public TempTree {
public:
    // Public for the rows' changes.
    using TempTree::at;
    using TempTree::makeFile;
    using TempTree::makeFolder;

protected:
    Lists scan(const std::string& watched, const QStringList& exclusions, ScanCache* cache) const
    {
        Paths folders{at(watched)};
        const ExclusionMatcher matcher(exclusions);
        Lists lists;
        std::vector<scratchwell::ScannedFolder> scanned;
        ScanWatchedFolders(folders, matcher, lists.folders, lists.files, scanned, nullptr, nullptr, cache);
        return lists;
    }

    // A refresh of lists that an earlier scan filled.
    void scanInto(Lists& lists, const std::string& watched, const QStringList& exclusions, ScanCache* cache) const
    {
        Paths folders{at(watched)};
        const ExclusionMatcher matcher(exclusions);
        std::vector<scratchwell::ScannedFolder> scanned;
        ScanWatchedFolders(folders, matcher, lists.folders, lists.files, scanned, nullptr, nullptr, cache);
    }

    // Lets the tree's last changes lie further back than the cache's quiet time.
    static void letSettle() { std::this_thread::sleep_for(std::chrono::nanoseconds(2 * QuietTime)); }

    bool listingsKeptHere() const
    {
        const int fd = ::open(base_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool kept = ScanCache::KeepsListingsOn(fd);
        ::close(fd);
        return kept;
    }

public:
    void setTimes(const std::string& path, const struct stat& old) const
    {
        const timespec times[2] = {old.st_atim, old.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, at(path).c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    }

    struct stat statOf(const std::string& path) const
    {
        struct stat st {};
        EXPECT_EQ(::lstat(at(path).c_str(), &st), 0);
        return st;
    }

    void rename(const std::string& from, const std::string& to) const
    {
        ASSERT_EQ(std::rename(at(from).c_str(), at(to).c_str()), 0);
    }

protected:
    // How a refresh tells an unchanged tree: by the kernel's notices, or by each folder's
    // times (notices off, or more folders than the budget allows to watch).
    enum class Check { Notices, Times, OverBudget };
    void runChangeTable(std::chrono::nanoseconds settle, Check check = Check::Notices);
};

// When a row's tree was last changed before its first scan.
enum class Quiet {
    Settled,      // longer ago than the cache's quiet time (and two seconds more)
    JustChanged,  // right before: no listing of it can be kept
    SameSecond,   // a little longer ago than the quiet time, within the same second as the change
};

struct ChangeRow {
    const char* name;
    std::function<void(ScanCacheTest&, const std::string&)> change;
    QStringList exclusionsAfter;
    Quiet quiet = Quiet::Settled;
};

// The changes a refresh must see, each made to a tree of its own (see MakeRowTree).
std::vector<ChangeRow> ChangeRows()
{
    using T = ScanCacheTest;
    return {
        {"file added", [](T& t, const std::string& w) { t.makeFile(w + "/a/new"); }, {}},
        {"folder with files added",
         [](T& t, const std::string& w) {
             t.makeFolder(w + "/a/n");
             t.makeFile(w + "/a/n/f");
         },
         {}},
        {"file removed", [](T& t, const std::string& w) { ASSERT_EQ(::unlink(t.at(w + "/a/f1").c_str()), 0); }, {}},
        {"folder removed",
         [](T& t, const std::string& w) {
             ASSERT_EQ(::unlink(t.at(w + "/b/bb/f").c_str()), 0);
             ASSERT_EQ(::rmdir(t.at(w + "/b/bb").c_str()), 0);
         },
         {}},
        {"file renamed", [](T& t, const std::string& w) { t.rename(w + "/a/f1", w + "/a/z1"); }, {}},
        {"folder renamed", [](T& t, const std::string& w) { t.rename(w + "/a", w + "/c"); }, {}},
        {"folder moved deeper", [](T& t, const std::string& w) { t.rename(w + "/a", w + "/b/bb/a"); }, {}},
        {"folder replaced by another with the same name",
         [](T& t, const std::string& w) {
             t.makeFolder(w + "-other");
             t.makeFolder(w + "-other/x");
             t.makeFile(w + "-other/f1");
             t.rename(w + "/b", w + "-old");
             t.rename(w + "-other", w + "/b");
         },
         {}},
        {"file replaced by a folder with the same name",
         [](T& t, const std::string& w) {
             ASSERT_EQ(::unlink(t.at(w + "/a/f1").c_str()), 0);
             t.makeFolder(w + "/a/f1");
             t.makeFile(w + "/a/f1/inner");
         },
         {}},
        {"exclusions changed", [](T&, const std::string&) {}, {"1"}},
        {"file added, folder's time set back",
         [](T& t, const std::string& w) {
             const struct stat old = t.statOf(w + "/a");
             t.makeFile(w + "/a/new");
             t.setTimes(w + "/a", old);
         },
         {}},
        {"file renamed within the same tick as the read, folder's time set back",
         [](T& t, const std::string& w) {
             const struct stat old = t.statOf(w + "/a");
             t.rename(w + "/a/f1", w + "/a/f9");
             t.setTimes(w + "/a", old);
         },
         {},
         Quiet::JustChanged},
        // Without sub-second times the folder's times stay as they were: only the trust rule's
        // extra seconds keep this listing from being taken as it was.
        {"file added within the second of the last change and read",
         [](T& t, const std::string& w) { t.makeFile(w + "/a/new"); },
         {},
         Quiet::SameSecond},
    };
}

void MakeRowTree(ScanCacheTest& t, const std::string& w)
{
    for (const char* f : {"", "/a", "/b", "/b/bb"}) t.makeFolder(w + f);
    for (const char* f : {"/f0", "/a/f1", "/a/f2", "/b/f1", "/b/bb/f"}) t.makeFile(w + f);
}

// Each row makes a tree, scans it with a cache, changes it, and expects the refresh through
// the cache to equal a fresh full scan. settle: how long the settled trees wait.
void ScanCacheTest::runChangeTable(std::chrono::nanoseconds settle, Check check)
{
    const std::vector<ChangeRow> rows = ChangeRows();
    const auto folderOf = [](std::size_t n) { return "row" + std::to_string(n); };
    for (std::size_t n = 0; n < rows.size(); ++n)
        if (rows[n].quiet == Quiet::Settled) MakeRowTree(*this, folderOf(n));
    std::this_thread::sleep_for(settle);
    for (std::size_t n = 0; n < rows.size(); ++n) {
        const ChangeRow& row = rows[n];
        SCOPED_TRACE(row.name);
        const std::string w = folderOf(n);
        if (row.quiet == Quiet::SameSecond) {
            // Early in a second, so that the tree, the read and the change share it.
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            std::this_thread::sleep_for(std::chrono::seconds(1) - now % std::chrono::seconds(1) +
                                        std::chrono::milliseconds(10));
        }
        if (row.quiet != Quiet::Settled) MakeRowTree(*this, w);
        if (row.quiet == Quiet::SameSecond) letSettle();

        // kept: refreshed in place, as the window's lists are, so that an unchanged tree keeps
        // them; listed: refilled from the kept listings at every scan.
        ScanCache keeping(QuietTime, check != Check::Times);
        ScanCache listing(QuietTime, check != Check::Times);
        if (check == Check::OverBudget) keeping.treeWatch().setBudget(3);
        Lists kept = scan(w, {}, &keeping);
        const Lists before = scan(w, {}, &listing);
        if (row.quiet == Quiet::Settled && listingsKeptHere()) {
            scanInto(kept, w, {}, &keeping);
            EXPECT_TRUE(keeping.keptLists());
            EXPECT_EQ(keeping.wentByNotices(), check == Check::Notices);
            EXPECT_EQ(keeping.readCount() + keeping.reuseCount(), 0U);
            EXPECT_EQ(scan(w, {}, &listing), before);
            EXPECT_FALSE(listing.keptLists());
            EXPECT_EQ(listing.readCount(), 0U);
            EXPECT_EQ(listing.reuseCount(), 4U);
        }
        row.change(*this, w);
        const Lists full = scan(w, row.exclusionsAfter, nullptr);
        scanInto(kept, w, row.exclusionsAfter, &keeping);
        EXPECT_FALSE(keeping.keptLists());
        EXPECT_EQ(kept, full);
        EXPECT_EQ(scan(w, row.exclusionsAfter, &listing), full);
        EXPECT_NE(full, before);
    }
}

TEST_F(ScanCacheTest, RefreshAfterAChangeEqualsAFullScan)
{
    runChangeTable(std::chrono::nanoseconds(2 * QuietTime));
}

TEST_F(ScanCacheTest, RefreshAfterAChangeEqualsAFullScanByTimesAlone)
{
    runChangeTable(std::chrono::nanoseconds(2 * QuietTime), Check::Times);
}

TEST_F(ScanCacheTest, RefreshAfterAChangeEqualsAFullScanWithMoreFoldersThanTheWatchBudget)
{
    runChangeTable(std::chrono::nanoseconds(2 * QuietTime), Check::OverBudget);
}

// More notices than the kernel queues for the tree (its queue holds max_queued_events): the
// queue is lost, so the refresh looks at every folder, and notices are used again afterwards.
TEST_F(ScanCacheTest, ALostNoticeQueueFallsBackToLookingAtEachFolder)
{
    for (const char* f : {"W", "W/a", "W/b"}) makeFolder(f);
    makeFile("W/a/f");
    if (!listingsKeptHere()) GTEST_SKIP() << "listings are not kept on this file system";
    letSettle();
    ScanCache cache(QuietTime);
    Lists lists = scan("W", {}, &cache);
    scanInto(lists, "W", {}, &cache);
    ASSERT_TRUE(cache.wentByNotices());

    unsigned queued = 16384;
    if (std::FILE* limit = std::fopen("/proc/sys/fs/inotify/max_queued_events", "r")) {
        if (std::fscanf(limit, "%u", &queued) != 1) queued = 16384;
        std::fclose(limit);
    }
    const std::string churn = at("W/b/churn");
    for (unsigned n = 0; n <= queued / 2; ++n) {
        const int fd = ::open(churn.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
        ASSERT_EQ(::unlink(churn.c_str()), 0);
    }
    makeFile("W/a/g");
    EXPECT_FALSE(cache.treeWatch().quiet());
    EXPECT_EQ(cache.treeWatch().watchCount(), 0U);  // nothing is known of the watches any more
    scanInto(lists, "W", {}, &cache);
    EXPECT_FALSE(cache.keptLists());
    EXPECT_EQ(lists, scan("W", {}, nullptr));
    letSettle();
    scanInto(lists, "W", {}, &cache);  // read the changed folders again, watched anew
    scanInto(lists, "W", {}, &cache);
    EXPECT_TRUE(cache.keptLists());
    EXPECT_TRUE(cache.wentByNotices());
    EXPECT_EQ(lists, scan("W", {}, nullptr));
}

// The same table on a file system that keeps folder times in whole seconds (ext4 with small
// inodes, made in an image and mounted in a mount namespace of a child process).
TEST_F(ScanCacheTest, RefreshAfterAChangeEqualsAFullScanWithoutSubSecondTimes)
{
    if (!runningAsRoot()) GTEST_SKIP() << "mounting needs root";
    if (std::system("command -v mkfs.ext4 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no mkfs.ext4";
    makeFolder("coarse");
    const std::string image = at("coarse.img");
    ASSERT_EQ(std::system(
                  ("truncate -s 8M '" + image + "' && mkfs.ext4 -q -F -I 128 '" + image + "' >/dev/null 2>&1").c_str()),
              0);
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            ::_exit(77);
        if (std::system(("mount -o loop '" + image + "' '" + at("coarse") + "' 2>/dev/null").c_str()) != 0) ::_exit(77);
        base_ = at("coarse") + "/";
        makeFolder("probe");
        if (statOf("probe").st_mtim.tv_nsec != 0) ::_exit(78);
        // Whole seconds: the trust rule wants the last change two seconds further back.
        runChangeTable(std::chrono::milliseconds(2100) + std::chrono::nanoseconds(2 * QuietTime));
        ::_exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no loop mount in a private mount namespace here";
    ASSERT_NE(WEXITSTATUS(status), 78) << "the image keeps sub-second times";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// The lists emptied or replaced by anyone but the scan are filled again, though nothing changed.
TEST_F(ScanCacheTest, ListsChangedBesideTheScanAreFilledAgain)
{
    for (const char* f : {"W", "W/a"}) makeFolder(f);
    makeFile("W/a/f");
    ScanCache cache(QuietTime);
    letSettle();
    Lists lists = scan("W", {}, &cache);
    const Lists full = lists;
    lists.files.clear();
    lists.folders.clear();
    scanInto(lists, "W", {}, &cache);
    EXPECT_EQ(lists, full);
    lists.files = {"/elsewhere/f"};
    scanInto(lists, "W", {}, &cache);
    EXPECT_EQ(lists, full);
}

// A folder closed to the user is found but not listed; opened to the user again (its change
// time moves, its parent's does not), its contents are found.
TEST_F(ScanCacheTest, AFolderOpenedToTheUserAgainIsListed)
{
    for (const char* f : {"W", "W/a", "W/a/inner"}) makeFolder(f);
    makeFile("W/a/f");
    if (runningAsRoot()) {
        ASSERT_EQ(::chown(at("W/a").c_str(), 65534, 65534), 0);  // the user's own folder
    }
    ASSERT_EQ(::chmod(at("W/a").c_str(), 0), 0);
    letSettle();
    EXPECT_TRUE(asUnprivilegedUser([this] {
        ScanCache cache(QuietTime);
        Lists lists = scan("W", {}, &cache);
        if (lists.files.size() != 0 || lists.folders.size() != 1) return false;
        scanInto(lists, "W", {}, &cache);
        const bool keptWhileClosed = !listingsKeptHere() || cache.keptLists();
        if (::chmod(at("W/a").c_str(), 0755) != 0) return false;
        scanInto(lists, "W", {}, &cache);
        return keptWhileClosed && lists == scan("W", {}, nullptr) && lists.files.size() == 1;
    }));
}

// Mounting or unmounting leaves the parent's times as they were: the mount itself must be seen.
TEST_F(ScanCacheTest, AMountMadeOrUndoneBelowAWatchedFolderIsSeen)
{
    if (!runningAsRoot()) GTEST_SKIP() << "mounting needs root";
    for (const char* f : {"W", "W/a", "W/b"}) makeFolder(f);
    for (const char* f : {"W/a/f", "W/b/f"}) makeFile(f);
    letSettle();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            ::_exit(77);
        ScanCache cache(QuietTime);
        Lists lists = scan("W", {}, &cache);
        scanInto(lists, "W", {}, &cache);
        bool same = cache.wentByNotices();  // no notice comes of a mount: it is seen by itself
        const auto refresh = [&] {
            scanInto(lists, "W", {}, &cache);
            same = same && !cache.keptLists() && lists == scan("W", {}, nullptr);
        };
        if (::mount("scratch", at("W/a").c_str(), "tmpfs", 0, "size=1m") != 0) ::_exit(2);
        refresh();  // W/a is another file system now: left out
        if (::mount(at("W/b").c_str(), at("W/b").c_str(), nullptr, MS_BIND, nullptr) != 0) ::_exit(2);
        refresh();  // the same folder, seen through another mount: left out too
        if (::umount(at("W/a").c_str()) != 0 || ::umount(at("W/b").c_str()) != 0) ::_exit(2);
        refresh();  // both entered again
        ::_exit(same && lists.files.size() == 2 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A file another program opens or closes changes what stays without changing any folder: the
// lists are kept only while the same entries are in use, and never under an age rule.
TEST_F(ScanCacheTest, WhatStaysBecauseItIsInUseIsJudgedAgain)
{
    for (const char* f : {"W", "W/a"}) makeFolder(f);
    for (const char* f : {"W/a/held", "W/a/free"}) makeFile(f);
    letSettle();
    const bool listingsKept = listingsKeptHere();
    const auto scanKeeping = [this](Lists& lists, ScanCache& cache, std::int64_t newerThanMinutes = 0) {
        Paths folders{at("W")};
        const ExclusionMatcher none({});
        const scratchwell::KeepRule keep(
            scratchwell::KeepOptions{.keepOpen = true, .newerThanMinutes = newerThanMinutes});
        std::vector<scratchwell::ScannedFolder> scanned;
        ScanWatchedFolders(folders, none, lists.folders, lists.files, scanned, &keep, nullptr, &cache);
    };
    ScanCache cache(QuietTime);
    Lists lists;
    scanKeeping(lists, cache);
    EXPECT_EQ(lists.files, paths({"W/a/free", "W/a/held"}));
    {
        // Opened beside the tree, on its device: other objects are held, the same entries in use.
        makeFile("beside");
        HoldingChild beside(at("beside"), HoldingChild::Hold::Open);
        ASSERT_TRUE(beside.ready());
        scanKeeping(lists, cache);
        EXPECT_EQ(cache.keptLists(), listingsKept);
        EXPECT_EQ(lists.files, paths({"W/a/free", "W/a/held"}));
    }
    {
        HoldingChild holder(at("W/a/held"), HoldingChild::Hold::Open);
        ASSERT_TRUE(holder.ready());
        scanKeeping(lists, cache);
        EXPECT_FALSE(cache.keptLists());
        EXPECT_TRUE(lists.folders.empty());  // W/a holds what stays, so it stays too
        EXPECT_EQ(lists.files, paths({"W/a/free"}));
        scanKeeping(lists, cache);
        EXPECT_EQ(cache.keptLists(), listingsKept);  // the same file still open
        EXPECT_EQ(lists.files, paths({"W/a/free"}));
    }
    scanKeeping(lists, cache);
    EXPECT_FALSE(cache.keptLists());
    EXPECT_EQ(lists.files, paths({"W/a/free", "W/a/held"}));
    if (listingsKept) {
        EXPECT_EQ(cache.readCount(), 0U);  // the listings came from the cache
    }
    scanKeeping(lists, cache, 60);  // everything here is newer than an hour
    EXPECT_TRUE(lists.files.empty());
    scanKeeping(lists, cache, 60);
    EXPECT_FALSE(cache.keptLists());
}

TEST_F(ScanCacheTest, ForgetsFoldersNoLongerMetAndReadsOnlyTheChangedOnes)
{
    for (const char* f : {"W", "W/a", "W/b", "W/b/bb"}) makeFolder(f);
    makeFile("W/a/f");
    if (!listingsKeptHere()) GTEST_SKIP() << "listings are not kept on this file system";
    ScanCache cache(QuietTime);
    letSettle();
    scan("W", {}, &cache);
    EXPECT_EQ(cache.folderCount(), 4U);

    ASSERT_EQ(::rmdir(at("W/b/bb").c_str()), 0);
    letSettle();
    const Lists refreshed = scan("W", {}, &cache);
    EXPECT_EQ(refreshed, scan("W", {}, nullptr));
    EXPECT_EQ(cache.readCount(), 1U);  // only W/b changed
    EXPECT_EQ(cache.folderCount(), 3U);
}

// Hundreds of folders, so that the cache's index holds many neighbours: each refresh finds every
// unchanged folder's own listing (a wrong one would be read again, or give wrong lists), reads
// only the changed one, and forgets the folders removed since.
TEST_F(ScanCacheTest, ALargerTreeIsFoundAgainFolderByFolder)
{
    constexpr std::size_t Wide = 40;
    constexpr std::size_t Deep = 10;
    makeFolder("W");
    for (std::size_t a = 0; a < Wide; ++a) {
        const std::string top = "W/t" + std::to_string(a);
        makeFolder(top);
        for (std::size_t b = 0; b < Deep; ++b) {
            makeFolder(top + "/s" + std::to_string(b));
            makeFile(top + "/s" + std::to_string(b) + "/f");
        }
    }
    if (!listingsKeptHere()) GTEST_SKIP() << "listings are not kept on this file system";
    const std::size_t folders = 1 + Wide * (1 + Deep);
    ScanCache cache(QuietTime);
    letSettle();
    scan("W", {}, &cache);
    EXPECT_EQ(cache.folderCount(), folders);

    makeFile("W/t7/s3/new");
    letSettle();
    EXPECT_EQ(scan("W", {}, &cache), scan("W", {}, nullptr));
    EXPECT_EQ(cache.readCount(), 1U);
    EXPECT_EQ(cache.reuseCount(), folders - 1);

    for (std::size_t b = 0; b < Deep; ++b) {
        const std::string sub = "W/t12/s" + std::to_string(b);
        ASSERT_EQ(::unlink(at(sub + "/f").c_str()), 0);
        ASSERT_EQ(::rmdir(at(sub).c_str()), 0);
    }
    letSettle();
    EXPECT_EQ(scan("W", {}, &cache), scan("W", {}, nullptr));
    EXPECT_EQ(cache.readCount(), 1U);  // only W/t12 changed
    EXPECT_EQ(cache.folderCount(), folders - Deep);
    EXPECT_EQ(scan("W", {}, &cache), scan("W", {}, nullptr));
    EXPECT_EQ(cache.readCount(), 0U);
    EXPECT_EQ(cache.reuseCount(), folders - Deep);
}

// The lists and the cache hold each name once, in one store: the refreshed lists take the names
// of the folders that did not change from the cache's listings, the lists of earlier refreshes
// read as they did while later ones write theirs, and names written again and again (a folder
// that keeps changing) do not pile up.
TEST_F(ScanCacheTest, SharedNamesStayRightAcrossRefreshesThatChangeSomeFolders)
{
    for (const char* f : {"W", "W/a", "W/b", "W/c", "W/c/deep"}) makeFolder(f);
    for (const char* f : {"W/a/one", "W/a/two", "W/c/three", "W/c/deep/four", "W/top"}) makeFile(f);
    if (!listingsKeptHere()) GTEST_SKIP() << "listings are not kept on this file system";
    ScanCache cache(QuietTime);
    letSettle();
    const auto paths = [](const scratchwell::FoundPaths& list) { return Paths(list.begin(), list.end()); };
    std::vector<std::pair<Lists, Paths>> shown;  // lists as they were handed out, and their paths then
    const auto refresh = [&] {
        Lists lists = scan("W", {}, &cache);
        EXPECT_EQ(lists, scan("W", {}, nullptr));
        EXPECT_TRUE(lists.folders.usesNames(cache.names()));
        Paths all = paths(lists.folders);
        for (const std::string& file : paths(lists.files)) all.push_back(file);
        shown.emplace_back(std::move(lists), std::move(all));
    };
    refresh();
    const std::string longName(240, 'n');
    constexpr int rounds = 40;
    constexpr int files = 400;
    for (int round = 0; round < rounds; ++round) {
        // Only W/b changes: a new set of long names each time (about 100 KB), the last set gone.
        for (int n = 0; n < files; ++n) {
            if (round > 0) {
                ASSERT_EQ(::unlink(at("W/b/" + std::to_string(round - 1) + longName + std::to_string(n)).c_str()), 0);
            }
            makeFile("W/b/" + std::to_string(round) + longName + std::to_string(n));
        }
        letSettle();
        refresh();
        EXPECT_EQ(cache.readCount(), 1U) << round;  // W/b; the other folders' names are the cache's
    }
    for (const auto& [lists, was] : shown) {
        Paths now = paths(lists.folders);
        for (const std::string& file : paths(lists.files)) now.push_back(file);
        EXPECT_EQ(now, was);
    }
    shown.clear();
    // What is in use is about one round's names; forty rounds wrote forty times that.
    const std::size_t inUse = files * (longName.size() + 5) + 1000;
    EXPECT_LT(cache.names()->usedBytes(), 2 * inUse + 2 * scratchwell::NameStore::BlockBytes);
}

// A folder's change time is set by the kernel alone: utimensat can put the modification time
// back, never the change time. Both must match for a listing to be taken from the cache.
TEST_F(ScanCacheTest, SettingTheTimesBackStillChangesTheChangeTime)
{
    makeFolder("W");
    const struct stat before = statOf("W");
    makeFile("W/f");
    setTimes("W", before);
    const struct stat after = statOf("W");
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_TRUE(after.st_ctim.tv_sec != before.st_ctim.tv_sec || after.st_ctim.tv_nsec != before.st_ctim.tv_nsec);
}

TEST(ScanCacheTrust, ListingsAreKeptOnlyForFoldersQuietLongEnough)
{
    constexpr std::int64_t s = 1'000'000'000;
    const std::int64_t now = 1'700'000'000 * s + 500'000'000;
    struct Row {
        const char* name;
        std::int64_t modified;
        std::int64_t changed;
        bool trusted;
    };
    const Row rows[] = {
        {"changed two seconds ago", now - 2 * s, now - 2 * s, true},
        {"changed half a second ago", now - 2 * s, now - s / 2, false},
        {"modified half a second ago", now - s / 2, now - 2 * s, false},
        {"modification time in the future", now + 60 * s, now - 2 * s, false},
        // Whole seconds: the file system may round to one or two seconds.
        {"whole seconds, two seconds ago", now - s / 2 - 2 * s, now - s / 2 - 2 * s, false},
        {"whole seconds, four seconds ago", now - s / 2 - 4 * s, now - s / 2 - 4 * s, true},
    };
    for (const Row& row : rows) {
        ScanCache::Stamp stamp;
        stamp.modified = row.modified;
        stamp.changed = row.changed;
        EXPECT_EQ(ScanCache::Trusted(stamp, now), row.trusted) << row.name;
    }
}

}  // namespace
