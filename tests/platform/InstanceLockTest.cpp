// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClearLock.h"
#include "InstanceLock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <functional>

#include <memory>

using scratchwell::InstanceLock;

namespace {

// A name of this test run's own, so the tests never meet the lock of a real instance.
QString lockName()
{
    return QStringLiteral("scratchwell-test-%1.lock").arg(QCoreApplication::applicationPid());
}

// Another instance: the helper takes the lock and holds it while its input stays open.
class OtherInstance final {
public:
    OtherInstance()
    {
        process_.start(PLATFORM_TEST_HELPER, {"lock", lockName()});
        process_.waitForStarted(30000);
        while (process_.state() == QProcess::Running && !process_.canReadLine()) process_.waitForReadyRead(30000);
        answer_ = process_.readLine().trimmed();
    }
    ~OtherInstance()
    {
        process_.closeWriteChannel();
        process_.waitForFinished(30000);
    }
    OtherInstance(const OtherInstance&) = delete;
    OtherInstance& operator=(const OtherInstance&) = delete;

    QByteArray answer() const { return answer_; }
    // Ends like a crash: SIGKILL, no clean-up of its own.
    void kill()
    {
        process_.kill();
        process_.waitForFinished(30000);  // reaped, so its process id is gone
    }
    // The exit of a helper that was refused, or that was told to let go.
    int finish()
    {
        process_.closeWriteChannel();
        process_.waitForFinished(30000);
        return process_.exitCode();
    }

private:
    QProcess process_;
    QByteArray answer_;
};

}  // namespace

TEST(InstanceLock, SecondHolderInAnotherProcessIsRefused)
{
    InstanceLock first(lockName());
    ASSERT_EQ(first.tryAcquire(), InstanceLock::Result::Held);
    OtherInstance second;
    EXPECT_EQ(second.answer(), "refused");
    EXPECT_EQ(second.finish(), 1);
}

TEST(InstanceLock, OtherProcessHoldsItUntilItEnds)
{
    auto other = std::make_unique<OtherInstance>();
    ASSERT_EQ(other->answer(), "locked");
    EXPECT_EQ(InstanceLock(lockName()).tryAcquire(), InstanceLock::Result::Taken);
    EXPECT_EQ(other->finish(), 0);
    other.reset();
    InstanceLock mine(lockName());
    EXPECT_EQ(mine.tryAcquire(), InstanceLock::Result::Held) << "a lock released at a clean end is free";
}

TEST(InstanceLock, LockOfAKilledProcessIsTakenOver)
{
    OtherInstance crashed;
    ASSERT_EQ(crashed.answer(), "locked");
    EXPECT_EQ(InstanceLock(lockName()).tryAcquire(), InstanceLock::Result::Taken);
    crashed.kill();

    InstanceLock mine(lockName());
    EXPECT_EQ(mine.tryAcquire(), InstanceLock::Result::Held) << "the stale lock of a killed instance is taken over";
    OtherInstance third;
    EXPECT_EQ(third.answer(), "refused") << "and the new holder is respected";
}

TEST(InstanceLock, ReleasedWhenTheHolderIsDestroyed)
{
    {
        InstanceLock holder(lockName());
        ASSERT_EQ(holder.tryAcquire(), InstanceLock::Result::Held);
    }
    OtherInstance next;
    EXPECT_EQ(next.answer(), "locked");
}

TEST(InstanceLock, DefaultLockLivesInTheRuntimeFolder)
{
    const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    if (!runtime.contains("/test-home/")) GTEST_SKIP() << "only under CTest's own runtime folder";
    InstanceLock lock;
    ASSERT_EQ(lock.tryAcquire(), InstanceLock::Result::Held);
    EXPECT_TRUE(QFile::exists(runtime + "/scratchwell.lock"));
}

TEST(InstanceLock, OnlyALiveHolderBlocks)
{
    // What a crash, a full disk or a careless hand can leave where the lock file belongs.
    const std::vector<std::pair<const char*, std::function<void(const QByteArray&)>>> leftovers = {
        {"empty file", [](const QByteArray& p) { ::close(::open(p.constData(), O_WRONLY | O_CREAT, 0600)); }},
        {"garbage",
         [](const QByteArray& p) {
             QFile f(QFile::decodeName(p));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("not a process id\n\x01\x02");
         }},
        {"pid of a live process that holds nothing",
         [](const QByteArray& p) {
             QFile f(QFile::decodeName(p));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write(QByteArray::number(::getppid()) + "\n");
         }},
        {"unreadable file", [](const QByteArray& p) { ::close(::open(p.constData(), O_WRONLY | O_CREAT, 0)); }},
        {"empty folder", [](const QByteArray& p) { ASSERT_EQ(::mkdir(p.constData(), 0700), 0); }},
        {"dangling link", [](const QByteArray& p) { ASSERT_EQ(::symlink("/nonexistent/x", p.constData()), 0); }},
    };
    for (const auto& [what, make] : leftovers) {
        SCOPED_TRACE(what);
        InstanceLock lock(lockName());
        const QByteArray path = QFile::encodeName(lock.path());
        ::unlink(path.constData());
        ::rmdir(path.constData());
        make(path);
        EXPECT_EQ(lock.tryAcquire(), InstanceLock::Result::Held);
        OtherInstance other;
        EXPECT_EQ(other.answer(), "refused") << "the lock taken over is held";
    }
}

TEST(InstanceLock, WithoutARuntimeFolderTheLockIsTheUsersOwn)
{
    // No XDG_RUNTIME_DIR, and the fallback Qt would use taken by another user: Qt gives no
    // runtime folder at all.
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedTmp = qgetenv("TMPDIR");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    const passwd* me = ::getpwuid(::geteuid());
    ASSERT_NE(me, nullptr);
    const QByteArray taken = QFile::encodeName(tmp.path()) + "/runtime-" + me->pw_name;
    ASSERT_EQ(::mkdir(taken.constData(), 0700), 0);
    const bool canChown = ::geteuid() == 0 && ::chown(taken.constData(), 65534, 65534) == 0;
    const InstanceLock lock;
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    qputenv("TMPDIR", savedTmp);
    if (!canChown) GTEST_SKIP() << "needs a folder of another user, which only root can make";
    EXPECT_EQ(lock.path(), tmp.path() + QStringLiteral("/scratchwell-%1.lock").arg(::geteuid()));
}

namespace {

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// The helper's answer to "lockat path", run as nobody when asNobody (which needs root).
QByteArray LockAtAnswer(const QString& path, bool asNobody)
{
    QProcess helper;
    QStringList arguments{"lockat", path};
    if (asNobody) {
        arguments = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", PLATFORM_TEST_HELPER} + arguments;
        helper.start("setpriv", arguments);
    } else {
        helper.start(PLATFORM_TEST_HELPER, arguments);
    }
    helper.waitForStarted(30000);
    helper.closeWriteChannel();  // a helper that got the lock lets go at once
    helper.waitForFinished(30000);
    return helper.readAllStandardOutput().trimmed();
}

bool RunAsNobody(const QStringList& command)
{
    return QProcess::execute("setpriv", QStringList{"--reuid=65534", "--regid=65534", "--clear-groups"} + command) == 0;
}

}  // namespace

// Whatever was planted in the lock's place, no file but the lock's own is ever written, and
// the lock that is had keeps a second instance out.
TEST(InstanceLock, NothingButItsOwnFileIsWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString victim = dir.path() + "/victim";
    const QString lockPath = dir.path() + "/the.lock";
    const QByteArray lock = QFile::encodeName(lockPath);
    const std::vector<std::pair<const char*, std::function<void()>>> plants = {
        {"hard link to a file of the user", [&] { ASSERT_EQ(::link(QFile::encodeName(victim), lock), 0); }},
        {"link to a file of the user", [&] { ASSERT_EQ(::symlink(QFile::encodeName(victim), lock), 0); }},
        {"link to a missing file", [&] { ASSERT_EQ(::symlink(QFile::encodeName(dir.path() + "/nothing"), lock), 0); }},
    };
    for (const auto& [what, plant] : plants) {
        SCOPED_TRACE(what);
        {
            QFile f(victim);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("precious\n");
        }
        ::unlink(lock.constData());
        plant();
        InstanceLock held = InstanceLock::AtPath(lockPath);
        ASSERT_EQ(held.tryAcquire(), InstanceLock::Result::Held);
        EXPECT_EQ(ReadAll(victim), "precious\n");
        EXPECT_FALSE(QFile::exists(dir.path() + "/nothing")) << "no file made through the link";
        struct stat st {};
        ASSERT_EQ(::lstat(lock.constData(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << "a fresh file in the link's place";
        EXPECT_EQ(st.st_nlink, 1U);
        EXPECT_EQ(LockAtAnswer(lockPath, false), "refused");
        ::unlink(lock.constData());
    }
}

TEST(InstanceLock, HardLinkOfAnotherUserIsReplaced)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    // A shared folder like /tmp, where another user plants a link to the user's file.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path());
    ASSERT_EQ(::chmod(folder.constData(), 01777), 0);
    const QString victim = dir.path() + "/victim";
    const QString lockPath = dir.path() + "/the.lock";
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("precious\n");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(victim).constData(), 0666), 0);  // the kernel lets others link it
    ASSERT_TRUE(RunAsNobody({"ln", victim, lockPath}));
    struct stat planted {};
    ASSERT_EQ(::lstat(QFile::encodeName(lockPath).constData(), &planted), 0);
    ASSERT_EQ(planted.st_nlink, 2U);

    InstanceLock lock = InstanceLock::AtPath(lockPath);
    ASSERT_EQ(lock.tryAcquire(), InstanceLock::Result::Held);
    EXPECT_EQ(ReadAll(victim), "precious\n") << "the pid went into the user's own file";
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(lockPath).constData(), &st), 0);
    EXPECT_NE(st.st_ino, planted.st_ino);
    EXPECT_EQ(st.st_nlink, 1U);
}

TEST(InstanceLock, WhatCannotBeRemovedIsAClearFailure)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    // nobody starts, and root's file sits in the lock's place in a sticky folder: nobody may
    // neither use nor remove it.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 01777), 0);
    const QString lockPath = dir.path() + "/the.lock";
    {
        QFile f(lockPath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("root's\n");
    }
    ASSERT_EQ(::chmod(QFile::encodeName(lockPath).constData(), 0666), 0);
    EXPECT_EQ(LockAtAnswer(lockPath, true), "unavailable");
    EXPECT_EQ(ReadAll(lockPath), "root's\n");
}

TEST(InstanceLock, ReadOnlyRuntimeFolderIsAFailureNotAPass)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path());
    const bool asNobody = ::geteuid() == 0;  // root writes into any folder
    if (asNobody) {
        ASSERT_EQ(::chown(folder.constData(), 65534, 65534), 0);
    }
    ASSERT_EQ(::chmod(folder.constData(), 0500), 0);
    const QString lockPath = dir.path() + "/the.lock";
    if (asNobody) {
        EXPECT_EQ(LockAtAnswer(lockPath, true), "unavailable");
    } else {
        InstanceLock lock = InstanceLock::AtPath(lockPath);
        EXPECT_EQ(lock.tryAcquire(), InstanceLock::Result::Unavailable);
        EXPECT_EQ(lock.error(), EACCES);
    }
    ::chmod(folder.constData(), 0700);
}

// A scheduled job has no XDG_RUNTIME_DIR while the desktop's clear has one: both must meet at
// the one lock in /run/user/UID. Run in a child with a mount namespace of its own, whose
// /run/user is a scratch tmpfs. The child's exit status: 0 when all held, else the check that
// failed.
TEST(ClearLock, WithoutARuntimeFolderTheSessionsFolderIsUsed)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root for a mount namespace of its own";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(90);
        ::mkdir("/run/user", 0755);
        if (::mount("tmpfs", "/run/user", "tmpfs", 0, "mode=0755") != 0) _exit(91);
        const QByteArray session = "/run/user/" + QByteArray::number(::geteuid());
        if (::mkdir(session.constData(), 0700) != 0) _exit(92);
        const QByteArray expected = session + "/scratchwell-clear.lock";

        qputenv("XDG_RUNTIME_DIR", session);
        scratchwell::ClearLock desktop;
        if (desktop.path() != QFile::decodeName(expected)) _exit(1);
        if (desktop.tryAcquire() != scratchwell::ClearLock::Result::Held) _exit(2);
        qunsetenv("XDG_RUNTIME_DIR");
        scratchwell::ClearLock job;
        if (job.path() != QFile::decodeName(expected)) _exit(3);
        if (job.tryAcquire() != scratchwell::ClearLock::Result::Taken) _exit(4);

        // A session folder others may enter is nobody's private place: not used.
        if (::chmod(session.constData(), 0755) != 0) _exit(93);
        if (scratchwell::ClearLock().path() == QFile::decodeName(expected)) _exit(5);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1-5: the check that failed; 90 and above: the set-up";
}
