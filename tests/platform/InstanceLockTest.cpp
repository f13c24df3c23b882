// SPDX-License-Identifier: GPL-3.0-or-later
#include "InstanceLock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <fcntl.h>
#include <pwd.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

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
        while (process_.state() == QProcess::Running && !process_.canReadLine())
            process_.waitForReadyRead(30000);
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
    ASSERT_TRUE(first.tryAcquire());
    OtherInstance second;
    EXPECT_EQ(second.answer(), "refused");
    EXPECT_EQ(second.finish(), 1);
}

TEST(InstanceLock, OtherProcessHoldsItUntilItEnds)
{
    auto other = std::make_unique<OtherInstance>();
    ASSERT_EQ(other->answer(), "locked");
    EXPECT_FALSE(InstanceLock(lockName()).tryAcquire());
    EXPECT_EQ(other->finish(), 0);
    other.reset();
    InstanceLock mine(lockName());
    EXPECT_TRUE(mine.tryAcquire()) << "a lock released at a clean end is free";
}

TEST(InstanceLock, LockOfAKilledProcessIsTakenOver)
{
    OtherInstance crashed;
    ASSERT_EQ(crashed.answer(), "locked");
    EXPECT_FALSE(InstanceLock(lockName()).tryAcquire());
    crashed.kill();

    InstanceLock mine(lockName());
    EXPECT_TRUE(mine.tryAcquire()) << "the stale lock of a killed instance is taken over";
    OtherInstance third;
    EXPECT_EQ(third.answer(), "refused") << "and the new holder is respected";
}

TEST(InstanceLock, ReleasedWhenTheHolderIsDestroyed)
{
    {
        InstanceLock holder(lockName());
        ASSERT_TRUE(holder.tryAcquire());
    }
    OtherInstance next;
    EXPECT_EQ(next.answer(), "locked");
}

TEST(InstanceLock, DefaultLockLivesInTheRuntimeFolder)
{
    const QString runtime = QFile::decodeName(qgetenv("XDG_RUNTIME_DIR"));
    if (!runtime.contains("/test-home/")) GTEST_SKIP() << "only under CTest's own runtime folder";
    InstanceLock lock;
    ASSERT_TRUE(lock.tryAcquire());
    EXPECT_TRUE(QFile::exists(runtime + "/scratchwell.lock"));
}

TEST(InstanceLock, OnlyALiveHolderBlocks)
{
    // What a crash, a full disk or a careless hand can leave where the lock file belongs.
    const std::vector<std::pair<const char*, std::function<void(const QByteArray&)>>> leftovers = {
        {"empty file", [](const QByteArray& p) { ::close(::open(p.constData(), O_WRONLY | O_CREAT, 0600)); }},
        {"garbage", [](const QByteArray& p) {
             QFile f(QFile::decodeName(p));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
             f.write("not a process id\n\x01\x02");
         }},
        {"pid of a live process that holds nothing", [](const QByteArray& p) {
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
        EXPECT_TRUE(lock.tryAcquire());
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
