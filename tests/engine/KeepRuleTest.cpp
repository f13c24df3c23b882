// SPDX-License-Identifier: GPL-3.0-or-later
// What stays because it is in use: open files and locks as other processes hold them, and the
// age rule on real file times.
#include "HoldingChild.h"
#include "KeepRule.h"
#include "TempTree.h"

#include <ctime>
#include <sys/sysmacros.h>
#include <sys/stat.h>

using scratchwell::EntryId;
using scratchwell::EntryIdSet;
using scratchwell::InUseSet;
using scratchwell::KeepOptions;
using scratchwell::KeepReason;
using scratchwell::KeepRule;
using scratchwell::ParseFlockTable;
using scratchwell::ProcessMemo;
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
        timespec now {};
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
