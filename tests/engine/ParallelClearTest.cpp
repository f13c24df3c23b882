// SPDX-License-Identifier: GPL-3.0-or-later
// The clear on several threads against the clear on one, on two identical copies of each tree:
// the same entries left, the same failures in the same order, the same counts, whatever the
// tree's shape, with failures (entries gone or added since the scan, excluded files, folders
// the user may not change) and with the keep rules (files held open, locked folders, ages).
#include "ExclusionMatcher.h"
#include "FolderClear.h"
#include "FolderScan.h"
#include "HoldingChild.h"
#include "KeepRule.h"
#include "TempTree.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <thread>

using scratchwell::ClearFailure;
using scratchwell::ClearFoundEntries;
using scratchwell::ClearKeeper;
using scratchwell::ClearProgress;
using scratchwell::ExclusionMatcher;
using scratchwell::FoundPaths;
using scratchwell::KeepOptions;
using scratchwell::KeptCounts;
using scratchwell::ScannedFolder;
using scratchwell::ScanWatchedFolders;
using Hold = HoldingChild::Hold;
using Paths = std::vector<std::string>;

namespace {

constexpr std::size_t Threads = 8;
constexpr std::int64_t NsPerSecond = 1'000'000'000;

// What a clear did: the entries left below the copy (folders with their modes), its failures
// below the copy, and its counts.
struct Outcome {
    Paths left;
    std::vector<std::pair<std::string, int>> failures;
    std::size_t done = 0;
    std::size_t removed = 0;
    KeptCounts kept;
    bool operator==(const Outcome&) const = default;
};

void PrintTo(const Outcome& o, std::ostream* out)
{
    *out << o.left.size() << " left, " << o.failures.size() << " failures, done " << o.done << ", removed " << o.removed
         << ", kept " << o.kept.inUse << "+" << o.kept.newer << "; failures:";
    for (const auto& [path, error] : o.failures) *out << "\n  " << path << " " << error;
}

enum class Keep { Nothing, OpenAndLocked, Ages };

struct Shape {
    const char* name;
    // Makes the tree below the copy's folder (ending with "/"); returns its watched folders.
    std::function<Paths(const std::function<void(const std::string&)>& folder,
                        const std::function<void(const std::string&)>& file)>
        make;
};

std::string Numbered(const char* prefix, int n)
{
    return prefix + std::to_string(100 + n);
}

// Every 25th file an excluded one.
std::string FileName(int n)
{
    return Numbered(n % 25 == 7 ? "x.log" : "f", n);
}

const std::vector<Shape>& Shapes()
{
    static const std::vector<Shape> shapes = {
        {"wide",
         [](const auto& folder, const auto& file) {
             folder("W");
             for (int d = 0; d < 40; ++d) {
                 folder("W/" + Numbered("d", d));
                 for (int f = 0; f < 50; ++f) file("W/" + Numbered("d", d) + "/" + FileName(f + d));
             }
             return Paths{"W"};
         }},
        {"deep chains",
         [](const auto& folder, const auto& file) {
             folder("W");
             for (int c = 0; c < 30; ++c) {
                 std::string level = "W/" + Numbered("c", c);
                 for (int depth = 0; depth < 20; ++depth, level += "/l") {
                     folder(level);
                     file(level + "/a");
                     file(level + "/" + FileName(depth + c));
                 }
             }
             return Paths{"W"};
         }},
        {"one huge folder",
         [](const auto& folder, const auto& file) {
             folder("W");
             folder("W/big");
             for (int f = 0; f < 3000; ++f) file("W/big/" + FileName(f));
             folder("W/small");
             file("W/small/f");
             file("W/loose");
             return Paths{"W"};
         }},
        {"many watched folders",
         [](const auto& folder, const auto& file) {
             Paths watched;
             for (int w = 0; w < 12; ++w) {
                 const std::string top = Numbered("W", w);
                 watched.push_back(top);
                 folder(top);
                 for (int s = 0; s < 3; ++s) {
                     folder(top + "/" + Numbered("s", s));
                     for (int f = 0; f < 20; ++f) file(top + "/" + Numbered("s", s) + "/" + FileName(f + w));
                 }
             }
             return watched;
         }},
        {"mixed",
         [](const auto& folder, const auto& file) {
             folder("W");
             for (int f = 0; f < 400; ++f) file("W/" + FileName(f));
             for (int d = 0; d < 10; ++d) {
                 folder("W/" + Numbered("w", d));
                 for (int f = 0; f < 40; ++f) file("W/" + Numbered("w", d) + "/" + FileName(f));
             }
             std::string level = "W/chain";
             for (int depth = 0; depth < 60; ++depth, level += "/c") {
                 folder(level);
                 file(level + "/" + FileName(depth));
             }
             folder("W/inner");  // watched too: it stays, what it holds goes
             for (int d = 0; d < 5; ++d) {
                 folder("W/inner/" + Numbered("i", d));
                 for (int f = 0; f < 30; ++f) file("W/inner/" + Numbered("i", d) + "/" + FileName(f));
             }
             return Paths{"W", "W/inner"};
         }},
    };
    return shapes;
}

// A clock two hours ahead of the real one, whose rule keeps what changed in its last hour: a
// time ten minutes before it is "lately", every real change is old.
struct ClockAhead {
    static constexpr std::int64_t Ahead = 2 * 3600;
    timespec now = [] {
        timespec real{};
        ::clock_gettime(CLOCK_REALTIME, &real);
        return real;
    }();
    std::array<timespec, 2> lately{{{0, UTIME_OMIT}, {now.tv_sec + Ahead - 600, 0}}};
    KeepOptions options() const
    {
        return {.keepOpen = false, .newerThanMinutes = 60, .nowNs = (now.tv_sec + Ahead) * NsPerSecond};
    }
};

// One copy of a tree below its own folder, scanned, changed after the scan, and cleared.
class Copy final {
public:
    Copy(std::string base, const Shape& shape) : base_(std::move(base))
    {
        ::mkdir(base_.c_str(), 0755);
        watched_ = shape.make([this](const std::string& f) { ::mkdir(at(f).c_str(), 0755); },
                              [this](const std::string& f) {
                                  const int fd = ::open(at(f).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
                                  if (fd >= 0) ::close(fd);
                              });
        for (std::string& w : watched_) w = at(w);
    }

    std::string at(const std::string& relative) const { return base_ + relative; }
    const FoundPaths& files() const { return files_; }
    const FoundPaths& folders() const { return folders_; }

    void scan(const KeepOptions& options)
    {
        const scratchwell::KeepRule rule(options);
        ScanWatchedFolders(watched_, ExclusionMatcher(QStringList{"log"}), folders_, files_, scanned_, &rule);
    }

    // The same changes on each copy, by the entries' places in the lists: every 97th file gone,
    // a file added to every 17th folder (which then fails with those above it), every 11th
    // folder made read-only (which the clear gives u+wx when the user owns it).
    void changeAfterScan(bool readOnlyFolders) const
    {
        for (std::size_t i = 5; i < files_.size(); i += 97) ::unlink(files_[i].c_str());
        for (std::size_t i = 3; i < folders_.size(); i += 17) {
            const int fd = ::open((folders_[i] + "late").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            if (fd >= 0) ::close(fd);
        }
        if (readOnlyFolders)
            for (std::size_t i = 1; i < folders_.size(); i += 11) ::chmod(folders_[i].c_str(), 0555);
    }

    Outcome clear(const KeepOptions& options, std::size_t threads) const
    {
        Outcome outcome;
        ClearKeeper keeper(options);
        ClearProgress progress;
        for (const ClearFailure& f : ClearFoundEntries(scanned_, folders_, files_, &keeper, &progress, threads))
            outcome.failures.emplace_back(f.path.substr(base_.size()), f.error);
        outcome.done = progress.done;
        outcome.removed = progress.removed;
        outcome.kept = keeper.counts();
        namespace fs = std::filesystem;
        for (const fs::directory_entry& e : fs::recursive_directory_iterator(base_)) {
            std::string path = e.path().string().substr(base_.size());
            if (e.is_directory() && !e.is_symlink())
                path += "/ " + std::to_string(static_cast<unsigned>(e.status().permissions()));
            outcome.left.push_back(path);
        }
        std::sort(outcome.left.begin(), outcome.left.end());
        return outcome;
    }

private:
    std::string base_;
    Paths watched_;
    FoundPaths folders_, files_;
    std::vector<ScannedFolder> scanned_;
};

struct ParallelCase {
    const Shape* shape;
    Keep keep;
};

void PrintTo(const ParallelCase& c, std::ostream* out)
{
    *out << c.shape->name << ", keeping " << static_cast<int>(c.keep);
}

class ParallelClearTest : public TempTree, public ::testing::WithParamInterface<ParallelCase> {
protected:
    // Both copies made, scanned and changed alike, held and aged alike; the first cleared on
    // one thread, the second on Threads.
    std::pair<Outcome, Outcome> clearBoth(const Shape& shape, Keep keep, bool readOnlyFolders)
    {
        Copy one(at("one/"), shape);
        Copy many(at("many/"), shape);
        const ClockAhead clock;
        const KeepOptions options =
            keep == Keep::Ages ? clock.options() : KeepOptions{.keepOpen = keep == Keep::OpenAndLocked};
        // Aged after the scan, which finds them: changed lately for the clear alone.
        for (Copy* copy : {&one, &many}) copy->scan(keep == Keep::Ages ? KeepOptions{.keepOpen = false} : options);
        std::vector<std::unique_ptr<HoldingChild>> holders;
        for (const Copy* copy : {&one, &many}) {
            copy->changeAfterScan(readOnlyFolders);
            if (keep == Keep::OpenAndLocked) {
                // A file of each third folder held open; every 23rd folder locked.
                const FoundPaths& files = copy->files();
                for (std::size_t i = 2; i < files.size(); i += files.size() / 9 + 1)
                    holders.push_back(std::make_unique<HoldingChild>(files[i], Hold::Open));
                const FoundPaths& folders = copy->folders();
                for (std::size_t i = 4; i < folders.size(); i += 23)
                    holders.push_back(std::make_unique<HoldingChild>(folders[i], Hold::Flock));
            }
            if (keep == Keep::Ages) {
                const FoundPaths& files = copy->files();
                for (std::size_t i = 1; i < files.size(); i += 31)
                    ::utimensat(AT_FDCWD, files[i].c_str(), clock.lately.data(), 0);
            }
        }
        for (const auto& holder : holders) EXPECT_TRUE(holder->ready());
        std::pair<Outcome, Outcome> outcomes{one.clear(options, 1), many.clear(options, Threads)};
        // The last first: each child holds the release pipes of those started before it.
        while (!holders.empty()) holders.pop_back();
        return outcomes;
    }
};

TEST_P(ParallelClearTest, RemovesAndReportsWhatOneThreadDoes)
{
    const auto [one, many] = clearBoth(*GetParam().shape, GetParam().keep, false);
    EXPECT_EQ(many, one);
    // The cases are worth comparing: something failed, much was removed and something left.
    EXPECT_FALSE(one.failures.empty());
    EXPECT_GT(one.removed * 4, one.done);
    EXPECT_FALSE(one.left.empty());
    if (GetParam().keep != Keep::Nothing) {
        EXPECT_GT(one.kept.total(), 0u);
    }
}

std::vector<ParallelCase> AllCases()
{
    std::vector<ParallelCase> cases;
    for (const Shape& shape : Shapes())
        for (const Keep keep : {Keep::Nothing, Keep::OpenAndLocked, Keep::Ages}) cases.push_back({&shape, keep});
    return cases;
}

std::string CaseName(const ::testing::TestParamInfo<ParallelCase>& param)
{
    std::string name = param.param.shape->name;
    std::replace(name.begin(), name.end(), ' ', '_');
    const std::array<const char*, 3> keeps{"", "_keeping_open_and_locked", "_keeping_ages"};
    return name + keeps[static_cast<std::size_t>(param.param.keep)];
}

INSTANTIATE_TEST_SUITE_P(Shapes, ParallelClearTest, ::testing::ValuesIn(AllCases()), CaseName);

// Read-only folders the user owns are given u+wx on whichever thread meets them first, and get
// their modes back at the end; folders of another user stay with what they hold.
class ParallelClearModesTest : public ParallelClearTest {};

TEST_F(ParallelClearModesTest, ReadOnlyFoldersOfTheUserAreClearedAndGetTheirModesBack)
{
    for (const Shape& shape : Shapes()) {
        SCOPED_TRACE(shape.name);
        const bool same = asUnprivilegedUser([&] {
            const auto [one, many] = clearBoth(shape, Keep::Nothing, true);
            if (!(many == one)) std::fprintf(stderr, "%s\n", ::testing::PrintToString(many).c_str());
            return many == one && !one.failures.empty();
        });
        EXPECT_TRUE(same);
        TearDown();
        SetUp();
    }
}

TEST_F(ParallelClearModesTest, FilesInAFolderOfAnotherUserFailAsOnOneThread)
{
    if (!runningAsRoot()) GTEST_SKIP() << "needs folders owned by another user, which only root can make";
    const Shape& shape = Shapes().back();
    // Made by root, one of every few folders read-only to the user who clears.
    for (const char* copy : {"one/", "many/"}) Copy(at(copy), shape);
    ASSERT_EQ(std::system(("chmod -R a+rwX '" + base_ + "'").c_str()), 0);
    for (const char* folder : {"W/w103", "W/chain/c/c", "W/inner/i101", "W/w107"})
        for (const char* copy : {"one/", "many/"}) ASSERT_EQ(::chmod(at(copy + std::string(folder)).c_str(), 0555), 0);
    const bool same = asUnprivilegedUser([&] {
        std::vector<Outcome> outcomes;
        for (const char* copy : {"one/", "many/"}) {
            // The tree is there already: only the watched folders are named again.
            Copy again(at(copy), Shape{shape.name, [&](const auto&, const auto&) { return Paths{"W", "W/inner"}; }});
            again.scan({});
            outcomes.push_back(again.clear({}, outcomes.empty() ? 1 : Threads));
        }
        if (!(outcomes[1] == outcomes[0])) std::fprintf(stderr, "%s\n", ::testing::PrintToString(outcomes[1]).c_str());
        return outcomes[1] == outcomes[0] && outcomes[0].failures.size() >= 4;
    });
    EXPECT_TRUE(same);
}

// A stop request ends every thread after the entry each is removing: the count stops moving
// and what was not tried is still there.
TEST_F(ParallelClearModesTest, AStopRequestEndsEveryThread)
{
    makeFolder("W");
    constexpr int folders = 64, perFolder = 400;
    for (int d = 0; d < folders; ++d) {
        makeFolder("W/" + Numbered("d", d));
        for (int f = 0; f < perFolder; ++f) makeFile("W/" + Numbered("d", d) + "/" + Numbered("f", f));
    }
    Paths watched = paths({"W"});
    FoundPaths found, files;
    std::vector<ScannedFolder> scanned;
    ScanWatchedFolders(watched, ExclusionMatcher(QStringList{}), found, files, scanned);
    const std::size_t total = found.size() + files.size();

    std::stop_source stop;
    ClearProgress progress;
    progress.stop = stop.get_token();
    std::vector<ClearFailure> failures;
    std::thread clearing([&] { failures = ClearFoundEntries(scanned, found, files, nullptr, &progress, Threads); });
    while (progress.done.load() < 2000) std::this_thread::sleep_for(std::chrono::microseconds(100));
    stop.request_stop();
    const std::size_t doneAtRequest = progress.done.load();
    clearing.join();
    const std::size_t doneAtEnd = progress.done.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(progress.done.load(), doneAtEnd);
    // Each thread ends at most one entry past the request.
    EXPECT_LE(doneAtEnd, doneAtRequest + Threads);
    ASSERT_LT(doneAtEnd, total) << "the clear was done before the stop request";
    EXPECT_TRUE(failures.empty());
    std::size_t left = 0;
    for (const auto& e : std::filesystem::recursive_directory_iterator(at("W"))) left += e.exists() ? 1u : 0u;
    EXPECT_EQ(left, total - progress.removed.load());

    // Asked to stop before it begins, it tries nothing.
    ClearProgress before;
    before.stop = stop.get_token();
    EXPECT_TRUE(ClearFoundEntries(scanned, found, files, nullptr, &before, Threads).empty());
    EXPECT_EQ(before.done, 0u);
}

}  // namespace
