// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtSettingsStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <memory>
#include <vector>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <ctime>

using scratchwell::QtSettingsStore;

namespace {

// Checks QtSettingsStore on real ini files in a scratch config home, from several sides: the
// store's own answers, the raw file, and a helper process that reads or writes the same file. The
// suite's set-up must point XDG_CONFIG_HOME at the scratch folder before a store is built. Most
// tests share one application's file, so they keep apart by using different keys or sections. The
// later tests cover saving by rename, killed writers, an abandoned lock and writes that fail, the
// last in forked children with mounts of their own.
const QString App = QStringLiteral("Scratchwell");

// Every test of this file shares one real XDG_CONFIG_HOME, made before the first QSettings
// (which remembers the folder for the life of the process).
class QtSettingsStoreTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        configHome = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(configHome->isValid());
        // Helper processes and forked children inherit this variable, so they work on the same
        // files as the tests.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome->path()));
    }
    // Deletes the folder with the ini files in it; the variable then names a folder that is gone,
    // so no store may be used after this.
    static void TearDownTestSuite() { configHome.reset(); }

    // The application name serves as folder and as file name: "Broken" gives <config
    // home>/Broken/Broken.ini.
    static QString iniPath(const QString& application = App)
    {
        return configHome->path() + "/" + application + "/" + application + ".ini";
    }

    // Runs the helper executable and returns its standard output, trimmed.
    static QByteArray helper(const QStringList& arguments)
    {
        QProcess process;
        process.start(PLATFORM_TEST_HELPER, arguments);
        // EXPECT and not ASSERT, because ASSERT needs a function returning void. After a failure
        // the caller still gets whatever output there was.
        EXPECT_TRUE(process.waitForFinished(30000)) << arguments.join(' ').toStdString();
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput().trimmed();
    }

    // What another process reads from the file for section/key (the text, or "missing").
    static QString readElsewhere(const QString& section, const QString& key)
    {
        const QByteArray out = helper({"read", section, key});
        // Values come back as the hex of their UTF-8 bytes, so trimming the output cannot take
        // spaces or line feeds from a value. "missing" is not hex text, so it cannot be mistaken
        // for one; an empty output decodes to an empty value.
        return out == "missing" ? QStringLiteral("missing") : QString::fromUtf8(QByteArray::fromHex(out));
    }

    // 0 stands for a file that cannot be examined, so a caller rules it out before using the
    // number as a base for comparison.
    static ino_t inode(const QString& path)
    {
        struct stat info {};
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
    }

    static inline std::unique_ptr<QTemporaryDir> configHome;
};

}  // namespace

TEST_F(QtSettingsStoreTest, FileLivesInTheConfigHomeWithOneGroupPerSection)
{
    QtSettingsStore store;
    store.write(App, "Options", "FolderCount", "1");
    store.write(App, "Options", "TempFolder1", "/tmp/watched/");
    store.write(App, "StatusWindow", "StayOnTop", "1");

    EXPECT_EQ(store.fileName(App), iniPath());
    QFile file(iniPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    // indexOf gives -1 for an absent line, so both headers are shown to exist before their
    // positions are used.
    const auto options = lines.indexOf("[Options]");
    const auto status = lines.indexOf("[StatusWindow]");
    ASSERT_GE(options, 0);
    ASSERT_GE(status, 0);
    // contains compares whole lines: quotes around the value or blanks around the equals sign
    // would fail here.
    EXPECT_TRUE(lines.contains("FolderCount=1"));
    EXPECT_TRUE(lines.contains("TempFolder1=/tmp/watched/"));
    EXPECT_GT(lines.indexOf("StayOnTop=1"), status);
    EXPECT_GT(lines.indexOf("FolderCount=1"), options);

    EXPECT_EQ(store.read(App, "Options", "FolderCount", "0"), "1");
    EXPECT_EQ(store.read(App, "Options", "NoSuchKey", "fallback"), "fallback");
    EXPECT_EQ(store.read(App, "NoSuchSection", "FolderCount", "0"), "0");
    EXPECT_EQ(readElsewhere("StatusWindow", "StayOnTop"), "1");
}

TEST_F(QtSettingsStoreTest, ValuesRoundTripAsTextExactly)
{
    // Texts that the ini format could take for something else: commas separate list items, a
    // leading @ marks typed values, semicolons begin comments, and quotes, backslashes and outer
    // spaces need escaping to survive.
    const std::vector<QString> values = {
        "",
        "plain",
        "/tmp/with space/",
        "/tmp/ünïcødé/日本語/",
        "a,b,c",
        "a, b",
        ",",
        "key=value",
        "semi;colon",
        "#hash",
        "; comment-like",
        "[Section]",
        "@Variant(AAAAAA==)",
        "@String(x)",
        "@@",
        " leading space",
        "trailing space ",
        "   ",
        "tab\there",
        "line\nfeed\r\n",
        "back\\slash\\",
        "\"double\" 'single'",
        "%percent% $dollar `tick`",
        "<None>",
        "true",
        "1.5e3",
        "0x10",
        QString(5000, u'x') + ",end",
    };
    QtSettingsStore store;
    for (std::size_t n = 0; n < values.size(); ++n)
        store.write(App, "Options", QString("Value%1").arg(n + 1), values[n]);

    // A store that wrote none of the values. The helper process below is a third reader, which
    // shares no memory with this one.
    QtSettingsStore fresh;
    for (std::size_t n = 0; n < values.size(); ++n) {
        // Keys count from 1, so Value1 holds the empty text; the fallback "missing" tells a stored
        // empty text from an absent key.
        const QString key = QString("Value%1").arg(n + 1);
        // Cut to 40 characters, so a failure on the value of over 5000 characters stays readable.
        const std::string label = values[n].left(40).toStdString();
        EXPECT_EQ(store.read(App, "Options", key, "missing"), values[n]) << label;
        EXPECT_EQ(fresh.read(App, "Options", key, "missing"), values[n]) << label;
        EXPECT_EQ(readElsewhere("Options", key), values[n]) << "read by another process: " << label;
    }
}

TEST_F(QtSettingsStoreTest, ReadsWhatAnotherProcessWroteAndCountsKeys)
{
    QtSettingsStore store;
    store.write(App, "Counted", "One", "1");
    EXPECT_EQ(store.keyCount(App, "Counted"), 1);
    // The helper takes the value as hex, just as it prints one. The comma makes it a text that
    // could be read back as a list of two.
    helper({"write", "Counted", "Two", QString::fromLatin1(QString("zwei, drei").toUtf8().toHex())});
    // The store was in use before the other process wrote, so it has to notice the change in the
    // file.
    EXPECT_EQ(store.read(App, "Counted", "Two", "missing"), "zwei, drei");
    EXPECT_EQ(store.keyCount(App, "Counted"), 2);
    EXPECT_EQ(store.keyCount(App, "Empty"), 0);
}

TEST_F(QtSettingsStoreTest, HandEditedListTextReadsAsTheTextItWas)
{
    const QString app = "HandEdited";
    // QFile creates a file but not the folders above it.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(iniPath(app)).path()));
    QFile file(iniPath(app));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Three ways to write a value by hand: a bare comma, which QSettings by itself splits into
    // "/tmp/a" and "b/", a quoted comma, and blanks around both the equals sign and the value.
    file.write("[Options]\nTempFolder1=/tmp/a,b/\nTempFolder2=\"/tmp/c,d/\"\nFolderCount = 2 \n");
    file.close();

    QtSettingsStore store;
    EXPECT_EQ(store.read(app, "Options", "TempFolder1", {}), "/tmp/a,b/");
    EXPECT_EQ(store.read(app, "Options", "TempFolder2", {}), "/tmp/c,d/");
    EXPECT_EQ(store.read(app, "Options", "FolderCount", {}), "2");
}

// QSettings saves to a new file and renames it over the old one: the ini is a new inode after
// every write and nothing is left beside it.
TEST_F(QtSettingsStoreTest, EveryWriteReplacesTheFileByRename)
{
    QtSettingsStore store;
    store.write(App, "Options", "Renamed", "0");
    const ino_t first = inode(iniPath());
    ASSERT_NE(first, 0u);
    store.write(App, "Options", "Renamed", "1");
    const ino_t second = inode(iniPath());
    EXPECT_NE(second, first);
    store.write(App, "Options", "Renamed", "2");
    // Compared with the second number and not the first: once a replaced file is gone, the file
    // system may give its inode number out again.
    EXPECT_NE(inode(iniPath()), second);
    // Hidden names are listed too, so a leftover temporary file with a leading dot would show.
    EXPECT_EQ(QDir(QFileInfo(iniPath()).path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Scratchwell.ini"});
}

// A process killed while it saves, again and again, never leaves a file that lost or mixed
// values: each read finds one whole value, the old or the new one.
TEST_F(QtSettingsStoreTest, KilledWhileWritingLeavesAWholeFile)
{
    const qsizetype size = 256 * 1024;
    QtSettingsStore store;
    store.write(App, "Crash", "Big", QString(size, u'A'));
    // The writer is told to change "Big" alone, so this value shows whether the rest of the file
    // survives a broken save.
    store.write(App, "Crash", "Other", "kept");

    for (int round = 0; round < 6; ++round) {
        QProcess writer;
        writer.start(PLATFORM_TEST_HELPER, {"hammer", "Crash", "Big", QString::number(size)});
        // The first output shows that the writer is running; the delay below counts from there and
        // not from the start of the process.
        ASSERT_TRUE(writer.waitForReadyRead(30000)) << writer.readAllStandardError().toStdString();
        // Waits 5, 18, 31, 44, 57 and 70 ms in turn, so the kill falls at different points of a
        // save.
        QThread::msleep(static_cast<unsigned long>(5 + 13 * round));
        writer.kill();  // SIGKILL
        ASSERT_TRUE(writer.waitForFinished(30000));

        const QString value = readElsewhere("Crash", "Big");
        // A lost value reads as "missing", 7 characters long, and a cut one is short as well, so
        // both stop the test here.
        ASSERT_EQ(value.size(), size) << "round " << round;
        EXPECT_TRUE(value == QString(size, u'A') || value == QString(size, u'B')) << "round " << round;
        EXPECT_EQ(readElsewhere("Crash", "Other"), "kept") << "round " << round;
    }
}

// A writer killed between making the lock file and writing itself into it leaves it empty;
// the next save must not wait until the lock is old enough for QSettings to give it up (30 s).
TEST_F(QtSettingsStoreTest, AnEmptyLockLeftByAKilledWriterHoldsNoSaveBack)
{
    QtSettingsStore store;
    store.write(App, "Lock", "Value", "before");
    const QByteArray lock = QFile::encodeName(iniPath() + ".lock");
    // O_EXCL fails if the file is there already, so this also shows that the write above left no
    // lock behind.
    const int fd = ::open(lock.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ::close(fd);
    timespec then[2]{};
    ::clock_gettime(CLOCK_REALTIME, &then[0]);
    // Makes the lock look 5 s old, well short of the 30 s after which it would be given up by age
    // alone.
    then[0].tv_sec -= 5;
    then[1] = then[0];
    ASSERT_EQ(::utimensat(AT_FDCWD, lock.constData(), then, 0), 0);

    QProcess writer;
    writer.start(PLATFORM_TEST_HELPER, {"write", "Lock", "Value", QByteArray("after").toHex()});
    // Far less than the 25 s QSettings would wait on its own.
    EXPECT_TRUE(writer.waitForFinished(15000)) << "the save waited for the abandoned lock";
    // If the wait above ran out, this lets the writer finish, so that the value read next is its
    // result.
    writer.waitForFinished(60000);
    EXPECT_EQ(readElsewhere("Lock", "Value"), "after");
}

TEST_F(QtSettingsStoreTest, AFailedWriteIsToldOnceAndTheProgramKeepsWhatTheFileHolds)
{
    if (::geteuid() != 0) GTEST_SKIP() << "mounting needs root";
    struct Case {
        const char* name;
        const char* reason;
        // Runs in the child between the good write and the failing ones; false means the fault
        // could not be set up and ends the child with code 3.
        std::function<bool(const QByteArray& folder)> breakFolder;
    };
    const std::vector<Case> cases = {
        {"read-only config folder", "Read-only file system",
         [](const QByteArray& folder) {
             // The folder must first become a mount point, by binding it onto itself. Read-only
             // takes a second call, because the first bind ignores that flag.
             return ::mount(folder.constData(), folder.constData(), nullptr, MS_BIND, nullptr) == 0 &&
                    ::mount(nullptr, folder.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) == 0;
         }},
        {"full disk", "No space left on device",
         [](const QByteArray& folder) {
             // A tiny file system holding the file as it was, then filled up.
             QFile saved(QFile::decodeName(folder) + "/Broken.ini");
             // Read before mounting, since the new file system hides the file that lies in the
             // folder.
             if (!saved.open(QIODevice::ReadOnly)) return false;
             const QByteArray content = saved.readAll();
             if (::mount("full", folder.constData(), "tmpfs", 0, "size=64k") != 0) return false;
             QFile ini(saved.fileName());
             if (!ini.open(QIODevice::WriteOnly) || ini.write(content) != content.size()) return false;
             ini.close();
             QFile filler(QFile::decodeName(folder) + "/filler");
             if (!filler.open(QIODevice::WriteOnly)) return false;
             const QByteArray block(4096, 'x');
             // flush is needed in the condition: without it, write reports success for bytes that
             // have only reached QFile's buffer, and the loop would run past a full disk.
             while (filler.write(block) == block.size() && filler.flush()) {
             }
             return true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const pid_t pid = ::fork();
        // The child leaves through _exit on each path. A normal exit would run the destructor of
        // the static configHome and delete the folder the parent still uses.
        if (pid == 0) {
            // Where "/" is a shared mount, a new namespace alone would still pass mounts back to
            // the parent's, so all mounts are made private first.
            if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
                ::_exit(77);
            // An application of its own, so the file is small and no other test's.
            const QString BrokenApp = QStringLiteral("Broken");
            QtSettingsStore store;
            store.write(BrokenApp, "Options", "TempFolder1", "/old/");
            QStringList told;
            store.setWriteFailureHandler([&told](const QString& reason) { told << reason; });
            if (!c.breakFolder(QFile::encodeName(configHome->path() + "/" + BrokenApp))) ::_exit(3);
            store.write(BrokenApp, "Options", "TempFolder1", "/new/");
            store.write(BrokenApp, "Options", "FolderCount", "1");
            // Two writes failed but one reason is expected. The reads must give the file's state:
            // the old folder, and no FolderCount at all.
            const bool ok = told == QStringList{c.reason} &&
                            store.read(BrokenApp, "Options", "TempFolder1", {}) == "/old/" &&
                            store.read(BrokenApp, "Options", "FolderCount", "none") == "none";
            if (!ok) std::fprintf(stderr, "told: %s\n", qPrintable(told.join('|')));
            ::_exit(ok ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        // Code 77 skips the whole test, further cases included; 1 means a wrong result and 3 a
        // fault that could not be set up.
        if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no private mount namespace here";
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}
