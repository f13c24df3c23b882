// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExclusionMatcher.h"
#include "FolderScan.h"
#include "HoldingChild.h"
#include "KeepRule.h"
#include "TempTree.h"

#include <sys/resource.h>

using scratchwell::ExclusionMatcher;
using scratchwell::FolderScan;
using scratchwell::ScanWatchedFolders;

namespace {

using Paths = std::vector<std::string>;

// Checks which folders and files a scan finds below the watched folders, and in what order. Most
// tests build a tree and go through scan(), which runs ScanWatchedFolders and leaves the results
// in the fixture's lists. Others drive FolderScan directly: ListSubfolders walks the tree first,
// then ListFiles gives the files of the watched folder and ListFilesAt those of each found folder
// by its index. The direct form lets a test choose the number of reader threads, and the walk with
// none serves as the reference for the others. Further tests cover deep trees, scarce descriptors,
// links, odd names and the matching of exclusions.
class FolderScanTest : public TempTree {
protected:
    // Scans the given watched folders (relative to the test folder unless absolute).
    void scan(Paths watched, const QStringList& exclusions = {})
    {
        // The paths are made absolute first, because a relative entry would add nothing to the
        // scan.
        for (auto& w : watched) w = at(w);
        watched_ = watched;
        const ExclusionMatcher matcher(exclusions);
        ScanWatchedFolders(watched_, matcher, folders, files, scanned_);
    }

    Paths watched_;
    std::vector<scratchwell::ScannedFolder> scanned_;
    scratchwell::FoundPaths folders;
    scratchwell::FoundPaths files;
};

TEST_F(FolderScanTest, EachFoldersSubfoldersTogetherThenTheirOwnAndFilesInThatOrder)
{
    for (const char* f : {"W1", "W1/B", "W1/A", "W1/A/A2", "W1/A/A1", "W1/A/A1/A1X", "W1/B/B1", "W0", "W0/Z"})
        makeFolder(f);
    for (const char* f : {"W1/r2", "W1/r1", "W1/B/b", "W1/A/a", "W1/A/A1/A1X/x", "W1/B/B1/y", "W0/w", "W0/Z/z"})
        makeFile(f);

    // Watched folders keep their configured order, a later one sorting first by name.
    scan({"W1", "W0"});
    // This is not level by level: A1X, three levels down, comes before B1, two levels down,
    // because everything below A is finished before B is entered.
    EXPECT_EQ(folders, paths({"W1/A/", "W1/B/", "W1/A/A1/", "W1/A/A2/", "W1/A/A1/A1X/", "W1/B/B1/", "W0/Z/"}));
    // The files lying directly in the watched folders come first, for W1 and then W0, followed by
    // the files of each found folder in the order of the folder list.
    EXPECT_EQ(files, paths({"W1/r1", "W1/r2", "W0/w", "W1/A/a", "W1/B/b", "W1/A/A1/A1X/x", "W1/B/B1/y", "W0/Z/z"}));
}

// The names in a folder, of folders or of files, in byte order.
Paths SortedNames(const std::string& folder, bool folders)
{
    Paths names;
    DIR* dir = ::opendir(folder.c_str());
    // A folder that cannot be opened counts as empty, just as the scan goes on past one it cannot
    // list.
    if (dir == nullptr) return names;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        // "." and ".." have to be left out, or the recursion below would never end. Links have a
        // type of their own and so count as files. The sorting into kinds relies on the file
        // system filling in d_type.
        if (name != "." && name != ".." && (e->d_type == DT_DIR) == folders) names.push_back(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

// The order of a scan made the plain way, one folder after another: a folder's sub-folders
// together, then the same for each of them in turn.
void ReferenceSubfolders(const std::string& folder, Paths& found)
{
    // Positions are kept as indexes and not as iterators, since the recursive calls append to the
    // same vector and may move its storage.
    const std::size_t first = found.size();
    for (const std::string& name : SortedNames(folder, true)) found.push_back(folder + name + "/");
    const std::size_t end = found.size();
    // The name is taken from a copy of the vector that lives until the call returns. A reference
    // into found itself would dangle as soon as the callee's push_back moved the elements.
    for (std::size_t k = first; k < end; ++k) ReferenceSubfolders(Paths(found)[k], found);
}

// A wide and uneven tree: the lists come out in the order of the plain one-folder-after-another
// reading, on every run.
TEST_F(FolderScanTest, AWideTreeGivesTheOrderOfThePlainReadingOnEveryRun)
{
    makeFolder("W");
    for (int top = 0; top < 24; ++top) {
        // 7 and 24 have no common factor, so each of the 24 numbers comes up once but out of
        // order: 0, 7, 14, 21, 4 and so on. The order of creation thus differs from the order
        // expected.
        const std::string t = "W/t" + std::to_string(top * 7 % 24);
        makeFolder(t);
        makeFile(t + "/f" + std::to_string(top));
        // The remainders make the branches uneven. For top = 9 the folder is t15 with four
        // sub-folders, and these hold 1, 2, 3 and 0 folders of their own.
        for (int mid = 0; mid < top % 5; ++mid) {
            const std::string m = t + "/M" + std::to_string(mid);
            makeFolder(m);
            for (int leaf = 0; leaf < (top + mid) % 4; ++leaf) {
                makeFolder(m + "/l" + std::to_string(leaf));
                makeFile(m + "/l" + std::to_string(leaf) + "/x" + std::to_string(mid));
            }
            makeFile(m + "/y");
        }
    }
    makeFile("W/top");
    Paths expectedFolders;
    ReferenceSubfolders(at("W/"), expectedFolders);
    Paths expectedFiles;
    for (const std::string& name : SortedNames(at("W/"), false)) expectedFiles.push_back(at("W/") + name);
    // Runs after W's own files are in the list, to match the scan, which puts the files of the
    // watched folder ahead of those in the found folders.
    for (const std::string& folder : expectedFolders)
        for (const std::string& name : SortedNames(folder, false)) expectedFiles.push_back(folder + name);
    // Guards the test itself: there are 24 folders at the top and 46 below them, so more than 80
    // also needs the third level to be there.
    ASSERT_GT(expectedFolders.size(), 80u);

    // The fixture's lists are reused, so a run that failed to empty them would show up in the next
    // one, as would an order that changes from run to run.
    for (int run = 0; run < 10; ++run) {
        scan({"W"});
        ASSERT_EQ(folders, expectedFolders) << "run " << run;
        ASSERT_EQ(files, expectedFiles) << "run " << run;
    }
}

// The folders read ahead by several threads or one after another by the walk itself give the
// same lists and the same folders that could not be listed, with everything the walk judges
// on the way: a nested watched folder, "recycled", a link to a folder, exclusions, an open
// file that stays, a folder closed to the user, a wide and a deep part.
TEST_F(FolderScanTest, ReadingAheadOnThreadsFindsWhatTheWalkAloneFinds)
{
    for (const char* f : {"W", "W/a", "W/a/y", "W/a/y/z", "W/Recycled", "W/inner", "W/closed", "W/closed/c"})
        makeFolder(f);
    for (const char* f : {"W/a/x", "W/a/y/z/deep", "W/Recycled/r", "W/inner/i", "W/skip.log", "W/held", "W/closed/c/f"})
        makeFile(f);
    makeLink(at("W/a"), "W/link");
    for (int n = 0; n < 40; ++n) {
        // The remainder in front spreads the numbers over the sort order: 10 gives t310 and 11
        // gives t411, while 7 gives t07. The number itself follows, so no two names are equal.
        const std::string t = "W/t" + std::to_string(n % 7) + std::to_string(n);
        makeFolder(t);
        for (int m = 0; m < n % 4; ++m) {
            makeFolder(t + "/m" + std::to_string(m));
            makeFile(t + "/m" + std::to_string(m) + "/g");
        }
        makeFile(t + "/f");
    }
    ASSERT_EQ(::chmod(at("W/closed").c_str(), 0), 0);
    // Identities are taken from the disk and handed to the scan as the watched folders. By them
    // the walk recognises W/inner, met below W, as a folder that is watched in its own right.
    scratchwell::FolderIdentity watchedW, watchedInner;
    ASSERT_TRUE(scratchwell::IdentityAt(AT_FDCWD, at("W").c_str(), watchedW));
    ASSERT_TRUE(scratchwell::IdentityAt(AT_FDCWD, at("W/inner").c_str(), watchedInner));
    HoldingChild holder(at("W/held"), HoldingChild::Hold::Open);
    // The other process must have W/held open before the first walk, or the rule that keeps open
    // files would have nothing to find.
    ASSERT_TRUE(holder.ready());

    struct Found {
        Paths folders;
        Paths files;
        Paths unlisted;
        bool operator==(const Found&) const = default;
    };
    // Makes one complete scan with the given number of reader threads, where 0 leaves all reading
    // to the walk. Each call has its own matcher, keeper and scan, so nothing carries over between
    // the runs compared.
    const auto walk = [&](unsigned readers) {
        const ExclusionMatcher matcher(QStringList{"log"});
        const scratchwell::KeepRule rule(scratchwell::KeepOptions{.keepOpen = true});
        scratchwell::ScanKeeper keeper(&rule, nullptr);
        FolderScan scan(matcher, {watchedW, watchedInner}, &keeper, nullptr, readers);
        scratchwell::FoundPaths foundFolders, foundFiles;
        std::string watched = at("W");
        const int fd = ::open(watched.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        // Must come before ListFiles and ListFilesAt: it fills foundFolders, whose indexes
        // ListFilesAt takes, and it adds the slash to watched.
        scan.ListSubfolders(watched, fd, foundFolders);
        Found found;
        for (const auto& unlisted : scan.takeUnlisted())
            found.unlisted.push_back(unlisted.path + " " + std::to_string(unlisted.error));
        scan.ListFiles(watched, foundFiles);
        for (std::size_t k = 0; k < foundFolders.size(); ++k) scan.ListFilesAt(k, foundFiles);
        ::close(fd);
        found.folders.assign(foundFolders.begin(), foundFolders.end());
        found.files.assign(foundFiles.begin(), foundFiles.end());
        return found;
    };
    // The closed folder is closed only to a user without privileges.
    EXPECT_TRUE(asUnprivilegedUser([&] {
        const Found alone = walk(0);
        // Makes sure the reference is worth comparing with: W/closed must be the one folder not
        // listed, and the 40 numbered folders alone bring 40 files named f.
        if (alone.unlisted.size() != 1 || alone.files.size() < 40) return false;
        // Repeated because the threads may meet in a different order each time, and one matching
        // run would prove little.
        for (int run = 0; run < 5; ++run)
            if (!(walk(4) == alone)) return false;
        return true;
    }));
    // The same comparison for the user running the tests, who may be able to read W/closed and
    // then sees a larger tree.
    const Found alone = walk(0);
    EXPECT_EQ(walk(4), alone);
    EXPECT_EQ(std::find(alone.files.begin(), alone.files.end(), at("W/held")), alone.files.end());
    EXPECT_EQ(std::find(alone.folders.begin(), alone.folders.end(), at("W/inner/")), alone.folders.end());
}

// Shapes where the readers run far ahead of the walk or deeper than a chain keeps open: each
// reader goes on into its own first sub-folder, and they are held back past a bound.
TEST_F(FolderScanTest, ReadingAheadMatchesTheWalkAloneOnDeepAndWideShapes)
{
    // A tree of separate chains, each depth folders deep, with the same number of files in each
    // folder. "mixed" makes 40 * 9 = 360 folders and 360 * 3 = 1080 files.
    struct Shape {
        const char* name;
        int chains;
        int depth;
        int files;
    };
    // "bound": more folders than the readers may hold ahead of the walk.
    for (const Shape& shape :
         {Shape{"deep", 5, 70, 2}, Shape{"wide", 600, 1, 1}, Shape{"mixed", 40, 9, 3}, Shape{"bound", 5000, 1, 0}}) {
        SCOPED_TRACE(shape.name);
        const std::string root = std::string(shape.name) + "/";
        makeFolder(shape.name);
        for (int c = 0; c < shape.chains; ++c) {
            std::string folder = root + "c" + std::to_string(c);
            // The step raises d before it is used in the name, so a chain reads c0, c0/d1,
            // c0/d1/d2. The folder is made at the top of each round, so the name added after the
            // last round is never created.
            for (int d = 0; d < shape.depth; ++d, folder += "/d" + std::to_string(d)) {
                makeFolder(folder);
                for (int f = 0; f < shape.files; ++f) makeFile(folder + "/f" + std::to_string(f));
            }
        }
        const auto walk = [&](unsigned readers) {
            const ExclusionMatcher matcher(QStringList{});
            FolderScan scan(matcher, {}, nullptr, nullptr, readers);
            scratchwell::FoundPaths foundFolders, foundFiles;
            std::string watched = at(shape.name);
            const int fd = ::open(watched.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            scan.ListSubfolders(watched, fd, foundFolders);
            scan.ListFiles(watched, foundFiles);
            for (std::size_t k = 0; k < foundFolders.size(); ++k) scan.ListFilesAt(k, foundFiles);
            ::close(fd);
            return std::pair(Paths(foundFolders.begin(), foundFolders.end()),
                             Paths(foundFiles.begin(), foundFiles.end()));
        };
        const auto alone = walk(0);
        // Checked against the shape's own numbers, because two walks that lost the same folder
        // would still agree with each other.
        EXPECT_EQ(alone.first.size(), static_cast<std::size_t>(shape.chains * shape.depth));
        EXPECT_EQ(alone.second.size(), static_cast<std::size_t>(shape.chains * shape.depth * shape.files));
        for (unsigned readers : {1u, 3u, 6u}) EXPECT_EQ(walk(readers), alone) << readers << " readers";
    }
}

TEST(FolderListing, ADescriptorReadBeforeIsReadFromItsStart)
{
    // A writable array, since mkdtemp puts the chosen name in place of the X characters.
    char pattern[] = "/tmp/scratchwell-listing-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string base = pattern;
    for (const char* name : {"b", "a", "c"})
        ::close(::open((base + "/" + name).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    ASSERT_EQ(::mkdir((base + "/sub").c_str(), 0755), 0);
    const int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    // Both calls use the same descriptor, whose read position stands at the end after the first.
    // Without going back to the start, the second listing would come out empty.
    const auto names = [fd] {
        scratchwell::FolderListing listing;
        scratchwell::ReadFolderListing(fd, listing);
        std::string text;
        for (const auto& item : listing.items) text.append(listing.name(item)).append(item.folder() ? "/ " : " ");
        return text;
    };
    EXPECT_EQ(names(), "a b c sub/ ");
    EXPECT_EQ(names(), "a b c sub/ ");
    ::close(fd);
    EXPECT_EQ(std::system(("rm -rf '" + base + "'").c_str()), 0);
}

TEST_F(FolderScanTest, ListingOrderIsByteOrderAndNamesKeepTheirCase)
{
    makeFolder("W");
    for (const char* f : {"W/b", "W/a", "W/C", "W/\xc3\xa4", "W/B"}) makeFile(f);
    scan({"W"});
    // Capitals (0x42, 0x43) come before small letters (0x61, 0x62), and the two-byte letter
    // starting with 0xc3 comes last. No locale or folding of case has a say in the order.
    EXPECT_EQ(files, paths({"W/B", "W/C", "W/a", "W/b", "W/\xc3\xa4"}));
}

TEST_F(FolderScanTest, RoutinesAppendTheTrailingSlashToTheCallersPath)
{
    makeFolder("W");
    makeFolder("W/sub");
    makeFile("W/sub/f");
    const ExclusionMatcher none({});
    FolderScan scan(none);
    // Passed as a variable that the scan changes: the slash it appends is what the found paths are
    // built on, and the caller sees it afterwards.
    std::string watched = at("W");
    const int fd = ::open(watched.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    scan.ListSubfolders(watched, fd, folders);
    ::close(fd);
    EXPECT_EQ(watched, at("W/"));
    EXPECT_EQ(folders, paths({"W/sub/"}));
    std::string sub = at("W/sub");
    scan.ListFiles(sub, files);
    EXPECT_EQ(sub, at("W/sub/"));
    EXPECT_EQ(files, paths({"W/sub/f"}));
}

TEST_F(FolderScanTest, ExcludedFilesAreLeftOutOnDisk)
{
    makeFolder("W");
    makeFolder("W/d");
    for (const char* f : {"W/SETUP.LOG", "W/changelog", "W/a.txt", "W/d/Keep.TMP", "W/d/b.dat"}) makeFile(f);
    scan({"W"}, {"log", "tmp"});
    // An exclusion is compared with the end of the name and needs no dot, so "log" takes out
    // changelog as well as SETUP.LOG.
    EXPECT_EQ(files, paths({"W/a.txt", "W/d/b.dat"}));
}

TEST_F(FolderScanTest, RecycledInAnyCaseIsSkippedWithEverythingBelowButRecyclerIsListed)
{
    for (const char* f : {"W", "W/recycled", "W/recycled/in", "W/d", "W/d/Recycled", "W/d/e", "W/d/e/RECYCLED",
                          "W/d/e/ReCyClEd", "W/RECYCLER", "W/recycledx"})
        makeFolder(f);
    for (const char* f : {"W/recycled/f", "W/recycled/in/g", "W/d/Recycled/h", "W/d/e/RECYCLED/i", "W/RECYCLER/j"})
        makeFile(f);
    makeFile("W/d/recycled.txt");
    scan({"W"});
    // W/d/e/ is listed although everything in it is skipped. The whole name has to match, so
    // RECYCLER and recycledx are ordinary folders.
    EXPECT_EQ(folders, paths({"W/RECYCLER/", "W/d/", "W/recycledx/", "W/d/e/"}));
    // The rule is about folders: the file recycled.txt is found like any other.
    EXPECT_EQ(files, paths({"W/RECYCLER/j", "W/d/recycled.txt"}));
}

TEST_F(FolderScanTest, HiddenEntriesAreListed)
{
    makeFolder("W");
    makeFolder("W/.cache");
    makeFile("W/.cache/.lock");
    makeFile("W/.profile");
    scan({"W"});
    EXPECT_EQ(folders, paths({"W/.cache/"}));
    EXPECT_EQ(files, paths({"W/.profile", "W/.cache/.lock"}));
}

TEST_F(FolderScanTest, LinksAreFilesAndNeverDescended)
{
    makeFolder("W");
    makeFolder("W/inside");
    makeFile("W/inside/f");
    makeFile("W/target");
    makeFolder("outside");
    makeFile("outside/secret");
    makeLink(at("W/target"), "W/to-file");
    makeLink(at("W/inside"), "W/to-inside");
    makeLink(at("outside"), "W/to-outside");
    makeLink(at("nowhere"), "W/dangling");
    scan({"W"});
    EXPECT_EQ(folders, paths({"W/inside/"}));
    // A link is listed as itself, whether it leads to a file, a folder or nowhere. W/inside/f
    // therefore appears once and not again below W/to-inside, and outside/secret does not appear
    // at all.
    EXPECT_EQ(files, paths({"W/dangling", "W/target", "W/to-file", "W/to-inside", "W/to-outside", "W/inside/f"}));
}

TEST_F(FolderScanTest, NonUtf8NamesSpacesAndNewlinesAreFoundAsTheyAre)
{
    makeFolder("W");
    makeFolder("W/bad\xff dir");
    makeFile("W/bad\xff dir/\xfe\xfd.TXT");
    makeFile("W/line\nbreak");
    makeFile("W/ lead and trail ");
    scan({"W"});
    EXPECT_EQ(folders, paths({"W/bad\xff dir/"}));
    // The bytes of a name pass through unchanged. Converting them to text and back could replace
    // \xff, and the path would no longer lead to the file.
    EXPECT_EQ(files, paths({"W/ lead and trail ", "W/line\nbreak", "W/bad\xff dir/\xfe\xfd.TXT"}));

    // The ASCII part of a name that is not UTF-8 is still compared without case.
    scan({"W"}, {"txt"});
    EXPECT_EQ(files, paths({"W/ lead and trail ", "W/line\nbreak"}));
}

TEST_F(FolderScanTest, MissingEmptyAndNonAbsoluteWatchedFoldersAddNothing)
{
    makeFolder("W");
    makeFolder("empty");
    makeFile("W/f");
    Paths watched = {at("missing"), at("empty"), "", "relative", at("W")};
    const ExclusionMatcher none({});
    // Called directly and not through scan(), which would pass the empty and the relative entry
    // through at() and so take away the very cases meant here.
    ScanWatchedFolders(watched, none, folders, files, scanned_);
    EXPECT_TRUE(folders.empty());
    // The missing and the empty folder add nothing and do not stop the scan from reaching W, the
    // last entry.
    EXPECT_EQ(files, paths({"W/f"}));
    // The empty entry must not have become "/" (the root folder).
    EXPECT_EQ(watched, (Paths{at("missing/"), at("empty/"), "", "relative", at("W/")}));
}

TEST_F(FolderScanTest, AFolderThatCannotBeListedIsSkippedAndTheScanGoesOn)
{
    for (const char* f : {"W", "W/a", "W/locked", "W/locked/inner", "W/z"}) makeFolder(f);
    makeFile("W/locked/hidden");
    makeFile("W/z/f");
    ASSERT_EQ(::chmod(at("W/locked").c_str(), 0), 0);
    // Run without privileges because root can list a folder of mode 0, which would make the case
    // disappear.
    const bool skipped = asUnprivilegedUser([this] {
        scan({"W"});
        // W/locked itself is found, since its name comes from the listing of W. What is lost is
        // only what lies inside it, and W/z, read after it, still gives its file.
        return folders == paths({"W/a/", "W/locked/", "W/z/"}) && files == paths({"W/z/f"});
    });
    EXPECT_TRUE(skipped);
}

TEST_F(FolderScanTest, FoundListsAreEmptiedFirst)
{
    makeFolder("W");
    // Entries that no scan of W could produce, so any left over would be plain to see.
    folders = {"stale/"};
    files = {"stale"};
    scan({"W"});
    EXPECT_TRUE(folders.empty());
    EXPECT_TRUE(files.empty());
}

TEST_F(FolderScanTest, TreeDeeperThanPathMaxWithFewDescriptors)
{
    constexpr int depth = 2300;  // "d/" per level: about 4600 bytes below the watched folder
    makeFolder("W");
    // Puts one file at each of the levels 1, 1000 and 2300, which are the three files counted
    // below.
    MakeDeepChain(at("W"), depth, {1, 1000, depth});

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    const std::size_t before = openDescriptors();
    rlimit tight = saved;
    // The minimum keeps a limit that is already lower from being raised. With at most 128
    // descriptors the scan cannot hold one open for each of the 2300 levels.
    tight.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 128);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    scan({"W"});
    ::setrlimit(RLIMIT_NOFILE, &saved);

    // The limit is back at its old value by now, so an ASSERT that leaves the test here does not
    // pass the tight one on to later tests.
    ASSERT_EQ(folders.size(), static_cast<std::size_t>(depth));
    std::string expected = at("W/");
    for (int level = 1; level <= depth; ++level) {
        // Every level adds the same two characters, so the entry at index 0 is W/d/ and each one
        // after it is longer by one "d/".
        expected += "d/";
        ASSERT_EQ(folders[static_cast<std::size_t>(level - 1)], expected);
    }
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files.back(), expected + "f");
    // A path this long cannot be handed to the system in one call, so the scan must have gone down
    // by way of open folders.
    EXPECT_GT(files.back().size(), static_cast<std::size_t>(PATH_MAX));
    EXPECT_EQ(openDescriptors(), before);
}

// Holds every descriptor the process may still open but free of them, until destroyed.
class FewDescriptorsLeft {
public:
    explicit FewDescriptorsLeft(int free)
    {
        // Duplicates one descriptor until the system refuses. The number held is bounded by the
        // process limit, which is why the test lowers that limit first.
        for (int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC); fd >= 0; fd = ::dup(fd)) held_.push_back(fd);
        // Gives back the requested number, or fewer if not that many could be taken.
        for (int n = 0; n < free && !held_.empty(); ++n) {
            ::close(held_.back());
            held_.pop_back();
        }
    }
    ~FewDescriptorsLeft()
    {
        for (const int fd : held_) ::close(fd);
    }
    // A copy would hold the same numbers and close them a second time, by when they might belong
    // to something else.
    FewDescriptorsLeft(const FewDescriptorsLeft&) = delete;
    FewDescriptorsLeft& operator=(const FewDescriptorsLeft&) = delete;

private:
    std::vector<int> held_;
};

// With hardly a descriptor to spare, readers and the walk's chain compete for them: a folder
// that failed to open or list for want of one must be read once some are free, not lost with
// everything below it.
TEST_F(FolderScanTest, FewFreeDescriptorsLoseNoFolder)
{
    constexpr int depth = 120;
    makeFolder("W");
    for (const char* f : {"W/a", "W/b", "W/c", "W/a/x", "W/a/y", "W/b/z"}) makeFolder(f);
    // This chain has its file at the very bottom, so losing a folder anywhere on the way down also
    // loses the file. The next chain has its file at the first level.
    MakeDeepChain(at("W/a/x"), depth, {depth});
    MakeDeepChain(at("W/b/z"), depth, {1});
    makeFile("W/c/f");

    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit tight = saved;
    tight.rlim_cur = std::min<rlim_t>(saved.rlim_cur, 256);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    const ExclusionMatcher none({});
    for (const unsigned readers : {0u, 4u}) {
        // Two or three free descriptors are far fewer than the 120 levels of a chain, so folders
        // have to be closed and opened again on the way.
        for (const int free : {2, 3, 8}) {
            for (int run = 0; run < 5; ++run) {
                std::string watched = at("W");
                const int fd = ::open(watched.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                ASSERT_GE(fd, 0);
                // Counted with fd already open and before the scan exists, to be compared with the
                // count taken while fd is still open.
                const std::size_t before = openDescriptors();
                FolderScan scan(none, {}, nullptr, nullptr, readers);
                scratchwell::FoundPaths foundFolders, foundFiles;
                {
                    // Lives only for the walk: the block ends here so that the descriptors are
                    // free again when the files are listed.
                    const FewDescriptorsLeft few(free);
                    scan.ListSubfolders(watched, fd, foundFolders);
                }
                const auto unlisted = scan.takeUnlisted();
                scan.ListFiles(watched, foundFiles);
                for (std::size_t k = 0; k < foundFolders.size(); ++k) scan.ListFilesAt(k, foundFiles);
                // Taken while the scan object is still alive, so the scan must have closed what it
                // opened by itself and not only in its destructor.
                const std::size_t after = openDescriptors();
                ::close(fd);
                const std::string where = "readers " + std::to_string(readers) + ", free " + std::to_string(free);
                // The six folders made by hand and two chains of 120 give 6 + 240 = 246.
                EXPECT_EQ(foundFolders.size(), static_cast<std::size_t>(6 + 2 * depth)) << where;
                EXPECT_EQ(foundFiles.size(), 3u) << where;
                // A folder that failed for a while and was read later must not stay on the list of
                // those that could not be listed.
                EXPECT_TRUE(unlisted.empty()) << where << ": " << (unlisted.empty() ? "" : unlisted.front().path);
                EXPECT_EQ(after, before) << where;
            }
        }
    }
    ::setrlimit(RLIMIT_NOFILE, &saved);
}

struct ExclusionCase {
    const char* name;
    QStringList exclusions;
    bool excluded;
};

TEST(ExclusionMatcher, ComparesTheEndOfTheLowerCasedName)
{
    // Each case gives a name, the exclusions and the expected answer. "og" is not excluded by
    // "log", since a name shorter than the exclusion cannot end with it, and "setup.logs" is not,
    // since the match has to reach the last character.
    const std::vector<ExclusionCase> cases = {
        {"SETUP.LOG", {"log"}, true},
        {"SETUP.LOG", {"og"}, true},
        {"changelog", {"log"}, true},
        {"log", {"log"}, true},
        {"og", {"log"}, false},
        {"setup.logs", {"log"}, false},
        {"setup.log", {}, false},
        {"a.txt", {"log", "txt"}, true},  // every exclusion is compared, not only the first
        {"a.tmp", {"log", "txt"}, false},
        {"DATEI.L\xc3\x96G", {"l\xc3\xb6g"}, true},  // Unicode letters are lowered too
        {"\xff.TXT", {"txt"}, true},                 // not UTF-8: ASCII letters still lowered
        {"\xff.TXT", {"\xc3\xa4"}, false},
        {"a.Log", {"LOG"}, true},  // a hand-edited upper-case exclusion still matches
    };
    for (const auto& c : cases) {
        // A new matcher for each case, so the exclusions of one cannot affect the next.
        const ExclusionMatcher matcher(c.exclusions);
        EXPECT_EQ(matcher.excludes(c.name), c.excluded) << c.name << " / " << c.exclusions.join(',').toStdString();
    }
}

}  // namespace
