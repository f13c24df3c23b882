#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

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
        root = tree.path() + "/";
    }

    Outcome run(const QStringList& arguments, const QString& workingFolder = {}) const
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", config.path());
        process.setProcessEnvironment(env);
        if (!workingFolder.isEmpty()) process.setWorkingDirectory(workingFolder);
        process.start(SCRATCHWELL_CLI, arguments);
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        return {process.exitCode(), process.readAllStandardOutput(), process.readAllStandardError()};
    }

    // The settings the desktop program would have written.
    void configure(const QStringList& folders, const QStringList& exclusions = {}) const
    {
        QDir().mkpath(config.path() + "/Scratchwell");
        QFile ini(config.path() + "/Scratchwell/Scratchwell.ini");
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        QByteArray text = "[Options]\nFolderCount=" + QByteArray::number(folders.size()) + "\n";
        for (int n = 0; n < folders.size(); ++n)
            text += "TempFolder" + QByteArray::number(n + 1) + "=" + folders[n].toUtf8() + "\n";
        text += "ExclusionCount=" + QByteArray::number(exclusions.size()) + "\n";
        for (int n = 0; n < exclusions.size(); ++n)
            text += "Exclusion" + QByteArray::number(n + 1) + "=" + exclusions[n].toUtf8() + "\n";
        ini.write(text);
    }

    void makeFolder(const QString& path) const { ASSERT_TRUE(QDir().mkpath(root + path)); }
    void makeFile(const QString& path) const
    {
        QFile file(root + path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    }
    bool exists(const QString& path) const
    {
        struct stat st {};
        return ::lstat(QFile::encodeName(root + path).constData(), &st) == 0;
    }

    // W/ holds a/ (with b/ and a.log inside), z.txt and "new\nline"; V/ holds v.
    void makeTwoWatchedFolders() const
    {
        makeFolder("W/a/b");
        makeFolder("V");
        makeFile("W/a/a.log");
        makeFile("W/a/b/y");
        makeFile("W/z.txt");
        makeFile("W/new\nline");
        makeFile("V/v");
    }

    QTemporaryDir config;
    QTemporaryDir tree;
    QString root;
};

TEST_F(CliTest, StatusPrintsTheTraySentence)
{
    makeTwoWatchedFolders();
    configure({root + "W/", root + "V"}, {"log"});
    const Outcome all = run({"status"});
    EXPECT_EQ(all.exitCode, 0);
    EXPECT_EQ(all.out, "4 file(s) in 2 folder(s)\n");
    EXPECT_EQ(all.err, "");

    struct Case {
        QStringList arguments;
        QByteArray line;
    };
    makeFolder("empty");
    makeFolder("onlyFolders/x");
    makeFolder("onlyFolders/y");
    for (const Case& c : std::vector<Case>{{{"status", "--folder", root + "empty"}, "Folders empty\n"},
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
    configure({"", "relative/tmp", root + "gone", root + "W"});
    const Outcome r = run({"status"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "1 file(s)\n");
    EXPECT_TRUE(r.err.contains("ignoring watched folder '': not an absolute path")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("ignoring watched folder 'relative/tmp': not an absolute path"));
    EXPECT_TRUE(r.err.contains("watched folder '" + (root + "gone").toUtf8() + "' does not exist"));
    EXPECT_FALSE(r.err.contains("/W'"));
}

TEST_F(CliTest, ListPrintsFoldersThenFilesAsBytes)
{
    makeTwoWatchedFolders();
    configure({root + "W", root + "V"}, {"log"});
    const QByteArray r = QFile::encodeName(root);
    const QByteArrayList expected = {r + "W/a/", r + "W/a/b/", r + "W/new\nline", r + "W/z.txt", r + "V/v", r + "W/a/b/y"};

    const Outcome lines = run({"list"});
    EXPECT_EQ(lines.exitCode, 0);
    EXPECT_EQ(lines.out, expected.join('\n') + '\n');

    const Outcome nul = run({"list", "-0"});
    EXPECT_EQ(nul.exitCode, 0);
    EXPECT_EQ(nul.out, expected.join('\0') + '\0');
}

TEST_F(CliTest, ListKeepsNamesThatAreNotUtf8)
{
    makeFolder("W");
    const QByteArray name = QFile::encodeName(root) + "W/\xff\xfe";
    ASSERT_EQ(::close(::creat(name.constData(), 0644)), 0);
    const Outcome r = run({"list", "-0", "--folder", root + "W"});
    EXPECT_EQ(r.out, name + '\0');
    EXPECT_EQ(run({"clear", "--folder", root + "W"}).exitCode, 0);
    EXPECT_EQ(run({"list", "--folder", root + "W"}).out, "");
}

TEST_F(CliTest, ClearRemovesEverythingFoundAndKeepsTheWatchedFolders)
{
    makeTwoWatchedFolders();
    configure({root + "W", root + "V"});
    const Outcome r = run({"clear"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(exists("W"));
    EXPECT_TRUE(exists("V"));
    EXPECT_EQ(run({"status"}).out, "Folders empty\n");
}

TEST_F(CliTest, ClearReportsWhatStayedAndExitsWithOne)
{
    makeTwoWatchedFolders();
    configure({root + "W"}, {"log"});
    const Outcome r = run({"clear"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "One file or folder could NOT be removed!!\n\nCause: Directory not empty...\n");
    EXPECT_TRUE(exists("W/a/a.log"));
    EXPECT_FALSE(exists("W/a/b"));
    EXPECT_FALSE(exists("W/z.txt"));
}

TEST_F(CliTest, GivenFoldersReplaceTheConfiguredOnesAndRelativeOnesAreMadeAbsolute)
{
    makeTwoWatchedFolders();
    configure({root + "W"});
    const Outcome list = run({"list", "--folder", "./V/../V"}, root);
    EXPECT_EQ(list.out, QFile::encodeName(root) + "V/v\n");
    EXPECT_EQ(run({"clear", "--folder", "V"}, root).exitCode, 0);
    EXPECT_FALSE(exists("V/v"));
    EXPECT_TRUE(exists("W/z.txt"));
}

TEST_F(CliTest, AMissingGivenFolderIsAnErrorAndNothingIsRemoved)
{
    makeTwoWatchedFolders();
    configure({root + "W"});
    for (const QString& bad : {root + "missing", root + "W/z.txt", QString()}) {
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
                                           {{"status", "list"}, "exactly one command"},
                                           {{"status", "--bogus"}, "Unknown option"},
                                           {{"status", "-0", "--folder", root + "W"}, "-0 goes with list only"},
                                           {{"list", "--folder"}, "Missing value"},
                                           {{"list", "--exclude", "", "--folder", root + "W"}, "non-empty"},
                                           {{"clear", "--folder", "/"}, "root folder"},
                                           {{"status"}, "no folder is configured"},
                                           {{"clear"}, "no folder is configured"}}) {
        const Outcome r = run(c.arguments);
        EXPECT_EQ(r.exitCode, 2) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(r.out, "") << c.arguments.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(c.message)) << c.arguments.join(' ').toStdString() << ": " << r.err.toStdString();
    }
    EXPECT_TRUE(exists("W/f"));

    configure({"/"});
    const Outcome configuredRoot = run({"clear"});
    EXPECT_EQ(configuredRoot.exitCode, 2);
    EXPECT_TRUE(configuredRoot.err.contains("root folder"));
}

TEST_F(CliTest, HelpAndVersion)
{
    const Outcome help = run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* word : {"status", "list", "clear", "--folder", "--exclude", "-0"})
        EXPECT_TRUE(help.out.contains(word)) << word;
    const Outcome version = run({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out, QByteArray("scratchwell-cli ") + SCRATCHWELL_VERSION + "\n");
}

}  // namespace
