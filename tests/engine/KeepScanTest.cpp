// SPDX-License-Identifier: GPL-3.0-or-later
// Scan and clear with the keep rule on real folders: what other processes hold open or lock,
// and what changed lately, is neither found nor removed nor a failure, and the folders above it
// stay; the clear looks again at the moment it deletes.
#include "ExclusionMatcher.h"
#include "FolderClear.h"
#include "FolderScan.h"
#include "HoldingChild.h"
#include "KeepRule.h"
#include "ScanCache.h"
#include "TempTree.h"
#include "TreeReadAhead.h"

#include <array>
#include <chrono>
#include <thread>

using scratchwell::ClearFoundEntries;
using scratchwell::ClearKeeper;
using scratchwell::ExclusionMatcher;
using scratchwell::KeepOptions;
using scratchwell::KeepReason;
using scratchwell::KeepRule;
using scratchwell::KeptCounts;
using scratchwell::KeptEntry;
using scratchwell::ScanWatchedFolders;
using Hold = HoldingChild::Hold;
using Paths = std::vector<std::string>;

namespace {

class KeepScanTest : public TempTree {
protected:
    void SetUp() override
    {
        TempTree::SetUp();
        // W/ holds a/b/deep, a/c/other, a/top, w.log (excluded) and loose.
        for (const char* f : {"W", "W/a", "W/a/b", "W/a/c"}) makeFolder(f);
        for (const char* f : {"W/a/b/deep", "W/a/c/other", "W/a/top", "W/w.log", "W/loose"}) makeFile(f);
    }

    void scan(const KeepOptions& options, std::vector<KeptEntry>* kept = nullptr, KeptCounts* counts = nullptr)
    {
        watched = paths({"W"});
        const KeepRule rule(options);
        ScanWatchedFolders(watched, ExclusionMatcher(QStringList{"log"}), folders, files, scanned, &rule, kept, nullptr,
                           nullptr, counts);
    }

    std::vector<scratchwell::ClearFailure> clear(const KeepOptions& options,
                                                 scratchwell::ClearProgress* progress = nullptr,
                                                 std::size_t threads = 0) const
    {
        ClearKeeper keeper(options);
        return ClearFoundEntries(scanned, folders, files, &keeper, progress, threads);
    }

    void clearWhileOpening(const std::string& held, std::size_t threads);

    Paths watched;
    scratchwell::FoundPaths folders, files;
    std::vector<scratchwell::ScannedFolder> scanned;
};

constexpr KeepOptions OpenOnly{.keepOpen = true, .newerThanMinutes = 0};

// A rule's clock two hours ahead of the real one: the rule keeps what changed in the last hour by
// it, and lately (modification time ten minutes before that clock, access left alone) is such a
// change, while every real change lies an hour before its threshold.
struct ClockAhead {
    static constexpr std::int64_t Ahead = 2 * 3600;
    timespec now = RealNow();
    std::array<timespec, 2> lately{{{0, UTIME_OMIT}, {now.tv_sec + Ahead - 600, 0}}};

    KeepOptions keepingTheLastHour(bool keepOpen) const
    {
        return {
            .keepOpen = keepOpen, .newerThanMinutes = 60, .nowNs = (now.tv_sec + Ahead) * std::int64_t{1'000'000'000}};
    }
    static timespec RealNow()
    {
        timespec real{};
        ::clock_gettime(CLOCK_REALTIME, &real);
        return real;
    }
};

TEST_F(KeepScanTest, AnOpenFileAndTheFoldersAboveItAreNotFoundNotClearedAndNoFailure)
{
    HoldingChild child(at("W/a/b/deep"), Hold::Open);
    ASSERT_TRUE(child.ready());
    scan(OpenOnly);
    EXPECT_EQ(folders, paths({"W/a/c/"}));
    EXPECT_EQ(files, paths({"W/loose", "W/a/top", "W/a/c/other"}));
    EXPECT_TRUE(clear(OpenOnly).empty());
    EXPECT_TRUE(exists("W/a/b/deep"));
    EXPECT_FALSE(exists("W/a/c"));
    EXPECT_FALSE(exists("W/a/top"));

    child.release();
    scan(OpenOnly);
    EXPECT_EQ(folders, paths({"W/a/", "W/a/b/"}));
    EXPECT_EQ(files, paths({"W/a/b/deep"}));
    EXPECT_TRUE(clear(OpenOnly).empty());
    EXPECT_FALSE(exists("W/a"));
    EXPECT_TRUE(exists("W/w.log"));
}

TEST_F(KeepScanTest, WithoutTheRuleAnOpenFileIsFoundAndRemoved)
{
    HoldingChild child(at("W/a/b/deep"), Hold::Open);
    ASSERT_TRUE(child.ready());
    scan({.keepOpen = false});
    EXPECT_EQ(files.size(), 4u);
    EXPECT_TRUE(clear({.keepOpen = false}).empty());
    EXPECT_FALSE(exists("W/a"));
}

TEST_F(KeepScanTest, ALockedFolderStaysWithEverythingInIt)
{
    HoldingChild child(at("W/a/b"), Hold::Flock);
    ASSERT_TRUE(child.ready());
    std::vector<KeptEntry> kept;
    scan(OpenOnly, &kept);
    EXPECT_EQ(folders, paths({"W/a/c/"}));
    EXPECT_EQ(files, paths({"W/loose", "W/a/top", "W/a/c/other"}));
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].path, at("W/w.log"));
    EXPECT_EQ(kept[0].reason, KeepReason::Excluded);
    EXPECT_EQ(kept[1].path, at("W/a/b/"));
    EXPECT_EQ(kept[1].reason, KeepReason::Locked);
    EXPECT_TRUE(clear(OpenOnly).empty());
    EXPECT_TRUE(exists("W/a/b/deep"));
}

// A locked folder stays with what it holds both where the readers read ahead of the walk and
// deeper down, where the walk reads each folder itself: each is known by its own identity.
TEST_F(KeepScanTest, ALockedFolderStaysNearTheTopAndFarBelowIt)
{
    const std::string name(100, 'n');
    for (const std::size_t depth : {std::size_t{2}, scratchwell::TreeReadAhead::DeepestAhead / name.size() + 4}) {
        SCOPED_TRACE(depth);
        // A chain of depth folders, each with a file and a side folder that holds one; the
        // deepest side folder is locked. Made level by level: the path is longer than the
        // system takes whole.
        const std::string top = "D" + std::to_string(depth);
        makeFolder(top);
        std::string chain = at(top);
        int fd = ::open(chain.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (std::size_t level = 0; level < depth; ++level) {
            ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
            const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(fd);
            fd = next;
            chain += "/" + name;
            ASSERT_GE(fd, 0);
            ::close(::openat(fd, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
            ASSERT_EQ(::mkdirat(fd, "side", 0755), 0);
            ::close(::openat(fd, "side/g", O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        }
        const int side = ::openat(fd, "side", O_RDONLY | O_DIRECTORY);  // inherited by the holder
        ::close(fd);
        ASSERT_GE(side, 0);
        HoldingChild child("/proc/self/fd/" + std::to_string(side), Hold::Flock);
        ::close(side);
        ASSERT_TRUE(child.ready());
        const std::string locked = chain + "/side/";
        watched = paths({top});
        std::vector<KeptEntry> kept;
        const KeepRule rule(OpenOnly);
        ScanWatchedFolders(watched, ExclusionMatcher(QStringList{}), folders, files, scanned, &rule, &kept);
        EXPECT_EQ(std::count(folders.begin(), folders.end(), locked), 0);
        EXPECT_EQ(std::count(files.begin(), files.end(), locked + "g"), 0);
        // The chain stays, as it holds the locked folder; its files and the other side folders
        // with theirs are found.
        EXPECT_EQ(folders.size(), depth - 1);
        EXPECT_EQ(files.size(), 2 * depth - 1);
        ASSERT_EQ(kept.size(), 1u);
        EXPECT_EQ(kept[0].path, locked);
        EXPECT_EQ(kept[0].reason, KeepReason::Locked);
    }
}

TEST_F(KeepScanTest, LockedFoldersStayBeforeAndAfterTheLockTableIsAwaited)
{
    // More folders than are kept for the lock table's sake: one locked among the first, one
    // locked among the last; each stays with what it holds.
    using scratchwell::ScanKeeper;
    makeFolder("L");
    const std::size_t count = ScanKeeper::FoldersBeforeLocksAreAwaited + 64;
    for (std::size_t n = 0; n < count; ++n) {
        const std::string folder = "L/d" + std::to_string(10000 + n);
        makeFolder(folder);
        makeFile(folder + "/f");
    }
    const std::string first = "L/d10000", last = "L/d" + std::to_string(10000 + count - 1);
    HoldingChild early(at(first), Hold::Flock);
    HoldingChild late(at(last), Hold::Flock);
    ASSERT_TRUE(early.ready() && late.ready());
    watched = paths({"L"});
    std::vector<KeptEntry> kept;
    const KeepRule rule(OpenOnly);
    ScanWatchedFolders(watched, ExclusionMatcher(QStringList{}), folders, files, scanned, &rule, &kept);
    EXPECT_EQ(folders.size(), count - 2);
    EXPECT_EQ(files.size(), count - 2);
    for (const std::string& folder : {first, last}) {
        EXPECT_EQ(std::count(folders.begin(), folders.end(), at(folder + "/")), 0) << folder;
        EXPECT_EQ(std::count(files.begin(), files.end(), at(folder + "/f")), 0) << folder;
        EXPECT_EQ(std::count_if(
                      kept.begin(), kept.end(),
                      [&](const KeptEntry& k) { return k.path == at(folder + "/") && k.reason == KeepReason::Locked; }),
                  1)
            << folder;
    }
}

TEST_F(KeepScanTest, ALockedWatchedFolderAddsNothing)
{
    HoldingChild child(at("W"), Hold::Flock);
    ASSERT_TRUE(child.ready());
    std::vector<KeptEntry> kept;
    scan(OpenOnly, &kept);
    EXPECT_TRUE(folders.empty());
    EXPECT_TRUE(files.empty());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].path, at("W/"));
    EXPECT_EQ(kept[0].reason, KeepReason::Locked);
}

TEST_F(KeepScanTest, AWorkingFolderStaysButWhatIsInItIsCleared)
{
    // A folder a program works in (a shell's working folder) stays; its entries are judged on
    // their own.
    HoldingChild child(at("W/a/c"), Hold::WorkIn);
    ASSERT_TRUE(child.ready());
    scan(OpenOnly);
    EXPECT_EQ(folders, paths({"W/a/b/"}));
    EXPECT_EQ(files, paths({"W/loose", "W/a/top", "W/a/b/deep", "W/a/c/other"}));
    EXPECT_TRUE(clear(OpenOnly).empty());
    EXPECT_TRUE(exists("W/a/c"));
    EXPECT_FALSE(exists("W/a/c/other"));
    EXPECT_FALSE(exists("W/a/b"));
}

TEST_F(KeepScanTest, AFolderOpenOnlyAsADescriptorIsCleared)
{
    // An indexer, a backup tool or another scan crawling the tree holds each folder open as it
    // reads it: no use of the folder, which goes as any other, and no failure.
    HoldingChild crawler(at("W/a/c"), Hold::Open);
    HoldingChild threadCrawler(at("W/a"), Hold::OpenInThread);
    ASSERT_TRUE(crawler.ready() && threadCrawler.ready());
    scan(OpenOnly);
    EXPECT_EQ(folders, paths({"W/a/", "W/a/b/", "W/a/c/"}));
    EXPECT_TRUE(clear(OpenOnly).empty());
    EXPECT_FALSE(exists("W/a"));
    EXPECT_TRUE(exists("W/w.log"));
}

TEST_F(KeepScanTest, ALiveSocketStaysAndAStaleOneIsCleared)
{
    // A server's listening socket below a watched folder, and the file of one that ended.
    HoldingChild server(at("W/a/c/agent.sock"), Hold::Listen);
    {
        HoldingChild ended(at("W/a/b/old.sock"), Hold::Listen);
        ASSERT_TRUE(ended.ready());
    }
    ASSERT_TRUE(server.ready() && exists("W/a/b/old.sock"));
    std::vector<KeptEntry> kept;
    scan(OpenOnly, &kept);
    EXPECT_EQ(folders, paths({"W/a/b/"}));
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1].path, at("W/a/c/agent.sock"));
    EXPECT_EQ(kept[1].reason, KeepReason::Open);
    EXPECT_TRUE(clear(OpenOnly).empty());
    EXPECT_TRUE(exists("W/a/c/agent.sock"));
    EXPECT_FALSE(exists("W/a/b"));
    EXPECT_FALSE(exists("W/a/c/other"));
}

TEST_F(KeepScanTest, TheClearLooksAgainJustBeforeDeleting)
{
    scan(OpenOnly);
    ASSERT_EQ(files.size(), 4u);
    // Opened and locked after the scan: left in place, with the folders above, and no failure.
    HoldingChild open(at("W/a/top"), Hold::Open);
    HoldingChild lock(at("W/a/c"), Hold::Flock);
    ASSERT_TRUE(open.ready() && lock.ready());
    scratchwell::ClearProgress progress;
    EXPECT_TRUE(clear(OpenOnly, &progress).empty());
    // Every entry is tried; the progress counts as removed only loose, deep and b.
    EXPECT_EQ(progress.done, 7u);
    EXPECT_EQ(progress.removed, 3u);
    EXPECT_TRUE(exists("W/a/top"));
    EXPECT_TRUE(exists("W/a/c/other"));
    EXPECT_FALSE(exists("W/a/b"));
    EXPECT_FALSE(exists("W/loose"));
}

TEST_F(KeepScanTest, RecentChangesStayAndTheReasonsAreRecorded)
{
    HoldingChild child(at("W/a/c/other"), Hold::Open);
    ASSERT_TRUE(child.ready());
    // Every entry here changed a moment ago; an hour-long threshold keeps all of it.
    std::vector<KeptEntry> kept;
    scan({.keepOpen = true, .newerThanMinutes = 60}, &kept);
    EXPECT_TRUE(folders.empty());
    EXPECT_TRUE(files.empty());
    std::vector<std::pair<std::string, KeepReason>> reasons;
    for (const KeptEntry& k : kept) reasons.emplace_back(k.path.substr(at("W/").size()), k.reason);
    std::sort(reasons.begin(), reasons.end());
    const std::vector<std::pair<std::string, KeepReason>> expected{
        {"a/", KeepReason::Newer},    {"a/b/", KeepReason::Newer},     {"a/b/deep", KeepReason::Newer},
        {"a/c/", KeepReason::Newer},  {"a/c/other", KeepReason::Open}, {"a/top", KeepReason::Newer},
        {"loose", KeepReason::Newer}, {"w.log", KeepReason::Excluded},
    };
    EXPECT_EQ(reasons, expected);

    // Judged an hour later, nothing is recent any more but the open file.
    const KeepOptions later = ClockAhead().keepingTheLastHour(true);
    scan(later);
    EXPECT_EQ(folders, paths({"W/a/b/"}));
    EXPECT_EQ(files, paths({"W/loose", "W/a/top", "W/a/b/deep"}));
    EXPECT_TRUE(clear(later).empty());
    EXPECT_TRUE(exists("W/a/c/other"));
    EXPECT_FALSE(exists("W/a/b"));
}

TEST_F(KeepScanTest, WhatStaysIsCountedEntryByEntryAsListKeptNamesIt)
{
    // An open file, a locked folder (one entry, with the open file in it) and a file changed
    // lately; then a file opened between the scan and the clear, which the clear counts.
    const ClockAhead clock;
    ASSERT_EQ(::utimensat(AT_FDCWD, at("W/a/c/other").c_str(), clock.lately.data(), 0), 0);
    HoldingChild open(at("W/loose"), Hold::Open);
    HoldingChild lock(at("W/a/b"), Hold::Flock);
    HoldingChild inLocked(at("W/a/b/deep"), Hold::Open);
    ASSERT_TRUE(open.ready() && lock.ready() && inLocked.ready());
    const KeepOptions options = clock.keepingTheLastHour(true);
    std::vector<KeptEntry> kept;
    KeptCounts counts{99, 99};
    scan(options, &kept, &counts);
    EXPECT_EQ(counts, (KeptCounts{.inUse = 2, .newer = 1}));
    EXPECT_EQ(
        static_cast<std::size_t>(std::count_if(
            kept.begin(), kept.end(), [](const KeptEntry& entry) { return entry.reason != KeepReason::Excluded; })),
        counts.total());
    scan(options, nullptr, &counts);  // the same without the record
    EXPECT_EQ(counts, (KeptCounts{.inUse = 2, .newer = 1}));
    scan({.keepOpen = false}, nullptr, &counts);
    EXPECT_EQ(counts, KeptCounts{});

    scan(options);
    HoldingChild late(at("W/a/top"), Hold::Open);
    ASSERT_TRUE(late.ready());
    ClearKeeper keeper(options);
    EXPECT_TRUE(ClearFoundEntries(scanned, folders, files, &keeper).empty());
    EXPECT_EQ(keeper.counts(), (KeptCounts{.inUse = 1, .newer = 0}));
    EXPECT_TRUE(exists("W/a/top"));
}

TEST_F(KeepScanTest, AFileChangedBetweenScanAndClearIsLeft)
{
    const ClockAhead ahead;
    const KeepOptions hourAhead = ahead.keepingTheLastHour(false);
    scan(hourAhead);
    ASSERT_EQ(files.size(), 4u);
    // Rewritten "two hours later" than the rule's clock minus its hour: recent at the clear.
    const timespec times[2] = {{0, UTIME_OMIT}, {ahead.now.tv_sec + ClockAhead::Ahead - 60, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, at("W/a/b/deep").c_str(), times, 0), 0);
    EXPECT_TRUE(clear(hourAhead).empty());
    EXPECT_TRUE(exists("W/a/b/deep"));
    EXPECT_FALSE(exists("W/a/c"));
}

TEST_F(KeepScanTest, AgesAreReadForEveryFolderOfALargeTree)
{
    // Enough folders that their entries are read by several threads; in every even folder one
    // file changed "lately" for a clock two hours ahead.
    const ClockAhead ahead;
    const KeepOptions later = ahead.keepingTheLastHour(false);
    makeFolder("T");
    Paths expectedFolders, expectedFiles;
    for (int n = 0; n < 96; ++n) {
        const std::string folder = "T/d" + std::to_string(100 + n);
        makeFolder(folder);
        for (const char* name : {"/f1", "/f2", "/f3"}) makeFile(folder + name);
        if (n % 2 == 0) {
            ASSERT_EQ(::utimensat(AT_FDCWD, at(folder + "/f2").c_str(), ahead.lately.data(), 0), 0);
        } else {
            expectedFolders.push_back(at(folder + "/"));
        }
        for (const char* name : {"/f1", "/f2", "/f3"})
            if (n % 2 != 0 || std::string(name) != "/f2") expectedFiles.push_back(at(folder + name));
    }
    watched = paths({"T"});
    std::vector<KeptEntry> kept;
    const KeepRule rule(later);
    ScanWatchedFolders(watched, ExclusionMatcher(QStringList{}), folders, files, scanned, &rule, &kept);
    EXPECT_EQ(folders, expectedFolders);
    EXPECT_EQ(files, expectedFiles);
    EXPECT_EQ(kept.size(), 48u);
    for (const KeptEntry& k : kept) EXPECT_TRUE(k.path.ends_with("/f2") && k.reason == KeepReason::Newer) << k.path;
}

// The scan's readers read the ages of what they list; what they did not read (the watched
// folder's own entries, every entry on a rescan through a cache) is read after the walk. Both
// ways give the same lists and the same record, in the same order.
TEST_F(KeepScanTest, AgesReadAheadAndAfterTheWalkAgree)
{
    const ClockAhead ahead;
    const KeepOptions later = ahead.keepingTheLastHour(true);
    const auto changeLately = [&](const std::string& path) {
        ASSERT_EQ(::utimensat(AT_FDCWD, at(path).c_str(), ahead.lately.data(), AT_SYMLINK_NOFOLLOW), 0) << path;
    };
    // In A/dNN: f1, f2, x.log (excluded) and s/g. Changed lately: by NN % 4, f2 (0: d12), the
    // folder itself (1: d13) or s/g (2: d14); 3 (d11, d15) is all old. Besides, A/new (lately),
    // A/old, and A/d11/f1 held open.
    makeFolder("A");
    makeFile("A/new");
    makeFile("A/old");
    changeLately("A/new");
    for (int n = 10; n < 40; ++n) {
        const std::string folder = "A/d" + std::to_string(n);
        makeFolder(folder);
        makeFolder(folder + "/s");
        for (const char* name : {"/f1", "/f2", "/x.log", "/s/g"}) makeFile(folder + name);
        if (n % 4 == 0) changeLately(folder + "/f2");
        if (n % 4 == 2) changeLately(folder + "/s/g");
        if (n % 4 == 1) changeLately(folder);
    }
    HoldingChild child(at("A/d11/f1"), Hold::Open);
    ASSERT_TRUE(child.ready());

    struct Result {
        Paths folders, files;
        std::vector<std::pair<std::string, KeepReason>> kept;
    };
    const auto scanA = [&](scratchwell::ScanCache* cache) {
        Paths folder = paths({"A"});
        const KeepRule rule(later);
        std::vector<KeptEntry> kept;
        ScanWatchedFolders(folder, ExclusionMatcher(QStringList{"log"}), folders, files, scanned, &rule, &kept, cache);
        Result result{{folders.begin(), folders.end()}, {files.begin(), files.end()}, {}};
        for (const KeptEntry& k : kept) result.kept.emplace_back(k.path.substr(at("A/").size()), k.reason);
        return result;
    };
    const Result plain = scanA(nullptr);
    scratchwell::ScanCache cache;
    const Result filling = scanA(&cache);  // an empty cache: read ahead, as without one
    const Result through = scanA(&cache);  // a full one: nothing read ahead

    const auto has = [](const auto& list, const auto& item) {
        return std::find(list.begin(), list.end(), item) != list.end();
    };
    for (const auto& [path, reason] :
         std::vector<std::pair<std::string, KeepReason>>{{"new", KeepReason::Newer},
                                                         {"d12/f2", KeepReason::Newer},
                                                         {"d13/", KeepReason::Newer},
                                                         {"d11/f1", KeepReason::Open},
                                                         {"d14/s/g", KeepReason::Newer},
                                                         {"d12/x.log", KeepReason::Excluded}})
        EXPECT_TRUE(has(plain.kept, std::pair(path, reason))) << path;
    EXPECT_FALSE(has(plain.kept, std::pair(std::string("old"), KeepReason::Newer)));
    for (const char* folder : {"A/d11/s/", "A/d13/s/", "A/d15/", "A/d15/s/"})
        EXPECT_TRUE(has(plain.folders, at(folder))) << folder;
    for (const char* folder : {"A/d11/", "A/d12/", "A/d13/", "A/d14/", "A/d14/s/"})
        EXPECT_FALSE(has(plain.folders, at(folder))) << folder;
    for (const char* file : {"A/old", "A/d11/f2", "A/d12/f1", "A/d13/f1", "A/d13/s/g", "A/d14/f2"})
        EXPECT_TRUE(has(plain.files, at(file))) << file;
    for (const char* file : {"A/new", "A/d11/f1", "A/d12/f2", "A/d14/s/g"})
        EXPECT_FALSE(has(plain.files, at(file))) << file;

    for (const Result* other : {&filling, &through}) {
        EXPECT_EQ(other->folders, plain.folders);
        EXPECT_EQ(other->files, plain.files);
        EXPECT_EQ(other->kept, plain.kept);
    }
}

}  // namespace

// The age rule judges a folder by the times it had before the clear changed it: emptying it
// gives it a new modification time, which must not make it newer.
TEST_F(KeepScanTest, FoldersTheClearEmptiesAreJudgedByTheirTimesBeforeIt)
{
    // Everything was made before now; the rule keeps what changed after now.
    const timespec now = ClockAhead::RealNow();
    const KeepOptions sinceNow{.keepOpen = false,
                               .newerThanMinutes = 60,
                               .nowNs = (now.tv_sec + 3600) * std::int64_t{1'000'000'000} + now.tv_nsec};
    ::usleep(30'000);  // past the file system's clock tick
    scan(sinceNow);
    ASSERT_EQ(folders.size(), 3u);
    ASSERT_EQ(files.size(), 4u);
    EXPECT_TRUE(clear(sinceNow).empty());
    EXPECT_FALSE(exists("W/a"));
    EXPECT_TRUE(exists("W/w.log"));
}

// A file opened while the clear runs, long after it began, stays: the open files are read again.
// held is among the last that the threads remove (on one thread W/a/top: the bulk goes first;
// on several, W/z's first file, which its folder's thread removes last).
void KeepScanTest::clearWhileOpening(const std::string& held, std::size_t threads)
{
    constexpr std::size_t bulk = 150'000;
    makeFolder("W/z");
    for (std::size_t i = 0; i < bulk; ++i) makeFile("W/z/" + std::to_string(i));
    scan(OpenOnly);
    ASSERT_EQ(files.size(), bulk + 4);
    HoldingChild child(at(held), Hold::Open, HoldingChild::Start::Later);
    scratchwell::ClearProgress progress;
    std::vector<scratchwell::ClearFailure> failures;
    std::thread clearing([&] { failures = clear(OpenOnly, &progress, threads); });
    while (progress.done.load() < 1000) std::this_thread::sleep_for(std::chrono::microseconds(200));
    child.hold();
    const std::size_t doneWhenOpened = progress.done.load();
    clearing.join();
    ASSERT_TRUE(child.ready());
    ASSERT_LT(doneWhenOpened, bulk) << "the clear was done before the file was opened";
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(exists(held));
    EXPECT_EQ(exists("W/z"), held.starts_with("W/z/"));
    EXPECT_FALSE(exists("W/loose"));
}

TEST_F(KeepScanTest, AFileOpenedWhileTheClearRunsStays)
{
    clearWhileOpening("W/a/top", 1);
}

TEST_F(KeepScanTest, AFileOpenedWhileTheThreadsOfAClearRunStays)
{
    clearWhileOpening("W/z/0", 8);
}
