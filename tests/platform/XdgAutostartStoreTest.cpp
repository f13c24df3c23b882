// SPDX-License-Identifier: GPL-3.0-or-later
#include "XdgAutostartStore.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

using scratchwell::XdgAutostartStore;

namespace {

// Checks how XdgAutostartStore writes, reads and removes a desktop entry below a scratch config
// home. One table of program paths and their Exec texts feeds both the quoting test and the run
// through desktop-file-validate. The launch tests go further: they start real scripts from
// awkwardly named folders, through gio and through sh, and compare the path a script saw with the
// one written. The rest covers entries written by others, the older entry name and failures. Write
// and remove answer with an error text, and an empty one means success.
struct ExecCase {
    QString program;
    QString exec;  // the Exec value as it stands in the file
};

// Reserved characters need double quotes, and inside them \" \` \$ \\; the file's string
// escapes then double every backslash. A percent sign is always written twice.
const std::vector<ExecCase> execCases = {
    {"/usr/bin/scratchwell", "/usr/bin/scratchwell"},
    {"/opt/Scratch Well/bin/scratchwell", "\"/opt/Scratch Well/bin/scratchwell\""},
    {"/opt/say \"hi\"/scratchwell", "\"/opt/say \\\\\"hi\\\\\"/scratchwell\""},
    {"/opt/it's/scratchwell", "\"/opt/it's/scratchwell\""},
    {"/opt/100%/scratchwell", "/opt/100%%/scratchwell"},
    {"/opt/%U %f/scratchwell", "\"/opt/%%U %%f/scratchwell\""},
    {"/opt/$HOME/`id`/scratchwell", "\"/opt/\\\\$HOME/\\\\`id\\\\`/scratchwell\""},
    {"/opt/back\\slash/scratchwell", "\"/opt/back\\\\\\\\slash/scratchwell\""},
    {"/opt/a;b&c|d<e>f~g*h?i#j(k)/x", "\"/opt/a;b&c|d<e>f~g*h?i#j(k)/x\""},
    {"/opt/ünï cødé/日本/scratchwell", "\"/opt/ünï cødé/日本/scratchwell\""},
    {"/opt/a=b/scratchwell", "/opt/a=b/scratchwell"},
    {"/opt/tab\there/x", "\"/opt/tab\\there/x\""},
    {"/opt/line\nfeed/x", "\"/opt/line\\nfeed/x\""},
    {"/opt/ends with space /x", "\"/opt/ends with space /x\""},
};

// Returns the first Exec value raw, from behind the 5 characters of "Exec=", with quotes and
// escapes left in, so that tests see what really stands in the file. Empty if the file cannot be
// opened or has no such line.
QString execLine(const QString& entryPath)
{
    QFile file(entryPath);
    if (!file.open(QIODevice::ReadOnly)) return {};
    for (const QByteArray& line : file.readAll().split('\n'))
        if (line.startsWith("Exec=")) return QString::fromUtf8(line.mid(5));
    return {};
}

// Gives 0 if the file cannot be examined.
ino_t inode(const QString& path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

class XdgAutostartStoreTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(home.isValid()); }
    // The fixture is built anew for each test, so a test starts with an empty folder of its own,
    // deleted with the fixture.
    QTemporaryDir home;
};

}  // namespace

TEST_F(XdgAutostartStoreTest, DefaultsToTheUsersConfigHome)
{
    // qgetenv gives an empty array both for an unset and for an empty variable, so this flag is
    // needed to restore the right one.
    const bool wasSet = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    const XdgAutostartStore store;
    // EXPECT does not leave the test on a failure, so the variable is restored below in either
    // case.
    EXPECT_EQ(store.entryPath(), home.path() + "/autostart/org.scratchwell.Scratchwell.desktop");
    if (wasSet) qputenv("XDG_CONFIG_HOME", saved);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

TEST_F(XdgAutostartStoreTest, ExecIsQuotedAndReadsBack)
{
    XdgAutostartStore store(home.path());
    // Takes each path through both static functions and then through the file. In
    // /opt/back\slash/scratchwell the single backslash becomes two inside the quotes and four in
    // the file, and must read back as one.
    for (const ExecCase& c : execCases) {
        const std::string label = c.program.toStdString();
        EXPECT_EQ(XdgAutostartStore::quoteExec(c.program), c.exec) << label;
        EXPECT_EQ(XdgAutostartStore::unquoteExec(c.exec), c.program) << label;
        // The command is passed as bytes, here UTF-8. The same entry is overwritten on each round.
        EXPECT_EQ(store.writeCommand(c.program.toUtf8()), QString());
        EXPECT_EQ(execLine(store.entryPath()), c.exec) << label;
        EXPECT_EQ(store.readCommand(), c.program) << label;
        EXPECT_TRUE(store.exists()) << label;
    }
}

TEST_F(XdgAutostartStoreTest, ExistsWriteRemove)
{
    // None of these folders exist, so the first write has to make them, and the calls before it
    // must cope without them.
    XdgAutostartStore store(home.path() + "/not/yet/made");
    EXPECT_FALSE(store.exists());
    EXPECT_EQ(store.readCommand(), QString());
    EXPECT_EQ(store.remove(), QString());  // nothing to remove: no effect

    EXPECT_EQ(store.writeCommand("/usr/bin/scratchwell"), QString());
    EXPECT_TRUE(QFileInfo(store.entryPath()).isFile());
    EXPECT_TRUE(store.exists());
    EXPECT_EQ(store.remove(), QString());
    EXPECT_FALSE(QFileInfo::exists(store.entryPath()));
    EXPECT_FALSE(store.exists());
}

// What cannot be written or removed says why, and leaves the entry as it was.
TEST_F(XdgAutostartStoreTest, FailuresSayWhy)
{
    {
        XdgAutostartStore store(home.path() + "/file");
        ASSERT_TRUE(QDir().mkpath(home.path() + "/file"));
        QFile plain(home.path() + "/file/autostart");  // the autostart folder is a plain file
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
        plain.close();
        // The parent folder is there, but "autostart" cannot hold a file, which the system reports
        // as ENOTDIR.
        EXPECT_EQ(store.writeCommand("/usr/bin/scratchwell"), QString::fromLocal8Bit(std::strerror(ENOTDIR)));
        EXPECT_FALSE(store.exists());
        // The same obstacle is no failure for remove: an entry that cannot exist is already gone.
        EXPECT_EQ(store.remove(), QString());  // nothing there to remove
    }
    {
        // An entry's text is UTF-8: a program path that is not cannot be written.
        XdgAutostartStore store(home.path() + "/bytes");
        // The byte 0xff never occurs in UTF-8. The slash behind it is no hex digit and so ends the
        // escape in the literal.
        EXPECT_EQ(store.writeCommand("/opt/bad\xff/scratchwell"), QString::fromLocal8Bit(std::strerror(EILSEQ)));
        EXPECT_FALSE(QFileInfo::exists(store.entryPath()));
    }
    {
        // An entry the user may not remove: a read-only autostart folder, as "nobody".
        XdgAutostartStore store(home.path() + "/readonly");
        // Written while the folder still allows it, so there is an entry to refuse the removal of.
        ASSERT_EQ(store.writeCommand("/usr/bin/scratchwell"), QString());
        const QByteArray folder = QFile::encodeName(home.path() + "/readonly/autostart");
        // A child does the rest, because giving up root cannot be undone and must not reach the
        // other tests.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const uid_t nobody = 65534;
            if (::getuid() == 0) {
                // Root passes permission checks, so the child has to become another user. That
                // user must own the scratch folder too, since QTemporaryDir opens it to its owner
                // alone. Groups and group id are dropped before the user id, because afterwards
                // the process has no right to change them.
                if (::chown(QFile::encodeName(home.path()).constData(), nobody, nobody) != 0 ||
                    ::chown(QFile::encodeName(home.path() + "/readonly").constData(), nobody, nobody) != 0 ||
                    ::chown(folder.constData(), nobody, nobody) != 0 || ::setgroups(0, nullptr) != 0 ||
                    ::setgid(nobody) != 0 || ::setuid(nobody) != 0)
                    ::_exit(2);
            }
            // Deleting or creating a file needs write permission on its folder; 0500 leaves
            // reading and entering, so the entry can still be read below.
            if (::chmod(folder.constData(), 0500) != 0) ::_exit(3);
            const QString removed = store.remove();
            const QString written = store.writeCommand("/usr/bin/other");
            // Removal must name EACCES, while for the write any reason will do. The entry must
            // then still hold the first program.
            const bool said = removed == QString::fromLocal8Bit(std::strerror(EACCES)) && !written.isEmpty();
            ::_exit(said && store.readCommand() == "/usr/bin/scratchwell" ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        // Exit code 1 means a wrong answer from the store, 2 that the change of user failed, 3
        // that the folder mode could not be set.
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
}

TEST_F(XdgAutostartStoreTest, ReadsEntriesWrittenByOthers)
{
    struct Case {
        QByteArray content;
        QString expected;
    };
    // Blanks around the equals sign are allowed and arguments such as --flag or %U are dropped
    // from the answer. An Exec in another group does not count, nor does a key that merely begins
    // with "Exec".
    const std::vector<Case> cases = {
        {"[Desktop Entry]\nType=Application\nExec = /usr/bin/x --flag\n", "/usr/bin/x"},
        {"[Desktop Entry]\nExec=\"/a b/x\" %U\n", "/a b/x"},
        {"[Desktop Entry]\nExec=\n", ""},
        {"[Desktop Entry]\nName=x\n", ""},
        {"[Other Group]\nExec=/wrong\n[Desktop Entry]\nName=x\n", ""},
        {"# comment\n[Desktop Entry]\nExecutable=/wrong\nExec=/right\n", "/right"},
        {"", ""},
    };
    XdgAutostartStore store(home.path());
    ASSERT_TRUE(QDir().mkpath(home.path() + "/autostart"));
    for (const Case& c : cases) {
        QFile file(store.entryPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.content);
        file.close();
        EXPECT_EQ(store.readCommand(), c.expected) << c.content.toStdString();
        // An entry without a command counts as absent, although its file is there.
        EXPECT_EQ(store.exists(), !c.expected.isEmpty()) << c.content.toStdString();
    }
}

// QSaveFile writes a new file and renames it over the old one.
TEST_F(XdgAutostartStoreTest, WriteReplacesTheEntryByRename)
{
    XdgAutostartStore store(home.path());
    store.writeCommand("/usr/bin/one");
    const ino_t first = inode(store.entryPath());
    ASSERT_NE(first, 0u);
    store.writeCommand("/usr/bin/two");
    // The old file still holds its inode number while the new one is written, so a replacement by
    // rename must show a different one.
    EXPECT_NE(inode(store.entryPath()), first);
    EXPECT_EQ(store.readCommand(), "/usr/bin/two");
    EXPECT_EQ(QDir(home.path() + "/autostart").entryList(QDir::Files | QDir::Hidden),
              QStringList{"org.scratchwell.Scratchwell.desktop"});
}

TEST_F(XdgAutostartStoreTest, EntryPassesDesktopFileValidate)
{
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    if (validator.isEmpty()) GTEST_SKIP() << "desktop-file-validate is not installed";
    XdgAutostartStore store(home.path());
    for (const ExecCase& c : execCases) {
        EXPECT_EQ(store.writeCommand(c.program.toUtf8()), QString());
        QProcess process;
        process.start(validator, {store.entryPath()});
        ASSERT_TRUE(process.waitForFinished(30000));
        // Both streams are collected, since the check below looks for the word "error" even when
        // the exit code is 0.
        const QByteArray report = process.readAllStandardOutput() + process.readAllStandardError();
        EXPECT_EQ(process.exitCode(), 0) << c.program.toStdString() << "\n" << report.toStdString();
        EXPECT_FALSE(report.contains("error")) << c.program.toStdString() << "\n" << report.toStdString();
    }
}

// The entry starts the program at that very path: a script in a folder with an awkward name
// records the path it was started as.
class AutostartLaunchTest : public XdgAutostartStoreTest {
protected:
    // Makes a script that writes its $0, the path it was started as, to the file named in
    // SCRATCHWELL_LAUNCH_OUT. EXPECT is used because the function returns a value.
    QString makeProgram(const QString& folderName)
    {
        const QString folder = home.path() + "/" + folderName;
        EXPECT_TRUE(QDir().mkpath(folder));
        const QString program = folder + "/prog";
        QFile script(program);
        EXPECT_TRUE(script.open(QIODevice::WriteOnly));
        // printf '%s' adds no line feed, so the file holds exactly the path and can be compared
        // without trimming.
        script.write("#!/bin/sh\nprintf '%s' \"$0\" > \"$SCRATCHWELL_LAUNCH_OUT\"\n");
        // Closed before it is started: the text must have left the buffer, and Linux may refuse to
        // run a file that is open for writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return program;
    }

    // Waits for the script to write what it was started as.
    QString startedAs(const QString& outFile)
    {
        QElapsedTimer timer;
        timer.start();
        // The launcher may end before the script has run, so the file is polled every 20 ms for up
        // to 20 s.
        while (timer.elapsed() < 20000) {
            QFile out(outFile);
            if (out.exists() && out.open(QIODevice::ReadOnly)) {
                const QByteArray text = out.readAll();
                // The shell creates the file before printf fills it, so an empty file means not
                // yet.
                if (!text.isEmpty()) return QFile::decodeName(text);
            }
            QThread::msleep(20);
        }
        // Expected paths are absolute, so this text cannot match one and shows up in the failure
        // message.
        return QStringLiteral("(not started)");
    }

    // Names with characters that the Exec quoting, the string escapes or the shell treat
    // specially. None has a percent sign, because gio has to start them all.
    const std::vector<QString> folderNames = {
        "plain",
        "with space",
        "say \"hi\"",
        "it's",
        "cost $5 `now`",
        "back\\slash",
        "all \"'$`\\;&|<>~*?#() of them",
        "ünï cødé",
    };
};

TEST_F(AutostartLaunchTest, GioLaunchStartsTheWrittenProgram)
{
    const QString gio = QStandardPaths::findExecutable("gio");
    if (gio.isEmpty()) GTEST_SKIP() << "gio (libglib2.0-bin) is not installed";
    // The entry lives below "config", apart from the program folders made next to it.
    XdgAutostartStore store(home.path() + "/config");
    int n = 0;
    for (const QString& name : folderNames) {
        const QString program = makeProgram(name);
        store.writeCommand(program.toUtf8());
        // A new file for each start, so the answer of an earlier script cannot pass for this
        // one's.
        const QString outFile = home.path() + QString("/out%1").arg(++n);
        QProcess launcher;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("SCRATCHWELL_LAUNCH_OUT", outFile);
        launcher.setProcessEnvironment(environment);
        launcher.start(gio, {"launch", store.entryPath()});
        ASSERT_TRUE(launcher.waitForFinished(30000));
        EXPECT_EQ(launcher.exitCode(), 0)
            << name.toStdString() << ": " << launcher.readAllStandardError().toStdString();
        EXPECT_EQ(startedAs(outFile), program) << name.toStdString();
    }
}

// GLib looks for the program before it turns "%%" into "%", so gio cannot start a path with a
// percent sign at all; the shell shows that the value itself names the right program.
TEST_F(AutostartLaunchTest, ShellParsesTheExecValueToTheProgram)
{
    XdgAutostartStore store(home.path() + "/config");
    std::vector<QString> names = folderNames;
    // Tests both a plain percent sign and one that would read as the field code %U if it were not
    // doubled.
    names.push_back("100% sure %U");
    int n = 0;
    for (const QString& name : names) {
        const QString program = makeProgram(name);
        store.writeCommand(program.toUtf8());
        // Undo the string escapes and "%%", then let sh split and unquote the arguments.
        QString value = execLine(store.entryPath());
        QString unescaped;
        // One pass from left to right, in which a pair once read is not looked at again. For "cost
        // $5" the file holds \\$5, this loop makes \$5 of it, and sh inside double quotes makes
        // $5. Replacing \s in a pass of its own would go wrong on the four backslashes before
        // "slash".
        for (qsizetype i = 0; i < value.size(); ++i) {
            // A lone backslash at the very end has no partner and is kept as it is.
            if (value[i] == u'\\' && i + 1 < value.size()) {
                const QChar next = value[++i];
                unescaped += next == u's'   ? QChar(u' ')
                             : next == u'n' ? QChar(u'\n')
                             : next == u't' ? QChar(u'\t')
                                            : next;
            } else if (value[i] == u'%' && i + 1 < value.size() && value[i + 1] == u'%') {
                unescaped += u'%';
                ++i;
            } else {
                unescaped += value[i];
            }
        }
        const QString outFile = home.path() + QString("/sh-out%1").arg(++n);
        QProcess shell;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("SCRATCHWELL_LAUNCH_OUT", outFile);
        shell.setProcessEnvironment(environment);
        // exec lets the script take the place of the shell, so the exit code checked below is the
        // script's own.
        shell.start("/bin/sh", {"-c", "exec " + unescaped});
        ASSERT_TRUE(shell.waitForFinished(30000));
        EXPECT_EQ(shell.exitCode(), 0) << name.toStdString() << ": " << shell.readAllStandardError().toStdString();
        EXPECT_EQ(startedAs(outFile), program) << name.toStdString();
    }
}

// An entry written by an earlier version under the old name is the entry until the next write
// (which leaves only the new one, so the desktop starts one copy) or removal (which takes both).
TEST_F(XdgAutostartStoreTest, EarlierEntryNameCountsUntilReplaced)
{
    struct Case {
        const char* name;
        bool newEntryToo;
        bool write;  // else remove
        // What must be read while the old entry is still there: the new name wins if both exist.
        QString readBefore;
    };
    const Case cases[] = {
        {"old alone, written", false, true, "/old/scratchwell"},
        {"old alone, removed", false, false, "/old/scratchwell"},
        {"both, the new one wins", true, true, "/new/scratchwell"},
        {"both, removed", true, false, "/new/scratchwell"},
    };
    for (const Case& c : cases) {
        // A folder for each case, so no entry is carried over to the next.
        QTemporaryDir dir;
        XdgAutostartStore store(dir.path());
        const QString legacy = dir.path() + "/autostart/scratchwell.desktop";
        // Has to come before the old entry is made: a write takes the old name away, so in the
        // other order there would never be two.
        if (c.newEntryToo) {
            ASSERT_TRUE(store.writeCommand("/new/scratchwell").isEmpty()) << c.name;
        }
        // Without a new entry nothing has made the folder yet; if it exists, mkpath does nothing.
        QDir().mkpath(dir.path() + "/autostart");
        QFile file(legacy);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << c.name;
        file.write("[Desktop Entry]\nType=Application\nName=Scratchwell\nExec=/old/scratchwell\n");
        file.close();
        EXPECT_EQ(store.readCommand(), c.readBefore) << c.name;
        EXPECT_TRUE(store.exists()) << c.name;
        const QString failure = c.write ? store.writeCommand("/usr/bin/scratchwell") : store.remove();
        EXPECT_TRUE(failure.isEmpty()) << c.name << ": " << failure.toStdString();
        EXPECT_FALSE(QFileInfo::exists(legacy)) << c.name;
        EXPECT_EQ(store.readCommand(), c.write ? QString("/usr/bin/scratchwell") : QString()) << c.name;
        // Listing the whole folder, hidden names included, shows that one entry is left after a
        // write and none after a removal.
        EXPECT_EQ(QDir(dir.path() + "/autostart").entryList(QDir::Files | QDir::Hidden),
                  c.write ? QStringList{"org.scratchwell.Scratchwell.desktop"} : QStringList{})
            << c.name;
    }
}
