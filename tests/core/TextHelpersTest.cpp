// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextHelpers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <cstdint>
#include <limits>
#include <vector>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace scratchwell;

namespace {

// Sets the default locale for one test and puts the previous one back.
class LocaleScope final {
public:
    // previous_ is initialised before this body runs, so it already holds the old default when the
    // new one is set.
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(previous_); }
    LocaleScope(const LocaleScope&) = delete;
    LocaleScope& operator=(const LocaleScope&) = delete;

private:
    // A default-constructed QLocale takes the default locale of that moment, which is how the old
    // one is remembered.
    QLocale previous_;
};

struct SizeCase {
    std::int64_t bytes;
    QString english;
    QString german;
};

// Bytes are shown up to 999, kB from 1000 and MB from 1000000, with no larger unit. The unit is
// chosen before rounding: 999999 / 1000 = 999.999 becomes "1,000.00 kB", not "1.00 MB". Negative
// sizes give an empty text.
const std::vector<SizeCase> sizeCases = {
    {0, "0 Byte", "0 Byte"},
    {1, "1 Bytes", "1 Bytes"},
    {512, "512 Bytes", "512 Bytes"},
    {999, "999 Bytes", "999 Bytes"},
    {1000, "1.00 kB", "1,00 kB"},
    {1004, "1.00 kB", "1,00 kB"},
    {1005, "1.01 kB", "1,01 kB"},  // half rounds up
    {1500, "1.50 kB", "1,50 kB"},
    {999994, "999.99 kB", "999,99 kB"},
    {999999, "1,000.00 kB", "1.000,00 kB"},
    {1000000, "1.00 MB", "1,00 MB"},
    {1048576, "1.05 MB", "1,05 MB"},
    {12345678, "12.35 MB", "12,35 MB"},
    {2147483647, "2,147.48 MB", "2.147,48 MB"},
    {2147483648, "2,147.48 MB", "2.147,48 MB"},
    {4294967296, "4,294.97 MB", "4.294,97 MB"},
    {1234567890123456, "1,234,567,890.12 MB", "1.234.567.890,12 MB"},
    {std::numeric_limits<std::int64_t>::max(), "9,223,372,036,854.78 MB", "9.223.372.036.854,78 MB"},
    {-1, "", ""},
    {std::numeric_limits<std::int64_t>::min(), "", ""},
};

}  // namespace

TEST(FormatSize, EnglishLocale)
{
    // The scope needs a name: an unnamed one would be destroyed at the end of this statement and
    // the locale put back before the checks.
    const LocaleScope scope(QLocale(QLocale::English, QLocale::UnitedStates));
    for (const SizeCase& c : sizeCases) EXPECT_EQ(FormatSize(c.bytes), c.english) << c.bytes;
}

TEST(FormatSize, GermanLocaleUsesItsGroupingAndDecimalCharacters)
{
    const LocaleScope scope(QLocale(QLocale::German, QLocale::Germany));
    for (const SizeCase& c : sizeCases) EXPECT_EQ(FormatSize(c.bytes), c.german) << c.bytes;
}

// Qt's C locale leaves out group separators by default, so this fails if FormatSize() relies on
// the locale's own number options.
TEST(FormatSize, CLocaleStillGroupsThousands)
{
    const LocaleScope scope(QLocale::c());
    EXPECT_EQ(FormatSize(999999), "1,000.00 kB");
    EXPECT_EQ(FormatSize(2147483647), "2,147.48 MB");
}

// Positions count from 1, and 0 means not found. FolderPart() keeps everything up to and including
// the last slash, NamePart() what follows it. Without a slash both give the whole text: "file.txt"
// has position 0 and comes back twice.
TEST(PathParts, LastIndexOfFolderPartNamePart)
{
    struct Case {
        QString path;
        int lastSlash;
        QString folder;
        QString name;
    };
    // The row with accented letters expects 14, counted in QString characters; counted in UTF-8
    // bytes the slash would be at 18.
    const std::vector<Case> cases = {
        {"/tmp/sub/file.txt", 9, "/tmp/sub/", "file.txt"},
        {"/tmp/sub/", 9, "/tmp/sub/", "/tmp/sub/"},  // a folder path: its name is the whole path
        {"file.txt", 0, "file.txt", "file.txt"},
        {"/", 1, "/", "/"},
        {"/file", 1, "/", "file"},
        {"", 0, "", ""},
        {"/tmp/a\\b.txt", 5, "/tmp/", "a\\b.txt"},  // a backslash is a character of the name
        {"/tmp/Ünï cødé/ß.txt", 14, "/tmp/Ünï cødé/", "ß.txt"},
        {"relative/dir/x", 13, "relative/dir/", "x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LastIndexOf(c.path, "/"), c.lastSlash) << c.path.toStdString();
        EXPECT_EQ(FolderPart(c.path), c.folder) << c.path.toStdString();
        EXPECT_EQ(NamePart(c.path), c.name) << c.path.toStdString();
    }
}

// The second argument must be exactly one character: "bc" and "" give 0 even though "bc" occurs in
// the text. Case matters, and "." is an ordinary character, not a pattern.
TEST(PathParts, LastIndexOfMatchesOneCharacterExactly)
{
    struct Case {
        QString text;
        QString character;
        int expected;
    };
    const std::vector<Case> cases = {
        {"abcabc", "c", 6}, {"abcabc", "a", 4}, {"abcabc", "A", 0}, {"ABC", "a", 0},
        {"abc", "bc", 0},   {"abc", "", 0},     {"", "a", 0},       {"a.b.c", ".", 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LastIndexOf(c.text, c.character), c.expected)
            << c.text.toStdString() << " / " << c.character.toStdString();
}

// Texts are compared exactly, including the blank at the end of those for 6 and 12.
TEST(ShellErrorText, EveryCodeExactly)
{
    const std::vector<std::pair<int, QString>> texts = {
        {0, "The file could not be run due to insufficient system memory or a corrupt program file"},
        {2, "File Not Found"},
        {3, "Invalid Path"},
        {5, "Sharing or protection error"},
        {6, "Separate data segments are required for each task "},
        {8, "Insufficient memory to run the program"},
        {10, "Incorrect Windows version"},
        {11, "Invalid Program File"},
        {12, "Program file requires a different operating System "},
        {13, "Program requires MS-DOS 4.0"},
        {14, "Unknown program file type"},
        {15, "Windows prgram does not support protected memory mode"},
        {16, "Invalid use of data segments when loading a second instance of a program"},
        {19, "Attempt to run a compressed program file"},
        {20, "Invalid dynamic link library"},
        {21, "Program requires Windows 32-bit extensions"},
        {31, "No application found for this file"},
    };
    // Marks the codes the table covers, so the loop below can demand an empty text for the rest.
    // The size must stay above the largest listed code, now 31.
    std::vector<bool> known(64, false);
    for (const auto& [code, text] : texts) {
        EXPECT_EQ(ShellErrorText(code), text) << code;
        known[static_cast<std::size_t>(code)] = true;
    }
    for (int code = -1; code < 64; ++code) {
        // The sign is tested first because -1 cast to size_t would index far outside the vector.
        if (code < 0 || !known[static_cast<std::size_t>(code)]) {
            EXPECT_EQ(ShellErrorText(code), QString()) << code;
        }
    }
    EXPECT_EQ(ShellErrorText(33), QString());
    EXPECT_EQ(ShellErrorText(std::numeric_limits<int>::max()), QString());
}

class FolderExistsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp() keeps the test body from running on a half-built tree.
        ASSERT_TRUE(dir.isValid());
        root = dir.path();
        ASSERT_TRUE(QDir(root).mkpath("folder/sub"));
        ASSERT_TRUE(QDir(root).mkpath("spaced name/ünï"));
        QFile file(root + "/file.txt");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Link targets are relative and resolve from the folder the link lies in, so they work
        // wherever the temporary folder is made. "missing" is never created, which leaves the
        // third link dangling.
        ASSERT_EQ(::symlink("folder", QFile::encodeName(root + "/link-to-folder").constData()), 0);
        ASSERT_EQ(::symlink("file.txt", QFile::encodeName(root + "/link-to-file").constData()), 0);
        ASSERT_EQ(::symlink("missing", QFile::encodeName(root + "/dangling").constData()), 0);
    }

    QTemporaryDir dir;
    QString root;
};

TEST_F(FolderExistsTest, TrueOnlyForFoldersAndTheCurrentFolderStays)
{
    struct Case {
        QString path;  // relative to the temporary folder unless absolute
        bool expected;
    };
    // In the last row the text before the NUL names a real folder, so a path cut at the NUL would
    // wrongly give true.
    const std::vector<Case> cases = {
        {"folder", true},
        {"folder/", true},
        {"folder/sub/", true},
        {"spaced name/ünï/", true},
        {"file.txt", false},
        {"file.txt/", false},
        {"missing", false},
        {"missing/", false},
        {"link-to-folder", true},  // opening follows the link, as entering a folder does
        {"link-to-file", false},
        {"dangling", false},
        {QString("folder") + QChar(u'\0') + "junk", false},
    };
    // The current folder belongs to the whole process, so it is compared after each call, whatever
    // the answer was.
    const QString before = QDir::currentPath();
    for (const Case& c : cases) {
        EXPECT_EQ(FolderExists(root + "/" + c.path), c.expected) << c.path.toStdString();
        EXPECT_EQ(QDir::currentPath(), before) << c.path.toStdString();
    }
    EXPECT_FALSE(FolderExists(QString()));
    EXPECT_TRUE(FolderExists("/"));
    EXPECT_EQ(QDir::currentPath(), before);
}

TEST_F(FolderExistsTest, RelativePathsAreResolvedFromTheCurrentFolder)
{
    const QString before = QDir::currentPath();
    // Changes the current folder for the whole process. The checks that follow are EXPECTs, so a
    // failing one still reaches the line that puts it back.
    ASSERT_TRUE(QDir::setCurrent(root));
    EXPECT_TRUE(FolderExists("folder"));
    EXPECT_TRUE(FolderExists("."));
    EXPECT_FALSE(FolderExists("file.txt"));
    // The system reports the current folder with links resolved, so root is resolved too before
    // comparing.
    EXPECT_EQ(QDir::currentPath(), QDir(root).canonicalPath());
    ASSERT_TRUE(QDir::setCurrent(before));
}

// A folder the user may not read is not one FolderExists can open. Root reads everything, so
// the check runs in a child that gives up root first.
TEST_F(FolderExistsTest, FolderWithoutPermissionIsFalse)
{
    const QByteArray locked = QFile::encodeName(root + "/locked");
    const QByteArray open = QFile::encodeName(root + "/open");
    ASSERT_EQ(::mkdir(locked.constData(), 0000), 0);
    ASSERT_EQ(::mkdir(open.constData(), 0755), 0);
    // QTemporaryDir gives access to its owner alone; without this a child that has given up root
    // could not reach even "open".
    ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), 0755), 0);

    const bool isRoot = ::geteuid() == 0;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit() on every path, so it never unwinds into the parent's
    // fixture, which would delete the temporary folder, and never runs the remaining tests a
    // second time.
    if (child == 0) {
        if (isRoot) {
            const uid_t nobody = 65534;
            // Groups go first and the user last: after setuid() the process no longer has the
            // right to change its groups.
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(3);
        }
        const QString lockedPath = QFile::decodeName(locked);
        const QString openPath = QFile::decodeName(open);
        char before[4096];
        if (::getcwd(before, sizeof before) == nullptr) ::_exit(4);
        // Both answers are needed: a child that could open nothing would also report false for the
        // locked folder, so "open" must give true.
        const bool lockedExists = FolderExists(lockedPath);
        const bool openExists = FolderExists(openPath);
        char after[4096];
        if (::getcwd(after, sizeof after) == nullptr || std::string(before) != after) ::_exit(5);
        ::_exit(!lockedExists && openExists ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // WEXITSTATUS() has a meaning only after a normal exit, so a child killed by a signal has to
    // fail here first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: wrong answer, 3: could not drop root, 4/5: current folder";
    ::chmod(locked.constData(), 0700);
}

// The first NUL decides: "abc", NUL, "def", NUL leaves "abc", and a NUL at the very start leaves
// an empty text. Text without one stays as it is.
TEST(TrimAtNull, CutsTheCallersTextAtTheFirstNul)
{
    struct Case {
        QString text;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"no nul here", "no nul here"},
        {QString(QChar(u'\0')) + "after", ""},
        {QString("abc") + QChar(u'\0') + "def" + QChar(u'\0'), "abc"},
        {QString("path/x") + QChar(u'\0'), "path/x"},
        {"", ""},
        {QString(40000, u'a') + QChar(u'\0') + "tail", QString(40000, u'a')},  // no 16-bit limit
    };
    for (const Case& c : cases) {
        // A copy, because TrimAtNull() changes its argument and the rows are const.
        QString text = c.text;
        const QString& result = TrimAtNull(text);
        EXPECT_EQ(text, c.expected);
        // Compares addresses: an equal text in another object would not do, the result must refer
        // to the argument itself.
        EXPECT_EQ(&result, &text) << "the caller's text itself is cut";
    }
}
