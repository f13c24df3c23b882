// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileSizes.h"

#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using scratchwell::ReadFileSizes;

namespace {

// ftruncate sets the length without writing data, so a file of 3,000,000,000 bytes costs almost no
// disk space. A failing step ends the program, since sizes of files that were not made would prove
// nothing. The path comes back so that a call can stand inside a list of paths.
std::string makeFile(const std::string& path, off_t size)
{
    const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0 || ::ftruncate(fd, size) != 0) qFatal("cannot make %s", path.c_str());
    ::close(fd);
    return path;
}

}  // namespace

class FileSizesTest final : public QObject {
    Q_OBJECT

private slots:
    // Sizes as lstat gives them; a link is sized itself; what is gone is -1.
    void sizesTheEntriesThemselves()
    {
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString() + "/";
        ::mkdir((root + "sub").c_str(), 0700);
        const std::string big = makeFile(root + "big", 3'000'000'000);  // beyond 32 bits, sparse
        const std::string bad = makeFile(root + "bad\xff name", 5);
        const std::string link = root + "link";
        QCOMPARE(::symlink(big.c_str(), link.c_str()), 0);
        const std::string dangling = root + "sub/dangling";
        QCOMPARE(::symlink("/nowhere/at/all", dangling.c_str()), 0);

        const std::vector<std::string> paths = {
            big, root + "gone", bad, link, dangling, root + "nofolder/file", makeFile(root + "sub/empty", 0)};
        // In the order of the paths: a link counts the characters of its target, so the first link
        // gives the length of big's path and the dangling one 15, the length of "/nowhere/at/all".
        const std::vector<std::int64_t> expected = {
            3'000'000'000, -1, 5, static_cast<std::int64_t>(big.size()), 15, -1, 0};
        QCOMPARE(ReadFileSizes(paths), expected);
        QVERIFY(ReadFileSizes({}).empty());
    }

    // A long list is shared among workers; the result is the same as one by one.
    void longListsAgreeWithOneByOne()
    {
        QTemporaryDir dir;
        const std::string root = dir.path().toStdString() + "/";
        std::vector<std::string> paths;
        for (int folder = 0; folder < 7; ++folder) {
            const std::string sub = root + "f" + std::to_string(folder) + "/";
            ::mkdir(sub.c_str(), 0700);
            // 21,007 files in all. The remainder gives neighbours different sizes (in f0, file 1
            // has 31 bytes and file 2 has 62), so a size put in the wrong place would show.
            for (int i = 0; i < 3001; ++i) paths.push_back(makeFile(sub + std::to_string(i), (i * 31 + folder) % 5000));
        }
        paths.push_back(root + "f3/gone");
        paths.push_back(root + "f0/0");  // back to an earlier folder
        std::vector<std::int64_t> expected;
        for (const std::string& path : paths) {
            struct stat info {};
            expected.push_back(::lstat(path.c_str(), &info) == 0 ? info.st_size : -1);
        }
        QCOMPARE(ReadFileSizes(paths), expected);
    }
};

// A core application is enough; no display is needed.
QTEST_GUILESS_MAIN(FileSizesTest)
#include "FileSizesTest.moc"
