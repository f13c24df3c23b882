// SPDX-License-Identifier: GPL-3.0-or-later
#include "HoldingChild.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>

namespace {

// Runs the built scratchwell-cli as a separate process and checks its exit status, its two output
// streams and what is left on disk. A test builds a tree under root, may write a settings file
// with configure(), and starts the tool through run(), or through runRaw() when it needs raw
// argument bytes, another user or a different standard output. Both return an Outcome. In these
// tests 0 is success, 1 a failure in the work or its output, 2 a refused request and 75 a clear
// that would not wait.
struct Outcome {
    int exitCode;
    QByteArray out;
    QByteArray err;
};

// Runs the built scratchwell-cli with its own, empty settings folder.
class CliTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(config.isValid());
        ASSERT_TRUE(tree.isValid());
        // root ends in a slash, so tests append relative names to it directly.
        root = tree.path() + "/";
    }

    // Takes the inherited environment, so PATH and the runtime folder reach the tool, and replaces
    // the settings folder. Entries of more are inserted last and win over both. program allows a
    // wrapper such as prlimit, with the tool's own path then among the arguments.
    Outcome run(const QStringList& arguments, const QString& workingFolder = {},
                const std::vector<std::pair<QString, QString>>& more = {},
                const QString& program = SCRATCHWELL_CLI) const
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", config.path());
        for (const auto& [name, value] : more) env.insert(name, value);
        process.setProcessEnvironment(env);
        if (!workingFolder.isEmpty()) process.setWorkingDirectory(workingFolder);
        process.start(program, arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        // A crash also leaves a number in exitCode(), so the kind of exit is checked before that
        // number is used.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
    }

    // Runs it with arguments as raw bytes; stdoutFd replaces standard output (-1 closes it),
    // asNobody drops to the user nobody first. Standard error is collected.
    Outcome runRaw(const std::vector<std::string>& arguments, int stdoutFd = -2, bool asNobody = false) const
    {
        // The pipe ends are close-on-exec, so the tool does not inherit them under their own
        // numbers. The copies that dup2 makes on descriptors 1 and 2 do not carry that flag and
        // stay open across execv.
        int err[2];
        int out[2];
        EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
        EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
        const QByteArray configHome = QFile::encodeName(config.path());
        // nobody's own runtime folder, as a session of that user would have.
        const QByteArray runtime = QFile::encodeName(nobodyRuntime.path());
        // QTemporaryDir makes a folder for its owner alone. The change of owner happens here
        // because the child can no longer do it once it has given up root.
        if (asNobody) {
            EXPECT_EQ(::chown(runtime.constData(), 65534, 65534), 0);
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::setenv("XDG_CONFIG_HOME", configHome.constData(), 1);
            // Without this the child would keep the runtime folder of the user who runs the tests.
            if (asNobody) ::setenv("XDG_RUNTIME_DIR", runtime.constData(), 1);
            ::dup2(err[1], 2);
            // With -1 the tool starts without any descriptor 1, with -2 it writes into the pipe,
            // and any other value is a descriptor to write to, such as one on /dev/full.
            if (stdoutFd == -1) ::close(1);
            else
                ::dup2(stdoutFd == -2 ? out[1] : stdoutFd, 1);
            // The order matters: clearing the groups and setting the group id need root, so setuid
            // comes last. Exit status 99 marks a failed change of user and 98 a failed execv,
            // which keeps both apart from the statuses the tool is expected to return. _exit
            // leaves the test process's buffers and exit handlers alone.
            if (asNobody && (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(99);
            // The pointers refer to the strings in arguments, which outlive the call, and their
            // bytes reach the tool unconverted. execv needs the closing null pointer.
            std::vector<char*> argv{const_cast<char*>(SCRATCHWELL_CLI)};
            for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(SCRATCHWELL_CLI, argv.data());
            ::_exit(98);
        }
        ::close(err[1]);
        ::close(out[1]);
        // Reads to end of file, which comes only when no copy of the write end is left open. The
        // parent has to close its own copies first, or this loop would wait forever.
        auto drain = [](int fd) {
            QByteArray bytes;
            char buffer[4096];
            for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) bytes.append(buffer, n);
            ::close(fd);
            return bytes;
        };
        // When stdoutFd replaced the pipe, nothing is written to it and out stays empty.
        const QByteArray output = drain(out[0]);
        const QByteArray errors = drain(err[0]);
        int status = 0;
        // The wait comes after both pipes are drained: a child blocked on a full pipe would not
        // exit.
        EXPECT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status));
        return {WEXITSTATUS(status), output, errors};
    }

    // The effective user is the one that counts for permissions. Root passes the checks that the
    // permission tests rely on, so those tests either drop to nobody or need root to set up other
    // owners.
    static bool runningAsRoot() { return ::geteuid() == 0; }

    // The settings the desktop program would have written.
    void configure(const QStringList& folders, const QStringList& exclusions = {}, const QByteArray& more = {}) const
    {
        QDir().mkpath(config.path() + "/Scratchwell");
        QFile ini(config.path() + "/Scratchwell/Scratchwell.ini");
        // WriteOnly truncates, so a second configure() in a test replaces the earlier settings as
        // a whole.
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // The counts come first and the numbered keys start at 1: folders {A, B} give
        // FolderCount=2, TempFolder1=A and TempFolder2=B. more is appended at the end and so still
        // belongs to [Options].
        QByteArray text = "[Options]\nFolderCount=" + QByteArray::number(folders.size()) + "\n";
        for (int n = 0; n < folders.size(); ++n)
            text += "TempFolder" + QByteArray::number(n + 1) + "=" + folders[n].toUtf8() + "\n";
        text += "ExclusionCount=" + QByteArray::number(exclusions.size()) + "\n";
        for (int n = 0; n < exclusions.size(); ++n)
            text += "Exclusion" + QByteArray::number(n + 1) + "=" + exclusions[n].toUtf8() + "\n";
        ini.write(text + more);
    }

    void makeFolder(const QString& path) const { ASSERT_TRUE(QDir().mkpath(root + path)); }
    void makeFile(const QString& path) const
    {
        QFile file(root + path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    }
    bool exists(const QString& path) const
    {
        // lstat does not follow links, so a link counts as existing even when its target is gone.
        struct stat st {};
        return ::lstat(QFile::encodeName(root + path).constData(), &st) == 0;
    }

    // W/ holds a/ (with b/ and a.log inside), z.txt and "new\nline"; V/ holds v.
    void makeTwoWatchedFolders() const
    {
        // Folders come first because makeFile() does not create the folder it writes into.
        makeFolder("W/a/b");
        makeFolder("V");
        makeFile("W/a/a.log");
        makeFile("W/a/b/y");
        makeFile("W/z.txt");
        makeFile("W/new\nline");
        makeFile("V/v");
    }

    // GoogleTest builds a new fixture for each test, so these folders start out empty and are
    // deleted with it.
    QTemporaryDir config;
    QTemporaryDir tree;
    QTemporaryDir nobodyRuntime;
    QString root;
};

TEST_F(CliTest, StatusPrintsTheTraySentence)
{
    makeTwoWatchedFolders();
    // One folder is given with a trailing slash and one without; both must work.
    configure({root + "W/", root + "V"}, {"log"});
    const Outcome all = run({"status"});
    EXPECT_EQ(all.exitCode, 0);
    // The files are W/a/b/y, W/z.txt, the name with a newline and V/v; a.log is excluded. The
    // folders are W/a and W/a/b, as the watched folders themselves are not counted.
    EXPECT_EQ(all.out, "4 file(s) in 2 folder(s)\n");
    EXPECT_EQ(all.err, "");

    struct Case {
        QStringList arguments;
        QByteArray line;
    };
    makeFolder("empty");
    makeFolder("onlyFolders/x");
    makeFolder("onlyFolders/y");
    // A part with a count of zero is left out, so the line with folders only begins with a space.
    // --exclude replaces the configured exclusions and ignores case: with TXT alone a.log counts
    // again and z.txt does not, which keeps the total at 4. Excluding y as well takes off the file
    // named just y, leaving a.log, the newline name and V/v.
    for (const Case& c :
         std::vector<Case>{{{"status", "--folder", root + "empty"}, "Folders empty\n"},
                           {{"status", "--folder", root + "onlyFolders"}, " in 2 folder(s)\n"},
                           {{"status", "--folder", root + "V"}, "1 file(s)\n"},
                           {{"status", "--exclude", "TXT"}, "4 file(s) in 2 folder(s)\n"},
                           {{"status", "--exclude", "txt", "--exclude", "y"}, "3 file(s) in 2 folder(s)\n"}}) {
        const Outcome r = run(c.arguments);
        EXPECT_EQ(r.exitCode, 0) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(r.out, c.line) << c.arguments.join(' ').toStdString();
    }
}

TEST_F(CliTest, ConfiguredFoldersThatAddNothingAreNamedOnStderr)
{
    makeFolder("W");
    makeFile("W/f");
    // Only the last of the four entries can be used. The other three are reported, but the run
    // still succeeds because one folder is left.
    configure({"", "relative/tmp", root + "gone", root + "W"});
    const Outcome r = run({"status"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "1 file(s)\n");
    EXPECT_TRUE(r.err.contains("ignoring watched folder '': not an absolute path")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("ignoring watched folder 'relative/tmp': not an absolute path"));
    EXPECT_TRUE(r.err.contains("watched folder '" + (root + "gone/").toUtf8() + "' does not exist"));
    EXPECT_FALSE(r.err.contains("/W'"));
}

TEST_F(CliTest, ListPrintsFoldersThenFilesAsBytes)
{
    makeTwoWatchedFolders();
    configure({root + "W", root + "V"}, {"log"});
    const QByteArray r = QFile::encodeName(root);
    // Folders come before files. The files directly in the watched folders, W and then V, come
    // before the deeper W/a/b/y. a.log is missing because it is excluded, yet W/a/ is still
    // listed.
    const QByteArrayList expected = {r + "W/a/",    r + "W/a/b/", r + "W/new\nline",
                                     r + "W/z.txt", r + "V/v",    r + "W/a/b/y"};
    // Only the line format is quoted. With -0 each entry ends in a NUL byte, which no path can
    // contain, so the raw bytes are unambiguous there.
    QByteArrayList quoted = expected;
    quoted[2] = "'" + r + "W/new'$'\\n''line'";  // one line per entry

    const Outcome lines = run({"list"});
    EXPECT_EQ(lines.exitCode, 0);
    EXPECT_EQ(lines.out, quoted.join('\n') + '\n');

    const Outcome nul = run({"list", "-0"});
    EXPECT_EQ(nul.exitCode, 0);
    EXPECT_EQ(nul.out, expected.join('\0') + '\0');
}

TEST_F(CliTest, ListKeepsNamesThatAreNotUtf8)
{
    makeFolder("W");
    // These bytes are not valid UTF-8 and would be lost on the way through a QString, so the path
    // is built as bytes and the file made with creat.
    const QByteArray name = QFile::encodeName(root) + "W/\xff\xfe";
    ASSERT_EQ(::close(::creat(name.constData(), 0644)), 0);
    const Outcome r = run({"list", "-0", "--folder", root + "W"});
    EXPECT_EQ(r.out, name + '\0');
    // Listing the right bytes is not enough: the clear must use the same bytes to find the file.
    EXPECT_EQ(run({"clear", "--folder", root + "W"}).exitCode, 0);
    EXPECT_EQ(run({"list", "--folder", root + "W"}).out, "");
}

// A planted name must not forge a line of output nor reach the terminal raw: each line is one
// entry, as a shell reads it back.
TEST_F(CliTest, NamesThatWouldForgeOutputAreQuoted)
{
    makeFolder("W");
    // ESC ]0; up to BEL is the sequence that sets a terminal's title, so printing this name raw
    // would act on the terminal.
    makeFolder("W/\x1b]0;owned\x07");
    makeFile("W/x\nforged");
    makeFile("W/back\\slash");
    makeFile("W/plain name");
    makeFile("W/keep.log");
    const QByteArray w = QFile::encodeName(root) + "W/";
    // Control bytes go into $'...' pieces between plainly quoted ones. A backslash also brings
    // quotes, while a space does not, so "plain name" is printed bare. The folder comes first,
    // then the files in order of name.
    const QByteArrayList lines = {"'" + w + "'$'\\033'']0;owned'$'\\a''/'", "'" + w + "back\\slash'", w + "keep.log",
                                  w + "plain name", "'" + w + "x'$'\\n''forged'"};
    const Outcome list = run({"list", "--folder", root + "W"});
    EXPECT_EQ(list.exitCode, 0);
    EXPECT_EQ(list.out, lines.join('\n') + '\n');

    const Outcome kept = run({"list", "--kept", "--exclude", "log", "--folder", root + "W"});
    EXPECT_EQ(kept.out, "excluded\t" + w + "keep.log\n");
    // Printed raw, this name would break after x and leave a second line that reads like an entry
    // of its own.
    makeFile("W/x\nkeep.log");
    const Outcome forged = run({"list", "--kept", "--exclude", "log", "--folder", root + "W"});
    EXPECT_TRUE(forged.out.contains("excluded\t'" + w + "x'$'\\n''keep.log'\n")) << forged.out.toStdString();
    // There are two excluded files, so two newlines; a third would mean that a name had broken its
    // line.
    EXPECT_EQ(forged.out.count('\n'), 2);

    // Error messages quote names the same way.
    const QByteArray closed = w + "\x1b]0;owned\x07";
    // A folder with no permissions cannot be listed, which forces an error message that contains
    // the planted name.
    ASSERT_EQ(::chmod(closed.constData(), 0), 0);
    // Root lists any folder: as root, the tool runs as nobody.
    ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), 0755), 0);
    // nobody must be able to pass through the temporary folders, which start out open to their
    // owner alone.
    ASSERT_EQ(::chmod(QFile::encodeName(config.path()).constData(), 0755), 0);
    const Outcome status = runRaw({"status", "--folder", w.toStdString()}, -2, runningAsRoot());
    ::chmod(closed.constData(), 0755);
    // The escape byte must be absent from everything on standard error, not just from the one
    // expected line.
    EXPECT_FALSE(status.err.contains('\x1b')) << status.err.toStdString();
    EXPECT_TRUE(status.err.contains("cannot list '" + w + "'$'\\033'']0;owned'$'\\a''/': Permission denied"))
        << status.err.toStdString();
}

// A failing disk: readdir ends a listing with EIO part way. What was read counts, and the
// folder is named with the cause and makes the exit status 1, in the watched folder and below.
TEST_F(CliTest, AListingEndedByAReadErrorIsAFailureOfThatFolder)
{
    struct Case {
        const char* failing;  // the folder whose listing fails
        const char* command;
    };
    for (const Case& c : {Case{"W", "status"}, Case{"W", "clear"}, Case{"sub", "status"}, Case{"sub", "clear"}}) {
        SCOPED_TRACE(std::string(c.failing) + " " + c.command);
        // The tree is made again for each case, because a clear in the case before has removed
        // part of it.
        makeFolder("W/sub");
        for (int n = 0; n < 30; ++n) {
            makeFile(QString("W/f%1").arg(n));
            makeFile(QString("W/sub/s%1").arg(n));
        }
        // The preloaded library takes the folder to fail and the point of failure from the
        // environment. AddressSanitizer refuses to start when another library is loaded ahead of
        // its runtime, so that check is switched off for builds that use it.
        const std::vector<std::pair<QString, QString>> fault = {
            {"LD_PRELOAD", READDIR_FAULT},
            {"SCRATCHWELL_TEST_READDIR_FAIL", c.failing},
            {"SCRATCHWELL_TEST_READDIR_AFTER", "12"},
            {"ASAN_OPTIONS", qEnvironmentVariable("ASAN_OPTIONS") + ":verify_asan_link_order=0"}};
        const Outcome r = run({c.command, "--folder", root + "W"}, {}, fault);
        EXPECT_EQ(r.exitCode, 1) << r.err.toStdString();
        const QByteArray folder = QFile::encodeName(root) + (c.failing == std::string("W") ? "W/" : "W/sub/");
        EXPECT_TRUE(r.err.contains("cannot list '" + folder + "': Input/output error")) << r.err.toStdString();
        // A folder read only in part still holds files, so removing it would fail as not empty.
        // Reporting that would hide the read error behind it.
        EXPECT_FALSE(r.err.contains("Directory not empty")) << "the cause, not what it led to";
        if (c.command == std::string("status")) {
            // The output starts with the number of files. It must lie above 0, since what was read
            // counts, and below 60, the 30 files in W plus the 30 in W/sub, since one listing was
            // cut short.
            const int files = r.out.split(' ').front().toInt();
            EXPECT_GT(files, 0) << r.out.toStdString();
            EXPECT_LT(files, 60) << r.out.toStdString();
        } else {
            EXPECT_TRUE(exists("W/sub")) << "what was not read stays";
        }
        QDir(root + "W").removeRecursively();
    }
}

// An empty folder the user cannot read is removed like any other, and that is no failure.
TEST_F(CliTest, AnUnreadableEmptyFolderThatTheClearRemovesIsNoFailure)
{
    // Mode 0100 lets the owner enter the folder but not list it; mode 0 allows neither.
    for (const mode_t mode : {mode_t{0100}, mode_t{0}}) {
        SCOPED_TRACE(mode);
        makeFolder("W/closed");
        makeFile("W/f");
        const QByteArray closed = QFile::encodeName(root + "W/closed");
        // Root reads every folder: as root the tool runs as nobody, who owns the folders.
        if (runningAsRoot()) {
            ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), 0755), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(config.path()).constData(), 0755), 0);
            // W itself changes owner too, because removing an entry needs write permission on the
            // folder that holds it.
            ASSERT_EQ(::chown(QFile::encodeName(root + "W").constData(), 65534, 65534), 0);
            ASSERT_EQ(::chown(QFile::encodeName(root + "W/f").constData(), 65534, 65534), 0);
            ASSERT_EQ(::chown(closed.constData(), 65534, 65534), 0);
        }
        ASSERT_EQ(::chmod(closed.constData(), mode), 0);
        const std::string w = QFile::encodeName(root + "W").toStdString();
        const Outcome status = runRaw({"status", "--folder", w}, -2, runningAsRoot());
        EXPECT_EQ(status.exitCode, 1) << "a folder that cannot be listed is named";
        // rmdir needs no read permission on the folder it removes. The clear can therefore succeed
        // on the same folder that status had to report as unlisted.
        const Outcome clear = runRaw({"clear", "--folder", w}, -2, runningAsRoot());
        EXPECT_EQ(clear.exitCode, 0) << clear.err.toStdString();
        EXPECT_EQ(clear.err, "");
        EXPECT_FALSE(exists("W/closed"));
        EXPECT_FALSE(exists("W/f"));
        QDir(root + "W").removeRecursively();
    }
}

// Out of memory (an address-space limit) the tool neither aborts nor lies: it answers in full,
// or stops with a line on standard error and exit status 1 having removed nothing.
TEST_F(CliTest, OutOfMemoryIsAClearErrorAndRemovesNothing)
{
#if defined(__SANITIZE_ADDRESS__)
    // The skip is chosen at compile time, so such a build does not create the large tree at all.
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit leaves";
#else
    makeFolder("W");
    const std::string base = QFile::encodeName(root + "W/").toStdString();
    // 40 folders of 5000 files make 200000 entries. Their long names add to the memory a scan
    // needs, so that the scan is what reaches the limit.
    constexpr int Folders = 40;
    constexpr int FilesEach = 5000;
    for (int d = 0; d < Folders; ++d) {
        const std::string folder = base + std::to_string(d) + "/";
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        for (int f = 0; f < FilesEach; ++f) {
            const std::string file = folder + "a-file-with-a-name-long-enough-to-weigh-" + std::to_string(f);
            ASSERT_EQ(::close(::creat(file.c_str(), 0644)), 0);
        }
    }
    // The only answer accepted from a run that succeeds: "200000 file(s) in 40 folder(s)".
    const QByteArray full = QString("%1 file(s) in %2 folder(s)\n").arg(Folders * FilesEach).arg(Folders).toUtf8();
    // prlimit sets the address-space limit and then runs the tool under it; 200 becomes
    // --as=200000000 bytes.
    const auto limited = [&](int megabytes, const char* command) {
        return run(
            {"--as=" + QString::number(megabytes * 1000 * 1000), SCRATCHWELL_CLI, command, "--folder", root + "W"}, {},
            {}, "prlimit");
    };
    bool ranOut = false;
    // The limit at which memory runs out depends on the machine, so it is searched for: from 200
    // MB down in steps of 10, ending at the first limit that status cannot work within.
    for (int megabytes = 200; megabytes >= 60 && !ranOut; megabytes -= 10) {
        SCOPED_TRACE(std::to_string(megabytes) + " MB");
        const Outcome status = limited(megabytes, "status");
        // Starting a thread can fail under the limit as well and throws std::system_error. That is
        // a different failure from the one tested here.
        if (status.err.contains("std::system_error")) GTEST_SKIP() << "threads ran out before memory did";
        if (status.exitCode == 0) {
            EXPECT_EQ(status.out, full);
            continue;
        }
        ranOut = true;
        EXPECT_EQ(status.exitCode, 1);
        EXPECT_EQ(status.err, "scratchwell-cli: out of memory: the scan stopped\n");
        // A scan that stopped must not print a partial count as if it were the answer.
        EXPECT_EQ(status.out, "");

        const Outcome clear = limited(megabytes, "clear");
        // ranOut is already true, so this continue ends the loop as well.
        if (clear.exitCode == 0) continue;  // this time it had enough
        EXPECT_EQ(clear.exitCode, 1);
        EXPECT_TRUE(clear.err.startsWith("scratchwell-cli: out of memory")) << clear.err.toStdString();
        // That nothing was removed is checked only when the clear stopped during its scan. The
        // check itself runs without a limit, so it can count the whole tree.
        if (clear.err.contains("the scan stopped")) {
            EXPECT_EQ(run({"status", "--folder", root + "W"}).out, full) << "nothing removed";
        }
    }
    // Without this the test would pass even if no limit had been tight enough to try the failure
    // at all.
    EXPECT_TRUE(ranOut) << "no limit down to 60 MB ran the scan out of memory";
#endif
}

// One clear at a time: two real clears of one tree started together both succeed, neither
// reporting the other's removals as failures of its own.
TEST_F(CliTest, TwoClearsAtOnceTakeTurns)
{
    // 20000 files give the first clear enough work to be still running when the second one starts.
    for (int d = 0; d < 20; ++d) {
        makeFolder(QString("W/%1").arg(d));
        for (int f = 0; f < 1000; ++f) makeFile(QString("W/%1/f%2").arg(d).arg(f));
    }
    QProcess first;
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", config.path());
    // Both are started before either is waited for; waiting inside this loop would run them one
    // after the other.
    for (QProcess* clear : {&first, &second}) {
        clear->setProcessEnvironment(env);
        clear->start(SCRATCHWELL_CLI, {"clear", "--folder", root + "W"});
    }
    for (QProcess* clear : {&first, &second}) {
        ASSERT_TRUE(clear->waitForFinished(120000));
        EXPECT_EQ(clear->exitCode(), 0);
        // A clear that tripped over entries the other had just removed would name them here.
        EXPECT_EQ(clear->readAllStandardError(), "");
    }
    EXPECT_EQ(run({"status", "--folder", root + "W"}).out, "Folders empty\n");
}

// While another clear holds the lock (here a real flock of another process), a clear waits and
// then scans again, so that it clears what is there when its turn comes; --no-wait gives up at
// once with 75 (EX_TEMPFAIL) and removes nothing.
TEST_F(CliTest, AClearWaitsForAnotherAndScansAgainOrGivesUpWithNoWait)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) GTEST_SKIP() << "needs the runtime folder CTest gives each test";
    makeFolder("W");
    makeFile("W/before");
    QProcess holder;
    // flock holds the lock while its command runs. The echo reports that the lock is taken, and
    // cat then blocks until its input is closed, so the test decides when the lock is released.
    holder.start("flock", {runtime + "/scratchwell-clear.lock", "sh", "-c", "echo held; cat"});
    ASSERT_TRUE(holder.waitForReadyRead(30000));
    // Without waiting for this line the clear below could reach the lock first.
    ASSERT_EQ(holder.readLine(), "held\n");

    const Outcome refused = run({"clear", "--no-wait", "--folder", root + "W"});
    EXPECT_EQ(refused.exitCode, 75);
    EXPECT_EQ(refused.err, "scratchwell-cli: another clear is running; nothing was removed (--no-wait)\n");
    // Checked before the second clear starts, so the file's survival is down to the refused run
    // alone.
    EXPECT_TRUE(exists("W/before"));

    QProcess waiting;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", config.path());
    waiting.setProcessEnvironment(env);
    waiting.start(SCRATCHWELL_CLI, {"clear", "--folder", root + "W"});
    ASSERT_TRUE(waiting.waitForStarted(30000));
    // waitForFinished() returns false when its time runs out, so false means the clear is still
    // running after 700 ms.
    EXPECT_FALSE(waiting.waitForFinished(700)) << "it waits";
    EXPECT_TRUE(exists("W/before"));
    makeFile("W/during");  // made while it waits: its scan comes after the wait
    // End of input ends cat, with it the flock process, and so frees the lock. It comes after the
    // new file is made; the other way round the scan could run before the file exists.
    holder.closeWriteChannel();
    ASSERT_TRUE(holder.waitForFinished(30000));
    ASSERT_TRUE(waiting.waitForFinished(60000));
    EXPECT_EQ(waiting.exitCode(), 0);
    EXPECT_EQ(waiting.readAllStandardError(), "") << "no terminal: the wait goes unsaid";
    EXPECT_FALSE(exists("W/before"));
    EXPECT_FALSE(exists("W/during"));
}

// A clear lock that cannot be had is an error, never a clear without one.
TEST_F(CliTest, AClearLockThatCannotBeHadRemovesNothing)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime.isEmpty()) GTEST_SKIP() << "needs the runtime folder CTest gives each test";
    const QString lock = runtime + "/scratchwell-clear.lock";
    QFile::remove(lock);  // a lock file of an earlier clear
    // A folder where the lock file belongs makes opening it fail with "Is a directory". The folder
    // inside keeps a plain rmdir from clearing the obstacle away.
    ASSERT_TRUE(QDir().mkpath(lock + "/in-the-way"));
    makeFolder("W");
    makeFile("W/f");
    const Outcome r = run({"clear", "--folder", root + "W"});
    // Removed before the checks, so that the runtime folder is usable again whatever they find.
    QDir(lock).removeRecursively();
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "scratchwell-cli: cannot take the clear lock '" + QFile::encodeName(lock) +
                         "': Is a directory; nothing was removed\n");
    EXPECT_TRUE(exists("W/f"));
}

TEST_F(CliTest, ClearRemovesEverythingFoundAndKeepsTheWatchedFolders)
{
    makeTwoWatchedFolders();
    // There are no exclusions, so a.log and the folder that holds it have to go too.
    configure({root + "W", root + "V"});
    const Outcome r = run({"clear"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(exists("W"));
    EXPECT_TRUE(exists("V"));
    // A second scan confirms that nothing is left below the two watched folders.
    EXPECT_EQ(run({"status"}).out, "Folders empty\n");
}

TEST_F(CliTest, FoldersKeptForExcludedFilesAreNoFailure)
{
    // A scheduled clear with exclusions must be able to succeed.
    makeTwoWatchedFolders();
    makeFolder("W/c/d");
    // The upper-case ending shows that the exclusion log ignores case when clearing too. The file
    // sits two folders down, so both W/c and W/c/d have to stay for it.
    makeFile("W/c/d/keep.LOG");
    configure({root + "W"}, {"log"});
    const Outcome r = run({"clear"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(exists("W/a/a.log"));
    EXPECT_TRUE(exists("W/c/d/keep.LOG"));
    // b held only y, so it is removed although its parent W/a stays for a.log.
    EXPECT_FALSE(exists("W/a/b"));
    EXPECT_FALSE(exists("W/z.txt"));
}

TEST_F(CliTest, WhatCouldNotBeRemovedOrListedIsNamedAndExitsWithOne)
{
    if (!runningAsRoot()) GTEST_SKIP() << "needs folders of another user, which only root can make";
    makeFolder("W/theirs");
    makeFolder("W/closed");
    makeFile("W/theirs/f");
    makeFile("W/closed/g");
    makeFile("W/mine");
    ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), 0755), 0);
    // W is open to everyone, so nobody can remove W/mine. theirs (0555) can be listed, but nothing
    // in it removed. closed (0700) cannot even be listed by anyone but its owner, root.
    ASSERT_EQ(::chmod(QFile::encodeName(root + "W").constData(), 0777), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(root + "W/theirs").constData(), 0555), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(root + "W/closed").constData(), 0700), 0);
    configure({root + "W"});
    ASSERT_EQ(::chmod(QFile::encodeName(config.path()).constData(), 0755), 0);
    const std::string w = QFile::encodeName(root + "W/").toStdString();

    const Outcome status = runRaw({"status"}, -2, true);
    EXPECT_EQ(status.exitCode, 1);
    // The two files are W/mine and W/theirs/f, the two folders theirs and closed. closed/g goes
    // uncounted because its folder could not be read; the exit status and the message say so.
    EXPECT_EQ(status.out, "2 file(s) in 2 folder(s)\n");
    EXPECT_TRUE(status.err.contains(("cannot list '" + w + "closed/': Permission denied").c_str()))
        << status.err.toStdString();

    const Outcome clear = runRaw({"clear"}, -2, true);
    EXPECT_EQ(clear.exitCode, 1);
    EXPECT_TRUE(clear.err.contains(("cannot remove '" + w + "theirs/f': Permission denied").c_str()))
        << clear.err.toStdString();
    EXPECT_TRUE(exists("W/theirs/f"));
    EXPECT_TRUE(exists("W/closed/g"));
    // One entry that cannot be removed does not stop the clear from removing the others.
    EXPECT_FALSE(exists("W/mine"));
}

TEST_F(CliTest, AFolderNameThatIsNotUtf8IsKeptByteForByte)
{
    const std::string base = QFile::encodeName(root).toStdString();
    // Decoding the first name to text turns its bad byte into U+FFFD, which gives exactly the
    // second name. A tool that went through text would therefore work on the wrong folder, and
    // both folders exist so that this would show.
    for (const std::string name : {"a\xff", "a\xef\xbf\xbd"}) {  // the second is U+FFFD in UTF-8
        ASSERT_EQ(::mkdir((base + name).c_str(), 0755), 0);
        ASSERT_EQ(::close(::creat((base + name + "/f").c_str(), 0644)), 0);
    }
    const Outcome list = runRaw({"list", "--folder", base + "a\xff"});
    EXPECT_EQ(list.exitCode, 0);
    // \377 is the byte 0xff in octal, as a shell's $'...' reads it.
    EXPECT_EQ(list.out, QByteArray::fromStdString("'" + base + "a'$'\\377''/f'\n"));
    const Outcome raw = runRaw({"list", "-0", "--folder", base + "a\xff"});
    EXPECT_EQ(raw.out, QByteArray::fromStdString(base + "a\xff/f") + '\0');
    // The value is joined with = here, so both spellings of the option are tried with raw bytes.
    const Outcome clear = runRaw({"clear", "--folder=" + base + "a\xff"});
    EXPECT_EQ(clear.exitCode, 0) << clear.err.toStdString();
    EXPECT_EQ(::access((base + "a\xff/f").c_str(), F_OK), -1);
    // The folder with the look-alike name must be untouched.
    EXPECT_EQ(::access((base + "a\xef\xbf\xbd/f").c_str(), F_OK), 0);
}

TEST_F(CliTest, OutputThatCannotBeWrittenIsAFailure)
{
    makeFolder("W");
    makeFile("W/f");
    const std::string w = QFile::encodeName(root + "W").toStdString();
    // Each write to /dev/full fails with "No space left on device", which imitates a full disk.
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    for (const auto& arguments : std::vector<std::vector<std::string>>{
             {"status", "--folder", w}, {"list", "--folder", w}, {"--help"}, {"--version"}}) {
        // Two ways for output to fail: a descriptor that refuses the data, and no standard output
        // at all.
        for (const int fd : {full, -1}) {
            const Outcome r = runRaw(arguments, fd);
            EXPECT_EQ(r.exitCode, 1) << arguments.front() << " " << fd;
            EXPECT_TRUE(r.err.contains("cannot write the output")) << r.err.toStdString();
        }
    }
    ::close(full);
    // clear writes nothing there and is not bothered.
    EXPECT_EQ(runRaw({"clear", "--folder", w}, -1).exitCode, 0);
}

TEST_F(CliTest, NoUsableWatchedFolderIsAFailure)
{
    // Configured folders that have gone missing give exit status 1, unlike a missing --folder,
    // which is refused with 2.
    configure({root + "gone", root + "also-gone"});
    for (const char* command : {"status", "list", "clear"}) {
        const Outcome r = run({command});
        EXPECT_EQ(r.exitCode, 1) << command;
        EXPECT_TRUE(r.err.contains("none of the watched folders can be used")) << r.err.toStdString();
    }
}

TEST_F(CliTest, ForbiddenAndRefusedFoldersAreErrorsAndNothingIsRemoved)
{
    makeFolder("W");
    makeFile("W/f");
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* message;
    };
    // "//" and "/tmp/.." are other spellings of the root folder, so a comparison with "/" as typed
    // would miss them. In the last row one good folder stands beside a forbidden one, and the
    // whole run is refused, not just that folder.
    for (const Case& c :
         std::vector<Case>{{{"clear", "--folder", "/usr"}, 2, "System folders are never cleared"},
                           {{"clear", "--folder", "//"}, 2, "The root folder is never cleared"},
                           {{"status", "--folder", "/tmp/.."}, 2, "The root folder is never cleared"},
                           {{"clear", "--folder", root + "W", "--folder", "/etc/"}, 2, "refusing to watch '/etc/'"}}) {
        const Outcome r = run(c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode) << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << r.err.toStdString();
    }
    EXPECT_TRUE(exists("W/f"));

    // The rest gives a link to another user, which takes root.
    if (!runningAsRoot()) return;
    makeFolder("victim");
    makeFile("victim/precious");
    ASSERT_EQ(
        ::symlink(QFile::encodeName(root + "victim").constData(), QFile::encodeName(root + "W/cache").constData()), 0);
    // lchown changes the owner of the link itself; chown would follow it and change victim.
    ASSERT_EQ(::lchown(QFile::encodeName(root + "W/cache").constData(), 65534, 65534), 0);
    // The folder behind the link is refused with exit status 1, but the other one is still
    // cleared: victim/../W is W, so W/f goes while victim/precious stays.
    const Outcome r = run({"clear", "--folder", root + "W/cache", "--folder", root + "victim/../W"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("reached through a link that belongs to another user")) << r.err.toStdString();
    EXPECT_TRUE(exists("victim/precious"));
    EXPECT_FALSE(exists("W/f"));
}

TEST_F(CliTest, GivenFoldersReplaceTheConfiguredOnesAndRelativeOnesAreMadeAbsolute)
{
    makeTwoWatchedFolders();
    configure({root + "W"});
    // The tool starts in root, so ./V/../V means root's V. The output shows it absolute and with
    // the detour removed.
    const Outcome list = run({"list", "--folder", "./V/../V"}, root);
    EXPECT_EQ(list.out, QFile::encodeName(root) + "V/v\n");
    EXPECT_EQ(run({"clear", "--folder", "V"}, root).exitCode, 0);
    EXPECT_FALSE(exists("V/v"));
    // W is configured but not given, so it must be left alone.
    EXPECT_TRUE(exists("W/z.txt"));
}

TEST_F(CliTest, AMissingGivenFolderIsAnErrorAndNothingIsRemoved)
{
    makeTwoWatchedFolders();
    configure({root + "W"});
    // A name that does not exist, a file where a folder is needed, and an empty name all get the
    // same error.
    for (const QString& bad : {root + "missing", root + "W/z.txt", QString()}) {
        // The good folder stands first, so a tool that cleared each folder as it read the
        // arguments would already have emptied V before it met the bad one.
        const Outcome r = run({"clear", "--folder", root + "V", "--folder", bad});
        EXPECT_EQ(r.exitCode, 2) << bad.toStdString();
        EXPECT_TRUE(r.err.contains("not an existing folder")) << r.err.toStdString();
        EXPECT_TRUE(exists("V/v"));
        EXPECT_TRUE(exists("W/z.txt"));
    }
}

TEST_F(CliTest, UsageErrorsAndNoFolderExitWithTwo)
{
    makeFolder("W");
    makeFile("W/f");
    struct Case {
        QStringList arguments;
        const char* message;
    };
    // Nothing is configured yet.
    for (const Case& c : std::vector<Case>{{{}, "exactly one command"},
                                           {{"frob"}, "unknown command"},
                                           {{"status", "--no-wait"}, "--no-wait goes with clear only"},
                                           {{"status", "--\x1b[2J"}, "Unknown option '\\x1b[2J'"},
                                           {{"status", "list"}, "exactly one command"},
                                           {{"status", "--bogus"}, "Unknown option"},
                                           {{"status", "-0", "--folder", root + "W"}, "-0 goes with list only"},
                                           {{"list", "--folder"}, "Missing value"},
                                           {{"list", "--exclude", "", "--folder", root + "W"}, "non-empty"},
                                           {{"clear", "--folder", "/"}, "root folder"},
                                           {{"status", "--help-all"}, "Unknown option"},
                                           {{"status"}, "no folder is configured"},
                                           {{"clear"}, "no folder is configured"}}) {
        // Run before configure() is called, because the last two rows expect to find no configured
        // folder. A control character in an unknown option is shown as the text \x1b and is not
        // sent to the terminal.
        const Outcome r = run(c.arguments);
        EXPECT_EQ(r.exitCode, 2) << c.arguments.join(' ').toStdString();
        // A usage error leaves standard output empty, so a script that reads it gets no half
        // answer.
        EXPECT_EQ(r.out, "") << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << c.arguments.join(' ').toStdString() << ": " << r.err.toStdString();
    }
    EXPECT_TRUE(exists("W/f"));

    // The root folder is refused with the same status when it comes from the settings as when it
    // is given with --folder.
    configure({"/"});
    const Outcome configuredRoot = run({"clear"});
    EXPECT_EQ(configuredRoot.exitCode, 2);
    EXPECT_TRUE(configuredRoot.err.contains("root folder"));
}

TEST_F(CliTest, WhatIsInUseIsNeitherCountedNorClearedAndListKeptSaysWhy)
{
    makeTwoWatchedFolders();
    configure({root + "W"}, {"log"});
    // Another process holds y open from here until release() is called.
    HoldingChild child(QFile::encodeName(root + "W/a/b/y").toStdString(), HoldingChild::Hold::Open);
    // Without this wait the first scan could run before the file is open.
    ASSERT_TRUE(child.ready());
    const QByteArray r = QFile::encodeName(root);

    // z.txt and the name with a newline remain. An open file also takes the folders above it off
    // the count, which an excluded file does not: with --no-keep-open below, y returns and brings
    // W/a and W/a/b with it.
    EXPECT_EQ(run({"status"}).out, "2 file(s)\n");
    EXPECT_EQ(run({"list"}).out, "'" + r + "W/new'$'\\n''line'\n" + r + "W/z.txt\n");
    // Each line is the reason, a tab and the path.
    EXPECT_EQ(run({"list", "--kept"}).out, "excluded\t" + r + "W/a/a.log\nopen\t" + r + "W/a/b/y\n");
    EXPECT_EQ(run({"list", "--kept", "-0"}).out,
              "excluded\t" + r + "W/a/a.log" + '\0' + "open\t" + r + "W/a/b/y" + '\0');
    EXPECT_EQ(run({"status", "--no-keep-open"}).out, "3 file(s) in 2 folder(s)\n");

    const Outcome cleared = run({"clear"});
    EXPECT_EQ(cleared.exitCode, 0) << "what stays is no failure";
    // Just the open file is counted as kept; a.log stays as well but is excluded, not in use.
    EXPECT_EQ(cleared.err, "scratchwell-cli: kept 1 entry in use; 'scratchwell-cli list --kept' lists them\n");
    EXPECT_TRUE(exists("W/a/b/y"));
    EXPECT_FALSE(exists("W/z.txt"));

    // Once y is closed it is an ordinary entry again, so the next clear removes it together with
    // W/a/b.
    child.release();
    EXPECT_EQ(run({"list", "--kept"}).out, "excluded\t" + r + "W/a/a.log\n");
    const Outcome again = run({"clear"});
    EXPECT_EQ(again.exitCode, 0);  // W/a/ stays for the excluded file: no failure either
    EXPECT_EQ(again.err, "") << "an excluded file is not said to be kept";
    EXPECT_FALSE(exists("W/a/b"));
}

TEST_F(CliTest, ALiveServersSocketStaysAndAStaleSocketIsCleared)
{
    // A real server (Python's) listening on a socket in the watched folder, beside the file of
    // a socket whose server has ended.
    makeFolder("W/agent");
    configure({root + "W"});
    const QString live = root + "W/agent/live.sock";
    QProcess server;
    // Closing a bound Unix socket leaves its file behind, which is how stale.sock comes about. The
    // server prints ready only after listen(), and then stays alive until its input is closed.
    server.start("python3", {"-c",
                             "import os, socket, sys\n"
                             "stale = socket.socket(socket.AF_UNIX); stale.bind(sys.argv[2]); stale.close()\n"
                             "s = socket.socket(socket.AF_UNIX); s.bind(sys.argv[1]); s.listen()\n"
                             "print('ready', flush=True); sys.stdin.read()",
                             live, root + "W/stale.sock"});
    // Output may arrive in pieces, so this waits for a whole line and gives up when 30 seconds
    // pass without any output.
    while (!server.canReadLine() && server.waitForReadyRead(30000)) {
    }
    ASSERT_EQ(server.readLine(), "ready\n") << server.readAllStandardError().toStdString();
    ASSERT_TRUE(exists("W/stale.sock"));

    // Only the live socket is reported as open; the stale one is missing from the list because it
    // is up for removal.
    EXPECT_EQ(run({"list", "--kept"}).out, "open\t" + QFile::encodeName(live) + "\n");
    const Outcome cleared = run({"clear"});
    EXPECT_EQ(cleared.exitCode, 0);
    EXPECT_EQ(cleared.err, "scratchwell-cli: kept 1 entry in use; 'scratchwell-cli list --kept' lists them\n");
    EXPECT_TRUE(exists("W/agent/live.sock"));
    EXPECT_FALSE(exists("W/stale.sock"));

    // End of input ends the server, but its socket file remains and is now stale too, so the next
    // clear takes it and the folder around it.
    server.closeWriteChannel();
    ASSERT_TRUE(server.waitForFinished(30000));
    const Outcome afterwards = run({"clear"});
    EXPECT_EQ(afterwards.err, "");
    EXPECT_FALSE(exists("W/agent"));
}

TEST_F(CliTest, TheHelpSaysWhenOpenFilesCannotBeSeen)
{
    // In a sandbox with a pid namespace of its own (bubblewrap's), nothing outside can be seen.
    const char* note = "sees\nno program outside it";
    const Outcome here = run({"--help"});
    EXPECT_EQ(here.exitCode, 0);
    // Process 2 is kthreadd only in the system's first pid namespace. Elsewhere, in a container
    // for instance, the note may rightly appear without the sandbox, so its absence is checked
    // only when that name is found.
    QFile kthreadd("/proc/2/comm");
    if (kthreadd.open(QIODevice::ReadOnly) && kthreadd.readAll() == "kthreadd\n") {
        EXPECT_FALSE(here.out.contains(note));
    }
    QProcess sandbox;
    // The sandbox shares the whole file system but has its own pid namespace and a /proc to match,
    // so process visibility is what differs from the run above.
    sandbox.start("bwrap", {"--dev-bind", "/", "/", "--unshare-pid", "--proc", "/proc", SCRATCHWELL_CLI, "--help"});
    if (!sandbox.waitForFinished(60000) || sandbox.exitCode() != 0)
        GTEST_SKIP() << "bubblewrap cannot make a sandbox here: " << sandbox.readAllStandardError().toStdString();
    const QByteArray help = sandbox.readAllStandardOutput();
    EXPECT_TRUE(help.contains(note)) << help.toStdString();
    // The text before "Commands:" must be the same in both runs, so the note has to come later.
    EXPECT_TRUE(help.startsWith(here.out.left(here.out.indexOf("Commands:"))));
}

TEST_F(CliTest, KeepNewerKeepsRecentEntriesAndOverridesTheSetting)
{
    makeTwoWatchedFolders();
    const QByteArray r = QFile::encodeName(root);
    // Everything here was made a moment ago.
    configure({root + "V"}, {}, "KeepNewerThanMinutes=5\n");
    // v is only moments old, within the configured 5 minutes, so it does not count as something to
    // clear.
    EXPECT_EQ(run({"status"}).out, "Folders empty\n");
    EXPECT_EQ(run({"list", "--kept"}).out, "newer\t" + r + "V/v\n");
    // A value of 0 on the command line switches the configured age off for this run.
    EXPECT_EQ(run({"status", "--keep-newer", "0"}).out, "1 file(s)\n");
    const Outcome keptNewer = run({"clear"});
    // Entries kept for their age are mentioned on standard error, but they are no failure.
    EXPECT_EQ(keptNewer.exitCode, 0);
    EXPECT_EQ(
        keptNewer.err,
        "scratchwell-cli: kept 1 entry changed in the last 5 minutes; 'scratchwell-cli list --kept' lists them\n");
    EXPECT_TRUE(exists("V/v"));

    // Writes the settings again without an age, so that the next lines show the option working
    // alone and then a clear with no age at all.
    configure({root + "V"});
    EXPECT_EQ(run({"status", "--keep-newer", "60"}).out, "Folders empty\n");
    EXPECT_EQ(run({"clear"}).exitCode, 0);
    EXPECT_FALSE(exists("V/v"));
}

TEST_F(CliTest, KeepOptionsRefuseBadValues)
{
    makeFolder("W");
    // The largest age accepted is 525600 minutes, which is 365 * 24 * 60; one more is refused.
    // --kept is refused as well with commands other than list.
    for (const QStringList& arguments : std::vector<QStringList>{{"status", "--keep-newer", "-1"},
                                                                 {"status", "--keep-newer", "soon"},
                                                                 {"status", "--keep-newer", ""},
                                                                 {"status", "--keep-newer", " 5"},
                                                                 {"status", "--keep-newer", "525601"},
                                                                 {"status", "--kept"},
                                                                 {"clear", "--kept"}}) {
        // A valid folder is added so that the bad option is the only thing left to complain about.
        const Outcome r = run(arguments + QStringList{"--folder", root + "W"});
        EXPECT_EQ(r.exitCode, 2) << arguments.join(' ').toStdString();
        // "--ke" begins both --kept and --keep-newer, so one check confirms that the message names
        // the option.
        EXPECT_TRUE(r.err.contains("--ke")) << r.err.toStdString();
    }
    EXPECT_EQ(run({"status", "--keep-newer", "525600", "--folder", root + "W"}).exitCode, 0);
}

// Counts the stat calls of one run with strace: all of them, or those naming the tree.
class CliStatTest : public CliTest {
protected:
    int statCalls(const QStringList& arguments, bool namingTheTree) const
    {
        QTemporaryDir out;
        // strace writes to a file of its own, so its lines do not mix with what the tool prints.
        const QString log = out.path() + "/strace";
        QStringList command{"-f", "-qq", "-o", log, "-e", "trace=%stat,%lstat,%fstat,%%stat"};
        // -c prints a summary table, which is enough for a total. -y adds the path behind each
        // descriptor, so that a call on an open folder can be matched to the tree as well.
        if (!namingTheTree) command.prepend("-c");
        else
            command.prepend("-y");
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", config.path());
        // LeakSanitizer stops threads with ptrace, which a traced process cannot do.
        if (env.contains("ASAN_OPTIONS")) env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
        process.setProcessEnvironment(env);
        process.start("strace", command + QStringList{SCRATCHWELL_CLI} + arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        QFile file(log);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        int calls = 0;
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (namingTheTree) {
                // root is the test's temporary folder, so matching it leaves out the calls made
                // for libraries and settings.
                if (line.contains(QFile::encodeName(root).constData())) ++calls;
            } else if (line.endsWith(" total")) {
                // The columns of the total row are share of time, seconds, microseconds per call
                // and calls, so the count is at index 3. An errors column, when there is one,
                // comes after it and does not shift it.
                calls = line.simplified().split(' ').at(3).toInt();
            }
        }
        return calls;
    }

    static bool straceWorks()
    {
        QProcess probe;
        probe.start("strace", {"-qq", "-o", "/dev/null", "true"});
        // False both when strace is not installed and when it may not trace here, so a caller can
        // skip in either case.
        return probe.waitForFinished(20000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
    }
};

TEST_F(CliStatTest, WithoutAnAgeTheScanStatsNoEntry)
{
    if (!straceWorks()) GTEST_SKIP() << "strace cannot trace here (ptrace not permitted)";
    // Two trees alike but for the number of files in them.
    for (const char* folder : {"small/a", "large/a"}) makeFolder(folder);
    // The trees differ by 995 files. Even one stat call for each file would therefore show clearly
    // in the difference between the two counts.
    for (int n = 0; n < 5; ++n) makeFile(QString("small/a/f%1").arg(n));
    for (int n = 0; n < 1000; ++n) makeFile(QString("large/a/f%1").arg(n));
    const auto scan = [&](const char* folder, const QStringList& options) {
        return QStringList{"status", "--folder", root + folder} + options;
    };
    // --no-keep-open leaves out the search for open files, so this pair measures the scan alone.
    const int small = statCalls(scan("small", {"--no-keep-open"}), false);
    const int large = statCalls(scan("large", {"--no-keep-open"}), false);
    EXPECT_EQ(large, small) << "the age option off: no stat call for any entry";
    // Keeping open files reads each folder's device once, never an entry's.
    EXPECT_EQ(statCalls(scan("large", {}), true), statCalls(scan("small", {}), true));
    // With an age each entry is read once.
    EXPECT_GE(statCalls(scan("large", {"--no-keep-open", "--keep-newer", "5"}), false), large + 1000);
}

TEST_F(CliTest, HelpAndVersion)
{
    const Outcome help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* word :
         {"status", "list", "clear", "--folder", "--exclude", "-0", "--kept", "--keep-newer", "--no-keep-open"})
        EXPECT_TRUE(help.out.contains(word)) << word;
    EXPECT_FALSE(help.out.contains("--help-all"));
    const Outcome version = run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // Compared in full, so nothing else may be printed along with the version.
    EXPECT_EQ(version.out, QByteArray("scratchwell-cli ") + SCRATCHWELL_VERSION + "\n");
}

// In a German locale the tool speaks German, its help included, and the names in its messages
// stay the bytes they are on disk.
TEST_F(CliTest, MessagesFollowTheLanguage)
{
    // Like run(), but with a chosen locale. LC_ALL overrides the other locale variables, and
    // LANGUAGE is emptied because it could otherwise still decide the language of the messages.
    const auto runIn = [this](const char* locale, const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", config.path());
        env.insert("LC_ALL", locale);
        env.insert("LANGUAGE", "");
        process.setProcessEnvironment(env);
        process.start(SCRATCHWELL_CLI, arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        return Outcome{process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
    };
    // The relative folder produces the warning that the status row looks for, while W keeps that
    // run successful.
    configure({"relative/tmp", root + "W"});
    makeFolder("W");
    struct Case {
        QStringList arguments;
        int exitCode;
        const char* english;
        const char* german;
    };
    const Case cases[] = {
        {{"frob"}, 2, "unknown command 'frob'", "unbekannter Befehl 'frob'"},
        {{"status"},
         0,
         "ignoring watched folder 'relative/tmp': not an absolute path",
         "überwachter Ordner 'relative/tmp' wird übergangen: kein absoluter Pfad"},
        {{"--help"},
         0,
         "Watch this folder instead of the configured ones",
         "Diesen Ordner statt der eingerichteten überwachen"},
    };
    for (const Case& c : cases) {
        const Outcome english = runIn("C.UTF-8", c.arguments);
        const Outcome german = runIn("de_DE.UTF-8", c.arguments);
        EXPECT_EQ(english.exitCode, c.exitCode);
        EXPECT_EQ(german.exitCode, c.exitCode);
        // Help goes to standard output and errors to standard error, so both streams are searched.
        EXPECT_TRUE((english.err + english.out).contains(c.english)) << english.err.toStdString();
        EXPECT_TRUE((german.err + german.out).contains(c.german)) << german.err.toStdString();
        // The English text must be gone as well: a message printed in both languages would pass
        // the check before this one.
        EXPECT_FALSE((german.err + german.out).contains(c.english)) << german.err.toStdString();
    }
}

}  // namespace
