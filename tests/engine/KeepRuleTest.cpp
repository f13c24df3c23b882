// SPDX-License-Identifier: GPL-3.0-or-later
// What stays because it is in use: open files and locks as other processes hold them, and the
// age rule on real file times.
#include "HoldingChild.h"
#include "KeepRule.h"
#include "TempTree.h"

#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <cstring>
#include <ctime>
#include <functional>

using scratchwell::EntryId;
using scratchwell::EntryIdSet;
using scratchwell::InUseSet;
using scratchwell::KeepOptions;
using scratchwell::KeepReason;
using scratchwell::KeepRule;
using scratchwell::ParseBoundSocketPaths;
using scratchwell::ParseFlockTable;
using scratchwell::ProcessMemo;
using scratchwell::ProcessSight;
using scratchwell::ReadProcessSight;
using Hold = HoldingChild::Hold;
using Start = HoldingChild::Start;

namespace {

constexpr std::int64_t Second = 1'000'000'000;
constexpr std::int64_t Minute = 60 * Second;

class KeepRuleTest : public TempTree {
protected:
    EntryId id(const std::string& path) const
    {
        struct stat st {};
        EXPECT_EQ(::lstat(at(path).c_str(), &st), 0) << at(path);
        return {st.st_dev, st.st_ino};
    }

    // The rule's answer for an entry of folder, looked up the way the scan does.
    KeepReason check(const KeepRule& rule, const std::string& folder, const char* name, bool listed = true) const
    {
        const int fd = ::open(at(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        const EntryId entry = id(folder + "/" + name);
        const KeepReason reason = rule.check(fd, name, listed ? &entry : nullptr);
        ::close(fd);
        return reason;
    }

    static std::int64_t realNow()
    {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        return now.tv_sec * Second + now.tv_nsec;
    }

    // Sets modification and access times (the status-change time becomes now, as always).
    void setTimes(const std::string& path, std::int64_t modifiedNs, std::int64_t accessedNs) const
    {
        const timespec times[2] = {{static_cast<time_t>(accessedNs / Second), static_cast<long>(accessedNs % Second)},
                                   {static_cast<time_t>(modifiedNs / Second), static_cast<long>(modifiedNs % Second)}};
        ASSERT_EQ(::utimensat(AT_FDCWD, at(path).c_str(), times, AT_SYMLINK_NOFOLLOW), 0);
    }

    std::int64_t changedNs(const std::string& path) const
    {
        struct stat st {};
        EXPECT_EQ(::lstat(at(path).c_str(), &st), 0);
        return st.st_ctim.tv_sec * Second + st.st_ctim.tv_nsec;
    }
};

// Who holds an entry, and how: whether that is a use of it. A thread may have a descriptor
// table or a working folder of its own, and a process may live on after its main thread; a
// folder open as a descriptor (an indexer crawling the tree) is no use, a working folder is.
struct HoldCase {
    const char* what;
    Hold hold;
    const char* entry;  // below w/: "d" a folder, "f" a file, "s" made by the holder
    bool inUse;
};

void PrintTo(const HoldCase& c, std::ostream* os)
{
    *os << c.what;
}

class KeepRuleHoldTest : public KeepRuleTest, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(KeepRuleHoldTest, IsInUseWhileHeld)
{
    const HoldCase& c = GetParam();
    makeFolder("w");
    makeFolder("w/d");
    makeFile("w/f");
    HoldingChild child(at(std::string("w/") + c.entry), c.hold);
    ASSERT_TRUE(child.ready()) << c.what;
    ProcessMemo refreshes;  // as a running program's refreshes read
    for (ProcessMemo* memo : {static_cast<ProcessMemo*>(nullptr), &refreshes}) {
        const KeepRule rule({}, memo);
        EXPECT_EQ(check(rule, "w", c.entry), c.inUse ? KeepReason::Open : KeepReason::None) << c.what;
    }
    EXPECT_EQ(check(KeepRule({}), "w",
                    c.hold == Hold::Listen        ? "f"
                    : c.entry == std::string("d") ? "f"
                                                  : "d"),
              KeepReason::None)
        << c.what << ": only what is held";
    child.release();
    EXPECT_EQ(check(KeepRule({}), "w", c.entry), KeepReason::None) << c.what << ", released";
}

INSTANTIATE_TEST_SUITE_P(
    Holders, KeepRuleHoldTest,
    ::testing::Values(
        HoldCase{"a file open in the main thread", Hold::Open, "f", true},
        HoldCase{"a folder open as a descriptor", Hold::Open, "d", false},
        HoldCase{"the working folder", Hold::WorkIn, "d", true},
        HoldCase{"a file open in a thread with a descriptor table of its own", Hold::OpenInThread, "f", true},
        HoldCase{"a folder open in such a thread", Hold::OpenInThread, "d", false},
        HoldCase{"the working folder of a thread with one of its own", Hold::WorkInThread, "d", true},
        HoldCase{"a file open in a thread that outlives the main thread", Hold::OpenAfterMainThread, "f", true},
        HoldCase{"a socket file a listening socket is bound to", Hold::Listen, "s", true}));

TEST_F(KeepRuleTest, AStaleSocketFileIsNotInUse)
{
    // Bound here and closed: the file stays behind with nothing bound to it. A socket bound to
    // a file of the same name in another folder keeps only its own.
    makeFolder("w");
    makeFolder("v");
    const std::string stale = at("w/s");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(stale.size(), sizeof address.sun_path);
    std::memcpy(address.sun_path, stale.c_str(), stale.size() + 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    HoldingChild live(at("v/s"), Hold::Listen);
    ASSERT_TRUE(live.ready());
    const KeepRule rule({});
    EXPECT_EQ(check(rule, "w", "s"), KeepReason::None);
    EXPECT_EQ(check(rule, "v", "s"), KeepReason::Open);
    EXPECT_EQ(check(KeepRule({.keepOpen = false}), "v", "s"), KeepReason::None);
    live.release();
    EXPECT_EQ(check(KeepRule({}), "v", "s"), KeepReason::None);
}

TEST_F(KeepRuleTest, ParsesTheBoundPathsFromTheSocketTable)
{
    const std::vector<std::string> paths = ParseBoundSocketPaths(
        "Num       RefCount Protocol Flags    Type St Inode Path\n"
        "00000000a3e956bf: 00000003 00000000 00000000 0001 03  1089\n"                     // unnamed
        "0000000012345678: 00000002 00000000 00010000 0001 01 23456 /run/user/1000/bus\n"  // listening
        "0000000012345679: 00000002 00000000 00000000 0002 01 23457 @/tmp/.X11-unix/X0\n"  // abstract
        "000000001234567a: 00000003 00000000 00000000 0001 03 23458 /tmp/with space/s\n"
        "000000001234567b: 00000002 00000000 00010000 0001 01 23459 /tmp/new\n"
        "line/s\n"  // one name
        "000000001234567c: 00000002 00000000 00010000 0001 01 23460 relative.sock\n"
        "000000001234567d: 00000002 00000000 00010000 0001 01 23461 /run/last");
    EXPECT_EQ(paths, (std::vector<std::string>{"/run/user/1000/bus", "/tmp/with space/s", "/tmp/new\nline/s",
                                               "relative.sock", "/run/last"}));
    EXPECT_TRUE(ParseBoundSocketPaths("").empty());
    EXPECT_TRUE(ParseBoundSocketPaths("Num       RefCount Protocol Flags    Type St Inode Path\n").empty());
}

// Runs body in a child process with a mount namespace of its own (and, with newPids, a pid
// namespace whose first process it is), where proc is mounted afresh on /proc with options;
// true when body returned true. Needs root.
bool InFreshProc(bool newPids, const char* options, const std::function<bool()>& body)
{
    const pid_t outer = ::fork();
    if (outer == 0) {
        if (::unshare(CLONE_NEWNS | (newPids ? CLONE_NEWPID : 0)) != 0) ::_exit(2);
        const pid_t inner = ::fork();  // the first process of the new pid namespace
        if (inner == 0) {
            if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, options) != 0)
                ::_exit(2);
            ::_exit(body() ? 0 : 1);
        }
        int status = 0;
        ::_exit(inner > 0 && ::waitpid(inner, &status, 0) == inner && WIFEXITED(status) ? WEXITSTATUS(status) : 3);
    }
    int status = 0;
    return outer > 0 && ::waitpid(outer, &status, 0) == outer && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(KeepRuleTest, TellsWhenOtherProcessesCannotBeSeen)
{
    // Where the kernel's first thread maker shows, this program sees every process.
    char name[32] = {};
    const int comm = ::open("/proc/2/comm", O_RDONLY | O_CLOEXEC);
    if (comm >= 0 && ::read(comm, name, sizeof name - 1) > 0 && std::string(name) == "kthreadd\n") {
        EXPECT_EQ(ReadProcessSight(), ProcessSight::All);
    }
    if (comm >= 0) ::close(comm);

    if (!runningAsRoot()) GTEST_SKIP() << "needs root for namespaces of its own and a mount of /proc";
    makeFolder("w");
    makeFile("w/held");
    HoldingChild outside(at("w/held"), Hold::Open);
    ASSERT_TRUE(outside.ready());
    const EntryId held = id("w/held");
    // In a pid namespace of its own (a sandbox) the holder outside is out of sight.
    EXPECT_TRUE(InFreshProc(true, nullptr, [&] {
        return ReadProcessSight() == ProcessSight::OwnNamespace && !InUseSet::Read(true, false).isOpen(held);
    }));
    // With hidepid, root still sees everything, another user only their own processes.
    EXPECT_TRUE(InFreshProc(false, "hidepid=invisible", [&] {
        if (ReadProcessSight() != ProcessSight::All) return false;
        return asUnprivilegedUser([] { return ReadProcessSight() == ProcessSight::OtherUsersHidden; });
    }));
    EXPECT_TRUE(InFreshProc(false, "hidepid=0", [&] {
        return asUnprivilegedUser([] { return ReadProcessSight() == ProcessSight::All; });
    }));
}

TEST_F(KeepRuleTest, AFileAnotherProcessHoldsOpenIsKeptUntilItEnds)
{
    makeFolder("w");
    makeFile("w/download.part");
    makeFile("w/idle");
    HoldingChild child(at("w/download.part"), Hold::Open);
    ASSERT_TRUE(child.ready());

    const KeepRule rule({});
    EXPECT_TRUE(rule.openFiles().isOpen(id("w/download.part")));
    EXPECT_EQ(check(rule, "w", "download.part"), KeepReason::Open);
    EXPECT_EQ(check(rule, "w", "download.part", false), KeepReason::Open);  // identity read afresh
    EXPECT_EQ(check(rule, "w", "idle"), KeepReason::None);
    EXPECT_EQ(check(KeepRule({.keepOpen = false}), "w", "download.part"), KeepReason::None);

    child.release();
    EXPECT_EQ(check(KeepRule({}), "w", "download.part"), KeepReason::None);
}

TEST_F(KeepRuleTest, AFileStaysOpenUnderAnyNameAndOnlyThatFileIsKept)
{
    // The open object is found by identity: renamed after opening, and beside a new file that
    // took its old name, it is still the one kept.
    makeFolder("w");
    makeFile("w/a");
    HoldingChild child(at("w/a"), Hold::Open);
    ASSERT_TRUE(child.ready());
    ASSERT_EQ(::rename(at("w/a").c_str(), at("w/b").c_str()), 0);
    makeFile("w/a");
    const KeepRule rule({});
    EXPECT_EQ(check(rule, "w", "b"), KeepReason::Open);
    EXPECT_EQ(check(rule, "w", "a"), KeepReason::None);
}

TEST_F(KeepRuleTest, ThisProcessesOwnDescriptorsDoNotCount)
{
    makeFolder("w");
    makeFile("w/mine");
    const int fd = ::open(at("w/mine").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(check(KeepRule({}), "w", "mine"), KeepReason::None);
    ::close(fd);
}

TEST_F(KeepRuleTest, AFolderAnotherProcessFlocksIsLocked)
{
    makeFolder("w");
    makeFolder("w/build");
    makeFolder("w/other");
    HoldingChild child(at("w/build"), Hold::Flock);
    ASSERT_TRUE(child.ready());
    const KeepRule rule({});
    EXPECT_TRUE(rule.anyLocked());
    EXPECT_EQ(check(rule, "w", "build"), KeepReason::Locked);
    EXPECT_EQ(check(rule, "w", "other"), KeepReason::None);
    const int fd = ::open(at("w/build").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    EXPECT_TRUE(rule.isLockedFolder(fd));
    ::close(fd);
    child.release();
    EXPECT_EQ(check(KeepRule({}), "w", "build"), KeepReason::None);
}

TEST_F(KeepRuleTest, AnotherUsersProcessesAreSkippedButTheirLocksSeen)
{
    // As "nobody", root's descriptors cannot be read (skipped without a fault); the lock table
    // is the system's and shows root's lock all the same.
    if (!runningAsRoot()) GTEST_SKIP() << "needs root to hold files another user cannot inspect";
    makeFolder("w");
    makeFile("w/open");
    makeFolder("w/locked");
    HoldingChild open(at("w/open"), Hold::Open);
    HoldingChild lock(at("w/locked"), Hold::Flock);
    ASSERT_TRUE(open.ready() && lock.ready());
    const EntryId openId = id("w/open"), lockedId = id("w/locked");
    EXPECT_TRUE(asUnprivilegedUser([&] {
        const InUseSet set = InUseSet::Read(true, true);
        return !set.isOpen(openId) && set.isLocked(lockedId);
    }));
}

TEST_F(KeepRuleTest, TheProcessMemoSparesOnlyKernelThreads)
{
    // A process met by the first read opens its file afterwards, another is started after it:
    // both are read again by the next read through the same memo.
    makeFolder("w");
    makeFile("w/early");
    makeFile("w/late");
    HoldingChild running(at("w/early"), Hold::Open, Start::Later);
    ProcessMemo memo;
    EXPECT_FALSE(InUseSet::Read(true, false, &memo).isOpen(id("w/early")));
    running.hold();
    HoldingChild started(at("w/late"), Hold::Open);
    ASSERT_TRUE(running.ready() && started.ready());
    const InUseSet later = InUseSet::Read(true, false, &memo);
    EXPECT_TRUE(later.isOpen(id("w/early")));
    EXPECT_TRUE(later.isOpen(id("w/late")));

    const int proc = ::open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(proc, 0);
    struct stat self {};
    ASSERT_EQ(::stat("/proc/self/", &self), 0);
    EXPECT_FALSE(memo.isKernelThread(proc, std::to_string(::getpid()).c_str(), self.st_ino));
    // The kernel's thread maker, where this pid namespace shows it.
    char name[32] = {};
    const int comm = ::open("/proc/2/comm", O_RDONLY | O_CLOEXEC);
    if (comm >= 0 && ::read(comm, name, sizeof name - 1) > 0 && std::string(name) == "kthreadd\n") {
        struct stat kthreadd {};
        ASSERT_EQ(::stat("/proc/2", &kthreadd), 0);
        EXPECT_TRUE(memo.isKernelThread(proc, "2", kthreadd.st_ino));
    }
    if (comm >= 0) ::close(comm);
    ::close(proc);
}

TEST_F(KeepRuleTest, ParsesOnlyGrantedFlocksFromTheLockTable)
{
    const EntryIdSet locked = ParseFlockTable(
        "1: FLOCK  ADVISORY  WRITE 4242 fd:01:1234 0 EOF\n"
        "1: -> FLOCK  ADVISORY  WRITE 4243 fd:01:9999 0 EOF\n"
        "2: POSIX  ADVISORY  WRITE 17 08:02:555 0 EOF\n"
        "3: OFDLCK ADVISORY  READ  -1 08:02:556 0 EOF\n"
        "4: FLOCK  ADVISORY  READ  99 00:2a:18446744073709551615 0 EOF\n"
        "5: LEASE  ACTIVE    READ  12 08:02:557 0 EOF\n"
        "6: FLOCK  ADVISORY  WRITE 1 zz:01:1 0 EOF\n"
        "7: FLOCK\n");
    const EntryIdSet expected{EntryId{makedev(0xfd, 0x01), 1234}, EntryId{makedev(0x00, 0x2a), ~ino_t{0}}};
    EXPECT_EQ(locked, expected);
    EXPECT_TRUE(ParseFlockTable("").empty());
}

TEST_F(KeepRuleTest, AgeIsTheLaterOfModificationAndStatusChange)
{
    // The rule's clock runs an hour ahead of the real one, so that every status-change time
    // (which the system sets to the real now) lies before its 30-minute threshold.
    makeFolder("w");
    for (const char* name : {"recent", "old", "read-lately", "on-the-edge"}) makeFile(std::string("w/") + name);
    const std::int64_t now = realNow() + 60 * Minute;
    setTimes("w/recent", now - 29 * Minute, now - 24 * 60 * Minute);
    setTimes("w/old", now - 31 * Minute, now - 24 * 60 * Minute);
    setTimes("w/read-lately", now - 24 * 60 * Minute, now - Minute);  // access time is not a change
    setTimes("w/on-the-edge", now - 30 * Minute, now - 30 * Minute);
    const KeepRule rule({.keepOpen = false, .newerThanMinutes = 30, .nowNs = now});
    EXPECT_TRUE(rule.needsTimes());
    EXPECT_EQ(check(rule, "w", "recent"), KeepReason::Newer);
    EXPECT_EQ(check(rule, "w", "old"), KeepReason::None);
    EXPECT_EQ(check(rule, "w", "read-lately"), KeepReason::None);
    EXPECT_EQ(check(rule, "w", "on-the-edge"), KeepReason::None);  // exactly 30 minutes old
    EXPECT_EQ(check(KeepRule({.keepOpen = false, .newerThanMinutes = 0, .nowNs = now}), "w", "recent"),
              KeepReason::None);
}

TEST_F(KeepRuleTest, AStatusChangeRefreshesAnOldFile)
{
    makeFolder("w");
    makeFile("w/f");
    setTimes("w/f", realNow() - 24 * 60 * Minute, realNow() - 24 * 60 * Minute);
    const std::int64_t before = changedNs("w/f");
    // Judged with the threshold just after the file's last status change: old, until the next.
    const KeepRule rule({.keepOpen = false, .newerThanMinutes = 10, .nowNs = before + 1 + 10 * Minute});
    EXPECT_EQ(check(rule, "w", "f"), KeepReason::None);
    // Change the mode until the file system's clock has moved on (its resolution is coarse).
    for (int tries = 0; tries < 1000 && changedNs("w/f") <= before + 1; ++tries) {
        ::usleep(1000);
        ASSERT_EQ(::chmod(at("w/f").c_str(), tries % 2 == 0 ? 0600 : 0644), 0);
    }
    ASSERT_GT(changedNs("w/f"), before + 1);
    EXPECT_EQ(check(rule, "w", "f"), KeepReason::Newer);
}

TEST_F(KeepRuleTest, AnEntryWhoseTimesCannotBeReadStaysUnlessItIsGone)
{
    makeFolder("w");
    makeFile("w/f");
    const KeepRule rule({.keepOpen = false, .newerThanMinutes = 5});
    const int fd = ::open(at("w").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(rule.check(fd, "gone", nullptr), KeepReason::None);
    ::close(fd);
    // A folder that may be read but not searched: its entries' times are out of reach.
    ASSERT_EQ(::chmod(at("w").c_str(), 0444), 0);
    const std::string folder = at("w");
    EXPECT_TRUE(asUnprivilegedUser([&] {
        const KeepRule asUser({.keepOpen = false, .newerThanMinutes = 5});
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        const bool kept = dir >= 0 && asUser.check(dir, "f", nullptr) == KeepReason::Newer;
        if (dir >= 0) ::close(dir);
        return kept;
    }));
}

}  // namespace
