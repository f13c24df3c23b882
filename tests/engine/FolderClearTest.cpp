// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClearReport.h"
#include "ExclusionMatcher.h"
#include "FolderClear.h"
#include "FolderScan.h"
#include "KeepRule.h"
#include "TempTree.h"

#include <sys/resource.h>
#include <cstring>

using scratchwell::ClearFailure;
using scratchwell::ClearFoundEntries;
using scratchwell::ClearReportText;
using scratchwell::ExclusionMatcher;
using scratchwell::ScanWatchedFolders;

namespace {

using Paths = std::vector<std::string>;

// Fixture that runs a scan and a clear as two separate steps, so that a test can change the disk
// or the lists in between and see how the clear copes with what is no longer as it was scanned.
class FolderClearTest : public TempTree {
protected:
    // Fills the fixture's lists from names relative to the temporary tree. The clear works from
    // these lists, so a file made after this call is unknown to it until the next scan.
    void scan(const Paths& watched, const QStringList& exclusions = {})
    {
        watched_ = paths(watched);
        // The matcher lives just for the scan. The clear is given no exclusions: an excluded file
        // is kept because it is absent from the files list, and its folder then fails as not
        // empty.
        const ExclusionMatcher matcher(exclusions);
        ScanWatchedFolders(watched_, matcher, folders, files, scanned_);
    }

    // Clears from the lists as they stand, with neither a keeper nor a progress. Tests that need
    // one of those call ClearFoundEntries themselves.
    std::vector<ClearFailure> clear() const { return ClearFoundEntries(scanned_, folders, files); }

    // Keeps the order of the failures, so comparing with a list of error codes also checks which
    // failure came first.
    static std::vector<int> errors(const std::vector<ClearFailure>& failures)
    {
        std::vector<int> result;
        for (const auto& f : failures) result.push_back(f.error);
        return result;
    }

    // A missing or unreadable folder gives false, so a true result also proves that the folder
    // itself still exists.
    bool isEmptyFolder(const std::string& path) const
    {
        DIR* dir = ::opendir(at(path).c_str());
        if (dir == nullptr) return false;
        int entries = 0;
        while (::readdir(dir) != nullptr) ++entries;
        ::closedir(dir);
        // readdir also returns the entries "." and "..", so an empty folder counts two.
        return entries == 2;
    }

    Paths watched_;
    std::vector<scratchwell::ScannedFolder> scanned_;
    // Folder paths end in a slash, as in "W/sub/", and file paths do not. The watched folders
    // themselves are not listed. Tests compare these two lists and may also overwrite them before
    // a clear.
    scratchwell::FoundPaths folders;
    scratchwell::FoundPaths files;
};

TEST_F(FolderClearTest, RemovesEverythingFoundButKeepsTheWatchedFolders)
{
    for (const char* f : {"W1", "W1/a", "W1/a/b", "W1/.hidden", "W2", "W2/c"}) makeFolder(f);
    for (const char* f : {"W1/f", "W1/a/g", "W1/a/b/h", "W1/.hidden/.i", "W2/c/j", "W2/k"}) makeFile(f);
    ASSERT_EQ(::chmod(at("W1/a/g").c_str(), 0400), 0);  // a read-only file needs no attribute change
    scan({"W1", "W2"});
    // Six files over both watched folders, the hidden one in the hidden folder included.
    ASSERT_EQ(files.size(), 6u);
    EXPECT_TRUE(clear().empty());
    EXPECT_TRUE(isEmptyFolder("W1"));
    EXPECT_TRUE(isEmptyFolder("W2"));
}

TEST_F(FolderClearTest, AWatchedFolderNamedThroughALinkIsClearedWhereTheLinkLeads)
{
    for (const char* f : {"real", "real/sub"}) makeFolder(f);
    makeFile("real/sub/f");
    // The watched path is itself a link. Found paths keep the name W, while the entries that go
    // are those of real/; the link W has to survive like any other watched folder.
    makeLink(at("real"), "W");
    scan({"W"});
    EXPECT_EQ(folders, paths({"W/sub/"}));
    EXPECT_EQ(files, paths({"W/sub/f"}));
    EXPECT_TRUE(clear().empty());
    EXPECT_TRUE(isEmptyFolder("real"));
    EXPECT_TRUE(exists("W"));
}

TEST_F(FolderClearTest, ExcludedFilesStayAndEachFolderAboveThemFailsOnItsOwnLine)
{
    for (const char* f : {"W", "W/a", "W/a/b", "W/c"}) makeFolder(f);
    for (const char* f : {"W/a/b/keep.log", "W/a/b/x.txt", "W/a/y", "W/c/z", "W/SETUP.LOG"}) makeFile(f);
    // The exclusion is written in lower case and without a dot, yet it has to cover SETUP.LOG as
    // well as keep.log.
    scan({"W"}, {"log"});
    const auto failures = clear();
    // Folders go from the deepest up: keep.log holds W/a/b/, which in turn holds W/a/, so one kept
    // file gives two failures. W also stays non-empty, but as a watched folder it is not tried and
    // adds no third one.
    EXPECT_EQ(errors(failures), (std::vector<int>{ENOTEMPTY, ENOTEMPTY}));
    EXPECT_EQ(failures[0].path, at("W/a/b/"));
    EXPECT_EQ(failures[1].path, at("W/a/"));
    EXPECT_TRUE(exists("W/a/b/keep.log"));
    EXPECT_TRUE(exists("W/SETUP.LOG"));
    EXPECT_FALSE(exists("W/a/b/x.txt"));
    EXPECT_FALSE(exists("W/a/y"));
    EXPECT_FALSE(exists("W/c"));
    // The report names a cause for each failure, so the same text appears twice here.
    EXPECT_EQ(ClearReportText(failures).toStdString(),
              "Some files and/or folders could NOT be removed!!\n\nCauses: \nDirectory not empty\nDirectory not empty");
}

TEST_F(FolderClearTest, AnEntryThatVanishedSinceTheScanIsOneFailure)
{
    makeFolder("W");
    for (const char* f : {"W/a", "W/b", "W/c"}) makeFile(f);
    scan({"W"});
    // b is gone from the disk but still in the list, so its removal fails with ENOENT. a and c
    // must go all the same.
    ASSERT_EQ(::unlink(at("W/b").c_str()), 0);
    const auto failures = clear();
    EXPECT_EQ(errors(failures), (std::vector<int>{ENOENT}));
    EXPECT_TRUE(isEmptyFolder("W"));
    // A single failure has a wording of its own, with the cause on the same line.
    EXPECT_EQ(ClearReportText(failures).toStdString(),
              "One file or folder could NOT be removed!!\n\nCause: No such file or directory...");
}

// Progress counts every entry tried and every entry removed; a cancel request stops the
// clear before the next entry, and what was never tried is no failure.
TEST_F(FolderClearTest, ProgressCountsEntriesAndCancelStopsBeforeTheNextOne)
{
    makeFolder("W");
    makeFolder("W/d");
    for (const char* f : {"W/a", "W/b", "W/d/c"}) makeFile(f);
    scan({"W"});
    ASSERT_EQ(::unlink(at("W/b").c_str()), 0);
    scratchwell::ClearProgress progress;
    EXPECT_EQ(errors(ClearFoundEntries(scanned_, folders, files, nullptr, &progress)), (std::vector<int>{ENOENT}));
    // The entries are the files a, b and d/c and the folder d. All four are tried, and b, already
    // gone, is the one that is not counted as removed.
    EXPECT_EQ(progress.done, 4u);
    EXPECT_EQ(progress.removed, 3u);

    makeFile("W/e");
    scan({"W"});
    std::stop_source cancel;
    // The stop is requested before the clear begins, so not even the first entry may be tried and
    // done stays at 0.
    cancel.request_stop();
    scratchwell::ClearProgress cancelled;
    cancelled.stop = cancel.get_token();
    EXPECT_TRUE(ClearFoundEntries(scanned_, folders, files, nullptr, &cancelled).empty());
    EXPECT_EQ(cancelled.done, 0u);
    EXPECT_TRUE(exists("W/e"));
}

TEST_F(FolderClearTest, LinksAreRemovedAndTheirTargetsKept)
{
    makeFolder("W");
    makeFolder("W/inside");
    makeFile("W/inside/f");
    makeFolder("outside");
    makeFile("outside/secret");
    makeFile("outside-file");
    // Three kinds of link: to a file, to a folder that is cleared as well, and to a folder
    // outside. Each must be unlinked as an entry; following to-outside would delete
    // outside/secret.
    makeLink(at("outside-file"), "W/to-file");
    makeLink(at("W/inside"), "W/to-inside");
    makeLink(at("outside"), "W/to-outside");
    scan({"W"});
    EXPECT_TRUE(clear().empty());
    EXPECT_TRUE(isEmptyFolder("W"));
    EXPECT_TRUE(exists("outside/secret"));
    EXPECT_TRUE(exists("outside-file"));
}

TEST_F(FolderClearTest, AFolderSwappedForALinkToOutsideBetweenScanAndClearRemovesNothingOutside)
{
    // outside/ has the same names below it as W/sub/, so a clear that followed the swapped link
    // would find matching entries there and delete them.
    for (const char* f : {"W", "W/sub", "W/sub/inner", "outside", "outside/inner", "moved"}) makeFolder(f);
    for (const char* f : {"W/sub/f1", "W/sub/inner/f2", "W/keep-going"}) makeFile(f);
    for (const char* f : {"outside/f1", "outside/inner/f2"}) makeFile(f);
    scan({"W"});
    ASSERT_EQ(folders, paths({"W/sub/", "W/sub/inner/"}));

    // Someone moves the scanned folder away and leaves a link to their own folder in its place.
    ASSERT_EQ(::rename(at("W/sub").c_str(), at("moved/sub").c_str()), 0);
    makeLink(at("outside"), "W/sub");

    const auto failures = clear();
    // Neither the link's target nor the folder that was moved away may lose anything, while
    // keep-going, which does not lie below the link, is still removed.
    EXPECT_TRUE(exists("outside/f1"));
    EXPECT_TRUE(exists("outside/inner/f2"));
    EXPECT_TRUE(exists("outside/inner"));
    EXPECT_TRUE(exists("moved/sub/f1"));
    EXPECT_TRUE(exists("moved/sub/inner/f2"));
    EXPECT_FALSE(exists("W/keep-going"));
    // Two files and two folders below the link: each its own failure.
    ASSERT_EQ(failures.size(), 4u);
    // Refusing to follow a link shows as ELOOP or ENOTDIR, depending on the flags and the call
    // that meets it, so either one is accepted.
    for (const auto& f : failures) EXPECT_TRUE(f.error == ELOOP || f.error == ENOTDIR) << f.path << " " << f.error;
    EXPECT_TRUE(QString(ClearReportText(failures)).startsWith("Some files and/or folders could NOT be removed!!"));
}

TEST_F(FolderClearTest, AFolderReplacedByAFileIsAFailureAndTheFileStays)
{
    for (const char* f : {"W", "W/sub"}) makeFolder(f);
    makeFile("W/sub/f");
    scan({"W"});
    ASSERT_EQ(::unlink(at("W/sub/f").c_str()), 0);
    ASSERT_EQ(::rmdir(at("W/sub").c_str()), 0);
    makeFile("W/sub", "not a folder");
    const auto failures = clear();
    // One failure is for W/sub/f, whose parent is no longer a folder, and one for W/sub/ itself.
    // Unlinking the latter as a file would have destroyed something the scan did not list.
    EXPECT_EQ(errors(failures), (std::vector<int>{ENOTDIR, ENOTDIR}));
    EXPECT_TRUE(exists("W/sub"));
}

TEST_F(FolderClearTest, AReadOnlyFolderTheUserOwnsIsEmptiedAndRemoved)
{
    // Root passes permission checks regardless of the mode bits, so the test has to run as an
    // ordinary user to mean anything. The steps report through the returned bool.
    const bool cleared = asUnprivilegedUser([this] {
        for (const char* f : {"W", "W/ro", "W/ro/deeper", "W/noexec"})
            if (::mkdir(at(f).c_str(), 0755) != 0) return false;
        for (const char* f : {"W/ro/f", "W/ro/deeper/g", "W/noexec/h", "W/top"}) {
            const int fd = ::open(at(f).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0444);
            if (fd < 0) return false;
            ::close(fd);
        }
        // The scan comes before the modes are tightened: with 0644, W/noexec has no search
        // permission and what is in it could not be reached.
        scan({"W"});
        if (files.size() != 4) return false;
        // Read-only folders, one that cannot even be entered, and the watched folder itself.
        if (::chmod(at("W/ro").c_str(), 0555) != 0 || ::chmod(at("W/noexec").c_str(), 0644) != 0 ||
            ::chmod(at("W").c_str(), 0555) != 0)
            return false;
        // The watched folder that remains has its own mode back.
        struct stat st {};
        // The order matters: the clear runs first, and the mode is read after it. 0555 still lets
        // isEmptyFolder list W.
        return clear().empty() && isEmptyFolder("W") && ::stat(at("W").c_str(), &st) == 0 &&
               (st.st_mode & 07777) == 0555;
    });
    EXPECT_TRUE(cleared);
}

TEST_F(FolderClearTest, FoldersThatRemainGetTheirModesBack)
{
    const bool restored = asUnprivilegedUser([this] {
        for (const char* f : {"W", "W/keep", "W/keep/locked", "W/gone"})
            if (::mkdir(at(f).c_str(), 0755) != 0) return false;
        for (const char* f : {"W/keep/locked/a.log", "W/keep/locked/b", "W/gone/c"}) {
            const int fd = ::open(at(f).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (fd < 0) return false;
            ::close(fd);
        }
        scan({"W"}, {"log"});
        // The folders that stay have three different modes, 0500, 0555 and 0551, so a mode given
        // back to the wrong folder would be noticed.
        const std::vector<std::pair<const char*, mode_t>> modes = {
            {"W/keep/locked", 0500}, {"W/keep", 0555}, {"W/gone", 0555}, {"W", 0551}};
        for (const auto& [folder, mode] : modes)
            if (::chmod(at(folder).c_str(), mode) != 0) return false;
        const auto failures = clear();
        // locked/ and keep/ hold the excluded file and stay, each with the mode it had.
        if (errors(failures) != std::vector<int>{ENOTEMPTY, ENOTEMPTY} || exists("W/gone")) return false;
        for (const auto& [folder, mode] : modes) {
            struct stat st {};
            // This folder was removed, so there is no mode left to compare.
            if (std::string(folder) == "W/gone") continue;
            if (::stat(at(folder).c_str(), &st) != 0 || (st.st_mode & 07777) != mode) return false;
        }
        return exists("W/keep/locked/a.log") && !exists("W/keep/locked/b");
    });
    EXPECT_TRUE(restored);
}

TEST_F(FolderClearTest, AReadOnlyFolderOfSomeoneElseStaysAsItWasAndIsReported)
{
    // Made by this user (root in CI); cleared by another one who may not change it.
    if (!runningAsRoot()) GTEST_SKIP() << "needs a folder owned by another user, which only root can make";
    for (const char* f : {"W", "W/theirs"}) makeFolder(f);
    makeFile("W/theirs/f");
    makeFile("W/mine");
    // Removing an entry needs write permission on its folder, not on the entry. With W at 0777 the
    // other user can remove the read-only W/mine, but not W/theirs/f, whose folder is 0555 and can
    // be changed just by its owner or root.
    ASSERT_EQ(::chmod(at("W").c_str(), 0777), 0);
    ASSERT_EQ(::chmod(at("W/theirs").c_str(), 0555), 0);
    ASSERT_EQ(::chmod(at("W/mine").c_str(), 0444), 0);
    const bool reported = asUnprivilegedUser([this] {
        scan({"W"});
        const auto failures = clear();
        // The file fails with EACCES, and the folder, still holding it, then fails with ENOTEMPTY.
        return errors(failures) == std::vector<int>{EACCES, ENOTEMPTY} && failures[0].path == at("W/theirs/f") &&
               failures[1].path == at("W/theirs/");
    });
    EXPECT_TRUE(reported);
    struct stat st {};
    ASSERT_EQ(::stat(at("W/theirs").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0555u);
    EXPECT_TRUE(exists("W/theirs/f"));
    EXPECT_FALSE(exists("W/mine"));
}

TEST_F(FolderClearTest, PathsOutsideTheWatchedFoldersAreNeverTouched)
{
    makeFolder("W");
    makeFolder("Wx");
    makeFolder("other");
    makeFile("other/f");
    makeFile("Wx/g");
    scan({"W"});
    watched_ = {at("W"), "", "relative"};
    // Wx/g shares its first letters with W but lies beside it, and W/../other/f begins with W/ but
    // leads out of it, so comparing the start of the text is not enough.
    files = {at("other/f"), at("Wx/g"), at("W/../other/f"), "/"};
    folders = {at("other/"), at("W/"), at("W/./")};
    const auto failures = clear();
    // Seven entries are given and six are refused with EINVAL; one passes without a failure, yet W
    // must still exist afterwards.
    EXPECT_EQ(errors(failures), (std::vector<int>{EINVAL, EINVAL, EINVAL, EINVAL, EINVAL, EINVAL}));
    EXPECT_TRUE(exists("other/f"));
    EXPECT_TRUE(exists("Wx/g"));
    EXPECT_TRUE(exists("W"));
}

TEST_F(FolderClearTest, ANestedWatchedFolderIsNeverRemoved)
{
    for (const char* f : {"W", "W/inner", "W/inner/x"}) makeFolder(f);
    makeFile("W/inner/x/f");
    scan({"W", "W/inner"});
    // Although the watched folders overlap, the file is listed once, so it is not tried a second
    // time and reported as missing.
    EXPECT_EQ(files, paths({"W/inner/x/f"}));
    const auto failures = clear();
    EXPECT_TRUE(exists("W/inner"));
    EXPECT_TRUE(isEmptyFolder("W/inner"));
    // Keeping W/inner is not a failure, unlike keeping a folder that holds an excluded file.
    EXPECT_TRUE(failures.empty());
}

TEST_F(FolderClearTest, NonUtf8NamesSpacesAndNewlinesAreRemoved)
{
    makeFolder("W");
    // The byte 0xff does not occur in valid UTF-8 and a lone 0x80 is no character either. Such
    // names must reach the system calls byte for byte, as a conversion to text and back could
    // change them.
    makeFolder("W/bad\xff dir");
    makeFolder("W/new\nline");
    makeFile("W/bad\xff dir/\xfe\xfd");
    makeFile("W/new\nline/ a b ");
    makeFile("W/\x80");
    scan({"W"});
    ASSERT_EQ(files.size(), 3u);
    EXPECT_TRUE(clear().empty());
    EXPECT_TRUE(isEmptyFolder("W"));
}

TEST_F(FolderClearTest, MoreThan32767FoldersAreFoundAndRemoved)
{
    makeFolder("W");
    // Just above 32767, the largest value of a signed 16-bit number.
    constexpr int count = 33000;
    for (int i = 0; i < count; ++i) makeFolder("W/" + std::to_string(i));
    makeFile("W/32999/last");
    scan({"W"});
    ASSERT_EQ(folders.size(), static_cast<std::size_t>(count));
    EXPECT_TRUE(std::is_sorted(folders.begin(), folders.end()));
    EXPECT_EQ(files, paths({"W/32999/last"}));
    EXPECT_TRUE(clear().empty());
    EXPECT_TRUE(isEmptyFolder("W"));
}

TEST_F(FolderClearTest, TreeDeeperThanPathMaxIsRemovedWithFewDescriptors)
{
    // Each level adds at least one letter and a slash, so the deepest path is over 4600 bytes,
    // more than the 4096 of PATH_MAX on Linux. A system call given such a path whole would fail
    // with ENAMETOOLONG.
    constexpr int depth = 2300;
    makeFolder("W");
    MakeDeepChain(at("W"), depth, {1, 700, 1500, depth});
    scan({"W"});
    ASSERT_EQ(folders.size(), static_cast<std::size_t>(depth));
    ASSERT_EQ(files.size(), 4u);

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // Counted before the clear and compared after it, so that a descriptor left open on the way
    // shows up.
    const std::size_t before = openDescriptors();
    rlimit tight = saved;
    // Only the soft limit is lowered, so it can be raised again afterwards. With 128 descriptors
    // for 2300 levels, the clear cannot hold one open for each folder on its way down.
    tight.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 128);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    const auto failures = clear();
    ::setrlimit(RLIMIT_NOFILE, &saved);

    // The message is built only when the expectation fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(failures.empty()) << failures.size() << " failures, first " << std::strerror(failures.front().error);
    EXPECT_TRUE(isEmptyFolder("W"));
    EXPECT_EQ(openDescriptors(), before);
}

// A chain of long names as another user could plant it: the lists hold each name once (not a
// path per folder, whose bytes grow with the square of the depth), and the clear removes it all
// with few descriptors, the keeper looking at each entry.
TEST_F(FolderClearTest, ADeepChainOfLongNamesCostsWhatItsNamesCost)
{
    constexpr int depth = 2000;
    const std::string name(200, 'n');
    makeFolder("W");
    int fd = ::open(at("W").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (int level = 0; level < depth; ++level) {
        // Names are given relative to the open folder, because the whole path grows to some
        // 400,000 bytes. Each parent is closed once its child is open, so building the chain needs
        // few descriptors.
        ASSERT_EQ(::mkdirat(fd, name.c_str(), 0755), 0);
        const int file = ::openat(fd, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_GE(file, 0);
        ::close(file);
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        ASSERT_GE(next, 0);
        fd = next;
    }
    ::close(fd);
    scan({"W"});
    ASSERT_EQ(folders.size(), static_cast<std::size_t>(depth));
    ASSERT_EQ(files.size(), static_cast<std::size_t>(depth));
    // The last file lies below depth - 1 long names, each with its slash: 1999 * 201 + 1 = 401,800
    // bytes after "W/". The size is that of the full path, though the names are stored once.
    EXPECT_EQ(files[depth - 1].size(), at("W/").size() + (depth - 1) * (name.size() + 1) + 1);
    const std::size_t perLevel = name.size() + 8 + 3 * 12;  // its names, a node, two entries
    // With 244 bytes per level the bound is 4 * 2000 * 244, about 2 MB. A full path per folder
    // would take about 400 MB for the folders alone.
    EXPECT_LT(folders.heldBytes() + files.heldBytes(), 4 * depth * perLevel);

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 128);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    // All files of the chain are closed by now, so the keeper is asked about the entries but has
    // no reason to keep one.
    scratchwell::ClearKeeper keeper({.keepOpen = true});
    const auto failures = ClearFoundEntries(scanned_, folders, files, &keeper);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_TRUE(failures.empty()) << failures.size() << " failures, first " << std::strerror(failures.front().error);
    EXPECT_TRUE(isEmptyFolder("W"));
}

TEST_F(FolderClearTest, SideFoldersAlongADeepPathAreReachedAgainAfterTheDescent)
{
    // Every level holds d/ (going deeper) and e/ (with a file): e/ of the upper levels is
    // listed only after the descent below d/ has closed their folders' descriptors.
    constexpr int depth = 150;
    makeFolder("W");
    std::string level = "W/";
    Paths expectedFolders;
    Paths expectedFiles;
    for (int k = 1; k <= depth; ++k) {
        makeFolder(level + "d");
        makeFolder(level + "e");
        makeFile(level + "e/f");
        // The expected order is level by level: W/d/ and W/e/ first, then W/d/d/ and W/d/e/. This
        // is not plain text order, which would put W/d/d/ before W/e/.
        expectedFolders.push_back(at(level + "d/"));
        expectedFolders.push_back(at(level + "e/"));
        expectedFiles.push_back(at(level + "e/f"));
        level += "d/";
    }
    scan({"W"});
    EXPECT_EQ(folders, expectedFolders);
    EXPECT_EQ(files, expectedFiles);
    const auto failures = clear();
    EXPECT_TRUE(failures.empty()) << failures.size() << " failures";
    EXPECT_TRUE(isEmptyFolder("W"));
}

}  // namespace
