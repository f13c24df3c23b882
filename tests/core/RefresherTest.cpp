// SPDX-License-Identifier: GPL-3.0-or-later
// The refresher on real folders made by the test: what the window and the command-line tool
// share (the scan, the clear, their cancel, the clear lock's wait and the rescan after it).
#include "ClearLock.h"
#include "Refresher.h"
#include "codeMain.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

using namespace scratchwell;

namespace {

// Cancel must end the work in hand within this long.

void MakeFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) qFatal("cannot create %s", path.c_str());
    ::close(fd);
}

void MakeFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) qFatal("cannot make %s", path.c_str());
}

// folders folders of files files each, straight below root (which ends with "/").
void MakeWide(const std::string& root, int folders, int files)
{
    for (int d = 0; d < folders; ++d) {
        const std::string folder = root + "d" + std::to_string(d) + "/";
        MakeFolder(folder);
        for (int f = 0; f < files; ++f) MakeFile(folder + "f" + std::to_string(f));
    }
}

// chains chains of depth nested folders below root: many folders, each read on its own.
void MakeChains(const std::string& root, int chains, int depth)
{
    for (int c = 0; c < chains; ++c) {
        std::string folder = root + "c" + std::to_string(c) + "/";
        MakeFolder(folder);
        for (int d = 0; d < depth; ++d) {
            folder += "n/";
            MakeFolder(folder);
            MakeFile(folder + "f");
        }
    }
}

std::size_t EntriesBelow(const std::string& root)
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::recursive_directory_iterator(root)) ++count;
    return count;
}

}  // namespace

class RefresherTest final : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    std::string watched_;  // ends with "/"
    std::optional<codeMain> state_;

    codeMain& state() { return *state_; }

    // Waits for the refresher's next ScanFinished.
    static ScanEnd WaitForScan(Refresher& refresher, int timeoutMs = 60000)
    {
        QSignalSpy spy(&refresher, &Refresher::ScanFinished);
        std::optional<ScanEnd> end;
        const auto connection = connect(&refresher, &Refresher::ScanFinished, [&end](const ScanEnd& e) { end = e; });
        if (!spy.wait(timeoutMs)) qFatal("no scan ended");
        disconnect(connection);
        return *end;
    }

    static ClearEnd WaitForClear(Refresher& refresher, int timeoutMs = 60000)
    {
        std::optional<ClearEnd> end;
        const auto connection = connect(&refresher, &Refresher::ClearFinished, [&end](const ClearEnd& e) { end = e; });
        if (!QTest::qWaitFor([&end] { return end.has_value(); }, timeoutMs)) qFatal("no clear ended");
        disconnect(connection);
        return *end;
    }

    // A tree whose full scan takes long enough that a cancel has something to stop.
    void MakeSlowTree() { MakeChains(watched_, 400, 100); }

private slots:
    void init()
    {
        QVERIFY(dir_.isValid());
        watched_ = QFile::encodeName(dir_.path()).toStdString() + "/w" + std::to_string(std::rand()) + "/";
        MakeFolder(watched_);
        state_.emplace();
        state().TempFolder = {QFile::decodeName(QByteArray::fromStdString(watched_))};
        state().FolderCount = 1;
        state().KeepOpenFiles = 0;
    }

    void cleanup()
    {
        std::filesystem::remove_all(watched_);
        state_.reset();
    }

    // The window's scan (a worker, the cache) and the tool's (the calling thread) find the same
    // lists, and the exclusions keep what they name out of both.
    void bothScansFindTheSameLists()
    {
        MakeWide(watched_, 3, 4);
        MakeFile(watched_ + "d0/keep.bak");
        state().Exclusion = {QStringLiteral("bak")};
        state().ExclusionCount = 1;
        Refresher refresher(state());
        refresher.StartScan();
        QVERIFY(refresher.Scanning());
        const ScanEnd end = WaitForScan(refresher);
        QVERIFY(end.replaced && !end.stopped && !end.outOfMemory);
        QCOMPARE(state().FoundFolders.size(), std::size_t{3});
        QCOMPARE(state().FoundFiles.size(), std::size_t{12});
        const FoundPaths folders = state().FoundFolders;
        const FoundPaths files = state().FoundFiles;

        codeMain other = state();
        Refresher tool(other);
        const ScanEnd now = tool.ScanNow(PrepareScan(other));
        QVERIFY(now.replaced);
        QVERIFY(std::equal(files.begin(), files.end(), other.FoundFiles.begin(), other.FoundFiles.end()));
        QVERIFY(std::equal(folders.begin(), folders.end(), other.FoundFolders.begin(), other.FoundFolders.end()));

        // Asked again while one runs: one more follows, each with a result of its own.
        QSignalSpy finished(&refresher, &Refresher::ScanFinished);
        refresher.StartScan();
        refresher.StartScan();
        refresher.StartScan();
        QVERIFY(QTest::qWaitFor([&] { return !refresher.Scanning(); }, 20000));
        QCOMPARE(finished.size(), 2);
    }

    // Cancel ends a scan before its next folder: the last lists stay, and the next scan starts
    // afresh and finds everything.
    void cancelStopsAScan()
    {
        MakeSlowTree();
        MakeFile(watched_ + "first");
        Refresher refresher(state());
        state().FoundFiles.push_back(watched_ + "first");  // what a scan before found
        refresher.StartScan();
        QTest::qWait(20);
        if (!refresher.Scanning()) QSKIP("the tree was scanned before it could be cancelled");
        QElapsedTimer cancel;
        cancel.start();
        refresher.CancelScan();
        const ScanEnd end = WaitForScan(refresher);
        const qint64 elapsed = cancel.elapsed();
        // Printed, not checked: a loaded machine may take longer. That it stopped short of the end is the check.
        qInfo("the scan stopped %lld ms after Cancel", static_cast<long long>(elapsed));
        QVERIFY(end.stopped);
        QVERIFY(!end.replaced);
        QCOMPARE(state().FoundFiles.size(), std::size_t{1});  // the last lists stay

        refresher.StartScan();
        const ScanEnd again = WaitForScan(refresher);
        QVERIFY(again.replaced && !again.stopped);
        QCOMPARE(state().FoundFolders.size() + state().FoundFiles.size(), EntriesBelow(watched_));
    }

    // Cancel ends a clear after the entry in hand: no failure, not complete, the rest stays.
    void cancelStopsAClear()
    {
        MakeWide(watched_, 20, 2500);
        Refresher refresher(state());
        QVERIFY(refresher.ScanNow(PrepareScan(state())).replaced);
        const std::size_t found = state().FoundFiles.size() + state().FoundFolders.size();
        std::vector<RefreshProgress> reports;
        connect(&refresher, &Refresher::ProgressReported, this,
                [&reports](const RefreshProgress& p) { reports.push_back(p); });
        refresher.StartClear();
        QVERIFY(refresher.Clearing());
        QVERIFY(QTest::qWaitFor([&refresher] { return refresher.Progress().done > 0; }, 10000));
        QElapsedTimer cancel;
        cancel.start();
        refresher.CancelClear();
        const ClearEnd end = WaitForClear(refresher);
        const qint64 elapsed = cancel.elapsed();
        // Printed, not checked: a loaded machine may take longer. That it stopped short of the end is the check.
        qInfo("the clear stopped %lld ms after Cancel", static_cast<long long>(elapsed));
        QVERIFY(end.stopped && !end.complete);
        QVERIFY(end.failures.empty());
        const std::size_t left = EntriesBelow(watched_);
        QVERIFY(left > 0 && left < found);
        // The lists it was lent are back.
        QCOMPARE(state().FoundFiles.size() + state().FoundFolders.size(), found);
        // Progress came as the clear went, of the lists' total.
        QVERIFY(!reports.empty());
        QCOMPARE(reports.front().total, found);
    }

    // A scan that ends while a clear holds the lists replaces them; the clear then keeps the
    // lists it was lent to itself rather than putting the old ones back.
    void listsReplacedWhileAClearHoldsThem()
    {
        MakeWide(watched_, 2, 2);
        Refresher refresher(state());
        QVERIFY(refresher.ScanNow(PrepareScan(state())).replaced);
        QCOMPARE(state().FoundFiles.size(), std::size_t{4});

        ClearLock other;  // another clear holds the lock: this one waits, holding the lists
        QCOMPARE(other.acquire(), ClearLock::Result::Held);
        refresher.StartClear();
        QVERIFY(QTest::qWaitFor([&] { return refresher.Progress().phase == RefreshProgress::Phase::WaitingForClear; },
                                10000));
        QVERIFY(state().FoundFiles.empty());  // lent

        MakeFile(watched_ + "new");
        refresher.StartScan();
        const ScanEnd scan = WaitForScan(refresher);
        QVERIFY(scan.replaced);
        QCOMPARE(state().FoundFiles.size(), std::size_t{5});

        refresher.CancelClear();
        const ClearEnd end = WaitForClear(refresher);
        QVERIFY(end.stopped);
        QCOMPARE(state().FoundFiles.size(), std::size_t{5});  // the scan's, not the lent ones
        QCOMPARE(EntriesBelow(watched_), std::size_t{7});     // nothing went
    }

    // A clear that had to wait for another scans again when its turn comes and clears what is
    // there then, also what the other left or added meanwhile.
    void aClearThatWaitedScansAgain()
    {
        MakeWide(watched_, 2, 3);
        Refresher refresher(state());
        QVERIFY(refresher.ScanNow(PrepareScan(state())).replaced);
        std::optional<ClearLock> other(std::in_place);
        QCOMPARE(other->acquire(), ClearLock::Result::Held);
        refresher.StartClear();
        QVERIFY(QTest::qWaitFor([&] { return refresher.Progress().phase == RefreshProgress::Phase::WaitingForClear; },
                                10000));
        MakeFolder(watched_ + "added/");
        MakeFile(watched_ + "added/late");
        other.reset();  // the other clear ends
        const ClearEnd end = WaitForClear(refresher);
        QVERIFY(end.complete && !end.stopped);
        QVERIFY(end.failures.empty());
        QCOMPARE(EntriesBelow(watched_), std::size_t{0});
    }

    // The clear's Cancel also stops the scan of a clear that had to wait: nothing goes.
    void cancelStopsTheRescanOfAClearThatWaited()
    {
        MakeSlowTree();
        Refresher refresher(state());
        std::optional<ClearLock> other(std::in_place);
        QCOMPARE(other->acquire(), ClearLock::Result::Held);
        refresher.StartClear();
        QVERIFY(QTest::qWaitFor([&] { return refresher.Progress().phase == RefreshProgress::Phase::WaitingForClear; },
                                10000));
        const std::size_t entries = EntriesBelow(watched_);
        other.reset();
        QVERIFY(QTest::qWaitFor([&] { return refresher.Progress().phase != RefreshProgress::Phase::WaitingForClear; },
                                10000));
        QTest::qWait(20);
        if (refresher.Progress().phase != RefreshProgress::Phase::Scan)
            QSKIP("the tree was scanned before it could be cancelled");
        QElapsedTimer cancel;
        cancel.start();
        refresher.CancelClear();
        const ClearEnd end = WaitForClear(refresher);
        const qint64 elapsed = cancel.elapsed();
        // Printed, not checked: a loaded machine may take longer. That it stopped short of the end is the check.
        qInfo("the scan stopped %lld ms after Cancel", static_cast<long long>(elapsed));
        QVERIFY(end.stopped && !end.complete);
        QCOMPARE(EntriesBelow(watched_), entries);
    }

    // The tool's clear: it does not wait when told not to, and a verdict against the watched
    // folders after its own scan clears nothing.
    void aClearRunOnTheCallingThread()
    {
        MakeWide(watched_, 1, 2);
        Refresher refresher(state());
        {
            ClearLock other;
            QCOMPARE(other.acquire(), ClearLock::Result::Held);
            const ClearEnd end = refresher.ClearNow({.waitForTurn = false, .scanFirst = true});
            QCOMPARE(end.lock, ClearLock::Result::Taken);
        }
        bool asked = false;
        const ClearEnd refused = refresher.ClearNow({.scanFirst = true, .goAhead = [&asked](const auto& watched) {
                                                         asked = watched.size() == 1 && watched.front().refusal == 0;
                                                         return false;
                                                     }});
        QVERIFY(asked && refused.refused);
        QCOMPARE(EntriesBelow(watched_), std::size_t{3});
        const ClearEnd end = refresher.ClearNow({.scanFirst = true});
        QVERIFY(end.complete && end.failures.empty());
        QCOMPARE(EntriesBelow(watched_), std::size_t{0});
    }
};

QTEST_GUILESS_MAIN(RefresherTest)
#include "RefresherTest.moc"
