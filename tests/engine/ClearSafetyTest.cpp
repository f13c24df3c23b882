// SPDX-License-Identifier: GPL-3.0-or-later
// What clearing must never do, whatever changes around the watched folders: each case keeps
// canary files outside every watched folder and checks that they survive.

#include "ClearReport.h"
#include "ExclusionMatcher.h"
#include "FolderClear.h"
#include "FolderScan.h"
#include "TempTree.h"
#include "WatchedFolder.h"

#include <dirent.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/wait.h>

using namespace scratchwell;

namespace {

using Paths = std::vector<std::string>;

class ClearSafetyTest : public TempTree {
protected:
    void scan(const Paths& watched)
    {
        watched_ = paths(watched);
        const ExclusionMatcher none({});
        ScanWatchedFolders(watched_, none, folders, files, scanned);
    }

    std::vector<ClearFailure> clear() const { return ClearFoundEntries(scanned, folders, files); }

    static std::vector<int> errors(const std::vector<ClearFailure>& failures)
    {
        std::vector<int> result;
        for (const auto& f : failures) result.push_back(f.error);
        return result;
    }

    // A folder outside every watched folder, holding what a wrong clear would remove.
    void makeCanary(const std::string& folder) const
    {
        makeFolder(folder);
        makeFolder(folder + "/sub");
        makeFile(folder + "/sub/f");
        makeFile(folder + "/top");
    }
    bool canaryAlive(const std::string& folder) const { return exists(folder + "/sub/f") && exists(folder + "/top"); }

    // W with the same names as a canary, scanned.
    void makeWatched(const std::string& folder) const
    {
        makeFolder(folder);
        makeFolder(folder + "/sub");
        makeFile(folder + "/sub/f");
        makeFile(folder + "/top");
    }

    // Runs body as root in a private mount namespace; false when that cannot be had here.
    static int inMountNamespace(const std::function<bool()>& body)
    {
        const pid_t pid = ::fork();
        if (pid == 0) {
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                ::_exit(77);
            ::_exit(body() ? 0 : 1);
        }
        int status = 0;
        if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return 1;
        return WEXITSTATUS(status);
    }

    Paths watched_;
    std::vector<ScannedFolder> scanned;
    scratchwell::FoundPaths folders;
    scratchwell::FoundPaths files;
};

// ---- the watched folder swapped between the scan and the clear ----

TEST_F(ClearSafetyTest, AWatchedFolderSwappedAfterTheScanIsRefusedAndNothingElseIsRemoved)
{
    struct Swap {
        const char* name;
        std::function<void()> apply;
    };
    const std::vector<Swap> swaps = {
        {"renamed away, a link to the canary put in its place",
         [this] {
             ASSERT_EQ(::rename(at("W").c_str(), at("Wold").c_str()), 0);
             makeLink(at("canary"), "W");
         }},
        {"exchanged with the canary in one step",
         [this] {
             ASSERT_EQ(::renameat2(AT_FDCWD, at("W").c_str(), AT_FDCWD, at("canary").c_str(), RENAME_EXCHANGE), 0);
         }},
        {"renamed away, an empty folder put in its place",
         [this] {
             ASSERT_EQ(::rename(at("W").c_str(), at("Wold").c_str()), 0);
             makeFolder("W");
         }},
    };
    for (const Swap& swap : swaps) {
        SCOPED_TRACE(swap.name);
        TearDown();
        SetUp();
        makeWatched("W");
        makeCanary("canary");
        scan({"W"});
        ASSERT_EQ(files.size(), 2u);
        swap.apply();
        const auto failures = clear();
        EXPECT_EQ(errors(failures), (std::vector<int>{RefusedReplaced, RefusedReplaced, RefusedReplaced}));
        EXPECT_TRUE(canaryAlive("canary"));
        EXPECT_TRUE(ClearReportText(failures).contains("The watched folder was replaced since the last scan"));
    }
}

TEST_F(ClearSafetyTest, AWatchedFolderSwappedByAnotherProcessWhileClearingLosesNothingOutside)
{
    // A second process exchanges W and the canary as fast as it can while clears run: whatever
    // it catches, only entries of the folder that was scanned can go.
    for (int round = 0; round < 20; ++round) {
        TearDown();
        SetUp();
        makeWatched("W");
        makeCanary("canary");
        makeFile("canary/marker");
        scan({"W"});
        const std::string w = at("W");
        const std::string c = at("canary");
        int started[2];
        ASSERT_EQ(::pipe(started), 0);
        const pid_t racer = ::fork();
        if (racer == 0) {
            ::renameat2(AT_FDCWD, w.c_str(), AT_FDCWD, c.c_str(), RENAME_EXCHANGE);
            if (::write(started[1], "x", 1) != 1) ::_exit(1);
            for (;;) ::renameat2(AT_FDCWD, w.c_str(), AT_FDCWD, c.c_str(), RENAME_EXCHANGE);
        }
        ASSERT_GT(racer, 0);
        char byte = 0;
        ASSERT_EQ(::read(started[0], &byte, 1), 1);  // the swapping has begun
        ::close(started[0]);
        ::close(started[1]);
        clear();
        ::kill(racer, SIGKILL);
        ::waitpid(racer, nullptr, 0);
        // The two folders may have traded names any number of times; the canary is the one
        // that was not scanned, whichever name it has now.
        EXPECT_TRUE(canaryAlive(exists("W/marker") ? "W" : "canary")) << "round " << round;
    }
}

// ---- links at the top of a watched folder ----

TEST_F(ClearSafetyTest, ALinkOfAnotherUserOnTheWayIsNeverFollowed)
{
    if (!runningAsRoot()) GTEST_SKIP() << "needs a link owned by another user, which only root can make";
    makeCanary("victim");
    makeFolder("shared");
    ASSERT_EQ(::chmod(at("shared").c_str(), 01777), 0);
    makeLink(at("victim"), "shared/cache");
    makeLink(at("."), "shared/up");
    for (const char* link : {"shared/cache", "shared/up"}) ASSERT_EQ(::lchown(at(link).c_str(), 65534, 65534), 0);

    for (const char* watched : {"shared/cache", "shared/cache/", "shared/up/victim"}) {
        SCOPED_TRACE(watched);
        scan({watched});
        ASSERT_EQ(scanned.size(), 1u);
        EXPECT_EQ(scanned[0].refusal, RefusedLinkOwner);
        EXPECT_TRUE(files.empty());
        // The refusal is a failure of the clear, never a silent success.
        const auto failures = clear();
        EXPECT_EQ(errors(failures), (std::vector<int>{RefusedLinkOwner}));
        EXPECT_TRUE(canaryAlive("victim"));
    }
    // The same link owned by this user (or root) is followed.
    ASSERT_EQ(::lchown(at("shared/cache").c_str(), ::geteuid(), ::getegid()), 0);
    scan({"shared/cache"});
    EXPECT_EQ(scanned[0].refusal, 0);
    EXPECT_EQ(files.size(), 2u);
}

// ---- the root, the home folder and system folders ----

TEST_F(ClearSafetyTest, RootHomeAndSystemFoldersAreRefusedHoweverTheyAreSpelled)
{
    makeFolder("home");
    makeFolder("home/me");
    makeFolder("home/me/tmp");
    const char* savedHome = std::getenv("HOME");
    const std::string saved = savedHome != nullptr ? savedHome : "";
    ::setenv("HOME", at("home/me").c_str(), 1);
    makeLink("/", "toRoot");
    makeLink("/usr", "toUsr");

    const std::vector<std::pair<std::string, int>> cases = {
        {"/", RefusedRootFolder},
        {"//", RefusedRootFolder},
        {"/tmp/..", RefusedRootFolder},
        {"/./", RefusedRootFolder},
        {at("toRoot"), RefusedRootFolder},
        {at("toRoot") + "/usr/..", RefusedRootFolder},
        {at("home/me"), RefusedHomeFolder},
        {at("home/me/tmp/.."), RefusedHomeFolder},
        {at("home"), RefusedHomeFolder},
        {base_, RefusedHomeFolder},  // holds the home folder
        {"/usr", RefusedSystemFolder},
        {"/usr/", RefusedSystemFolder},
        {at("toUsr"), RefusedSystemFolder},
        {"/etc", RefusedSystemFolder},
        {"/var", RefusedSystemFolder},
        {"/proc", RefusedSystemFolder},
        {"/lib", RefusedSystemFolder},
        {at("home/me/tmp"), 0},
        {"/var/tmp", 0},
        {"/usr/share/doc", 0},  // only the top-level system folders are refused
    };
    for (const auto& [path, rule] : cases) {
        const OpenedFolder opened = OpenWatchedFolder(path);
        if (opened.fd >= 0) ::close(opened.fd);
        if (opened.refusal == ENOENT) continue;  // not on this machine
        EXPECT_EQ(opened.refusal, rule) << path << " resolved " << opened.resolved;
        EXPECT_EQ(opened.fd >= 0, rule == 0) << path;
    }
    if (savedHome != nullptr) ::setenv("HOME", saved.c_str(), 1);
    else
        ::unsetenv("HOME");
}

// ---- nested watched folders ----

TEST_F(ClearSafetyTest, ANestedWatchedFolderIsScannedOnceAndNeverRemovedHoweverItIsSpelled)
{
    for (const char* f : {"W", "W/sub", "W/sub/deep", "W/other"}) makeFolder(f);
    for (const char* f : {"W/sub/deep/f", "W/sub/g", "W/other/h", "W/i"}) makeFile(f);
    makeLink(at("W"), "linkToW");
    for (const std::string& inner :
         {at("W/sub/"), at("W/./sub/"), at("W//sub/"), at("W/sub/../sub/"), at("linkToW/sub/"), at("W")}) {
        SCOPED_TRACE(inner);
        scan({"W", inner});
        // Only a folder watched twice is listed: a nested one is a watched folder of its own.
        EXPECT_EQ(folders.size(), inner == at("W") ? 3u : 2u);
        EXPECT_EQ(files.size(), 4u);
        std::vector<std::string> sorted(files.begin(), files.end());
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
        // The inner folder listed first gives the same counts.
        scan({inner, "W"});
        EXPECT_EQ(files.size(), 4u);
    }
    for (const std::string& inner : {at("W/./sub/"), at("W//sub/"), at("W/sub/../sub/"), at("linkToW/sub/")}) {
        SCOPED_TRACE(inner);
        for (const char* f : {"W/sub", "W/sub/deep", "W/other"}) ::mkdir(at(f).c_str(), 0755);
        for (const char* f : {"W/sub/deep/f", "W/sub/g", "W/other/h", "W/i"}) makeFile(f);
        scan({"W", inner});
        const auto failures = clear();
        EXPECT_TRUE(failures.empty()) << failures.size() << " failures, first " << failures.front().path;
        EXPECT_TRUE(exists("W/sub"));
        EXPECT_FALSE(exists("W/sub/deep"));
        EXPECT_FALSE(exists("W/other"));
    }
}

// ---- other file systems inside a watched folder ----

TEST_F(ClearSafetyTest, AMountInsideAWatchedFolderIsNeitherListedNorEntered)
{
    if (!runningAsRoot()) GTEST_SKIP() << "mounting needs root";
    makeWatched("W");
    makeFolder("W/tmpfs");
    makeFolder("W/bind");
    makeCanary("elsewhere");
    const int result = inMountNamespace([this] {
        if (::mount("scratch", at("W/tmpfs").c_str(), "tmpfs", 0, "size=1m") != 0 ||
            ::mount(at("elsewhere").c_str(), at("W/bind").c_str(), nullptr, MS_BIND, nullptr) != 0)
            return false;
        const int fd = ::open(at("W/tmpfs/kept").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        ::close(fd);
        scan({"W"});
        // Only W's own sub/ and its two files: the mount points are kept like watched folders.
        if (folders != paths({"W/sub/"}) || files.size() != 2) return false;
        if (!clear().empty()) return false;
        return exists("W/tmpfs/kept") && canaryAlive("W/bind") && !exists("W/sub");
    });
    if (result == 77) GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(canaryAlive("elsewhere"));
}

TEST_F(ClearSafetyTest, AFolderMountedOverAfterTheScanIsNotEntered)
{
    if (!runningAsRoot()) GTEST_SKIP() << "mounting needs root";
    makeWatched("W");
    makeCanary("elsewhere");
    const int result = inMountNamespace([this] {
        scan({"W"});
        if (files.size() != 2) return false;
        // A bind mount with the same names appears at W/sub/ between the scan and the clear.
        makeFolder("elsewhere/sub/sub");
        makeFile("elsewhere/sub/sub/f");
        if (::mount(at("elsewhere/sub").c_str(), at("W/sub").c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
        const auto failures = clear();
        return errors(failures) == std::vector<int>{RefusedOtherMount, EBUSY} && exists("elsewhere/sub/sub/f") &&
               !exists("W/top");
    });
    if (result == 77) GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(canaryAlive("elsewhere"));
}

TEST_F(ClearSafetyTest, AFolderSeenThroughABindMountIsStillThatFolder)
{
    if (!runningAsRoot()) GTEST_SKIP() << "mounting needs root";
    makeWatched("W");
    makeFolder("V");
    makeCanary("home");
    makeFolder("homeView");
    const std::string savedHome = std::getenv("HOME") != nullptr ? std::getenv("HOME") : "";
    const int result = inMountNamespace([this] {
        ::setenv("HOME", at("home").c_str(), 1);
        if (::mount(at("W").c_str(), at("V").c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(at("home").c_str(), at("homeView").c_str(), nullptr, MS_BIND, nullptr) != 0)
            return false;
        // The home folder under another name is still the home folder.
        scan({"homeView"});
        if (scanned.size() != 1 || scanned[0].refusal != RefusedHomeFolder || !files.empty()) return false;
        // W watched twice, once through the bind mount: scanned once.
        scan({"W", "V"});
        return scanned.size() == 2 && scanned[1].repeated && files.size() == 2 && clear().empty() && !exists("W/top");
    });
    if (result == 77) GTEST_SKIP() << "no private mount namespace here";
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(canaryAlive("home"));
}

}  // namespace

// ---- a folder moved out of the watched folder while the clear works in it ----

namespace {

// Counts the entries of a folder, "." and ".." left out.
std::size_t EntriesIn(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return 0;
    std::size_t count = 0;
    while (const dirent* e = ::readdir(dir))
        if (std::string_view(e->d_name) != "." && std::string_view(e->d_name) != "..") ++count;
    ::closedir(dir);
    return count;
}

}  // namespace

namespace {

// Another program: a child that renames from to to as soon as anything in watched is removed.
// It is watching when this returns (-1 when it could not be started).
pid_t MoveOnFirstRemoval(const std::string& watched, const std::string& from, const std::string& to)
{
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return -1;
    const pid_t mover = ::fork();
    if (mover == 0) {
        const int watch = ::inotify_init1(IN_CLOEXEC);
        if (watch < 0 || ::inotify_add_watch(watch, watched.c_str(), IN_DELETE) < 0) ::_exit(1);
        if (::write(ready[1], "r", 1) != 1) ::_exit(1);
        alignas(inotify_event) char event[4096];
        if (::read(watch, event, sizeof event) <= 0) ::_exit(1);
        ::_exit(::rename(from.c_str(), to.c_str()) == 0 ? 0 : 1);
    }
    ::close(ready[1]);
    char c = 0;
    const bool watching = mover > 0 && ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    return watching ? mover : -1;
}

// Whether the child ended, and ended with status 0.
bool EndedWell(pid_t child)
{
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TEST_F(ClearSafetyTest, AFolderMovedOutWhileItIsClearedKeepsWhatItStillHolds)
{
    constexpr std::size_t count = 100'000;
    makeFolder("W");
    makeFolder("W/big");
    makeFolder("projects");
    makeFile("W/loose");
    for (std::size_t i = 0; i < count; ++i) makeFile("W/big/" + std::to_string(i));
    scan({"W"});
    ASSERT_EQ(files.size(), count + 1);

    // Another program moves the folder away as soon as the clear has removed its first file.
    const pid_t mover = MoveOnFirstRemoval(at("W/big"), at("W/big"), at("projects/big"));
    ASSERT_GT(mover, 0);
    const auto failures = clear();
    ASSERT_TRUE(EndedWell(mover));

    // One failure for the folder, none for what it holds; what lies outside is not touched.
    const std::size_t left = EntriesIn(at("projects/big"));
    EXPECT_GE(left, count * 99 / 100) << count - left << " files lost at the new place";
    std::printf("%zu of %zu files lost at the new place\n", count - left, count);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures.front().path, at("W/big/"));
    EXPECT_EQ(failures.front().error, RefusedMovedOut);
    EXPECT_FALSE(exists("W/loose"));
}

TEST_F(ClearSafetyTest, AWatchedFolderMovedAwayWhileItIsClearedKeepsWhatItStillHolds)
{
    constexpr std::size_t count = 50'000;
    makeFolder("W");
    makeFolder("W/sub");
    makeFolder("projects");
    for (std::size_t i = 0; i < count; ++i) makeFile("W/sub/" + std::to_string(i));
    scan({"W"});
    const pid_t mover = MoveOnFirstRemoval(at("W/sub"), at("W"), at("projects/W"));
    ASSERT_GT(mover, 0);
    const auto failures = clear();
    ASSERT_TRUE(EndedWell(mover));
    EXPECT_GE(EntriesIn(at("projects/W/sub")), count * 99 / 100);
    ASSERT_FALSE(failures.empty());
    EXPECT_EQ(failures.front().error, RefusedMovedOut);
    EXPECT_EQ(failures.size(), 1u);
}
