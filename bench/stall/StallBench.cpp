// SPDX-License-Identifier: GPL-3.0-or-later
// How long the program's event loop stalls while the real windows scan, list and clear a large
// tree. A probe timer fires every 10 ms on the window's thread and records how late it comes;
// the longest lateness during each operation is what a user feels as a frozen window. Also
// prints when the progress windows were first drawn and the clear's time against rm -rf on an
// identical tree. Prints figures only; not a test.
//
// usage: scratchwell-bench-stall TREE_TOOL [RUNS]
//   TREE_TOOL  the benchmark's tree maker (scratchwell-bench-tree), run for each tree
//   RUNS       scans to measure (default 5); the listing runs once, the clear and rm -rf
//              (RUNS + 1) / 2 times each
// The trees live under $BENCH_DIR (default: $TMPDIR or /tmp) and are removed afterwards.
// Without QT_QPA_PLATFORM the windows are drawn off screen.

#include "ContentsModel.h"
#include "FakeDesktop.h"
#include "FakeServices.h"
#include "StatusWindowAccess.h"
#include "StatusWindowOpeners.h"
#include "codeMain.h"
#include "frmClearBar.h"
#include "frmMore.h"
#include "frmStatus.h"
#include "frmWorkBar.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

using namespace scratchwell;

namespace {

// The longest lateness of a 10 ms timer on this thread since the last reset.
class StallProbe final : public QObject {
public:
    StallProbe()
    {
        clock_.start();
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(Interval);
        connect(&timer_, &QTimer::timeout, this, [this] {
            const qint64 now = clock_.nsecsElapsed();
            worst_ = std::max(worst_, now - last_ - Interval * 1'000'000);
            last_ = now;
        });
        timer_.start();
    }
    void reset()
    {
        last_ = clock_.nsecsElapsed();
        worst_ = 0;
    }
    double worstMs() const { return static_cast<double>(worst_) / 1e6; }

private:
    static constexpr int Interval = 10;
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 worst_ = 0;
};

// The first paint of a progress window after the last reset, in ms since it.
class FirstPaint final : public QObject {
public:
    FirstPaint() { qApp->installEventFilter(this); }
    void reset()
    {
        clock_.start();
        at_ = -1;
    }
    double atMs() const { return at_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && at_ < 0 &&
            (qobject_cast<frmWorkBar*>(watched) != nullptr || qobject_cast<frmClearBar*>(watched) != nullptr))
            at_ = static_cast<double>(clock_.nsecsElapsed()) / 1e6;
        return false;
    }

private:
    QElapsedTimer clock_;
    double at_ = -1;
};

class ContentsOpener final : public StatusWindowOpeners {
public:
    ContentsOpener(codeMain& state, Services& services) : state_(state), services_(services) {}
    void ShowContents(StatusWindowAccess& status) override
    {
        window = new frmMore(state_, services_, &status, status.Widget());
        window->show();
    }
    void ShowOptions(StatusWindowAccess&) override {}
    void ShowAbout(StatusWindowAccess&) override {}
    frmMore* window = nullptr;

private:
    codeMain& state_;
    Services& services_;
};

void waitUntil(const std::function<bool()>& done)
{
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

double msSince(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

void makeTree(const QString& tool, const std::string& root)
{
    if (QProcess::execute(tool, {QString::fromStdString(root)}) != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(tool));
        std::exit(1);
    }
    ::sync();
}

void printVisible(const char* what, double at)
{
    if (at < 0) std::printf("%-46s never (done before it was due)\n", what);
    else
        std::printf("%-46s %8.1f ms after the start\n", what, at);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: scratchwell-bench-stall TREE_TOOL [RUNS]\n");
        return 2;
    }
    const int runs = std::max(1, argc > 2 ? std::atoi(argv[2]) : 5);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

    const char* base = std::getenv("BENCH_DIR");
    if (base == nullptr) base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/scratchwell-stall-bench.XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror(pattern.c_str());
        return 1;
    }
    const std::string work = pattern;
    const std::string config = work + "/config";
    ::mkdir(config.c_str(), 0700);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);  // never the user's own settings

    QApplication app(argc, argv);
    const QString tool = QString::fromLocal8Bit(argv[1]);
    const std::string tree = work + "/tree";
    makeTree(tool, tree);

    fakes::FakeServices fake;
    codeMain state;
    state.TempFolder = {QString::fromStdString(tree) + QStringLiteral("/")};
    state.FolderCount = 1;
    state.ShortTimerConst = 10000;
    state.LongTimerConst = 30000;
    state.LongTimerFileCount = 250;
    ContentsOpener opener(state, fake.services);
    fakes::FakeDesktop desktop;
    Refresher refresher(state);
    frmStatus status(state, refresher, fake.services, opener, desktop);
    StallProbe probe;
    FirstPaint firstPaint;

    status.Form_Load();
    status.show();
    waitUntil([&] { return !status.Refreshing(); });
    const std::size_t entries = state.FoundFiles.size() + state.FoundFolders.size();

    // Scans: the refresh of the status window, from SubUpdate to the counts shown.
    std::vector<double> scans, scanStalls;
    for (int i = 0; i < runs; ++i) {
        probe.reset();
        QElapsedTimer timer;
        timer.start();
        status.SubUpdate();
        waitUntil([&] { return !status.Refreshing(); });
        scans.push_back(msSince(timer));
        scanStalls.push_back(probe.worstMs());
    }

    // The listing, through the Contents command, until the list is filled.
    probe.reset();
    firstPaint.reset();
    QElapsedTimer listingTimer;
    listingTimer.start();
    status.mnuPopUp(1)->trigger();
    waitUntil([&] { return opener.window != nullptr && !opener.window->NeedsFill(); });
    const double listing = msSince(listingTimer);
    const double listingStall = probe.worstMs();
    const double listingVisible = firstPaint.atMs();
    const int rows = opener.window->InfoListModel().rowCount();
    opener.window->close();
    waitUntil([&] { return !status.Refreshing(); });

    // The clears, through the Clear Folders command, until each has ended (the refresh after it
    // is not counted), each beside rm -rf on an identical tree made at the same time; the two
    // take turns going first, so that neither always meets the disk as the other left it.
    bool cleared = false;
    QObject::connect(&status, &frmStatus::ClearDone, [&] { cleared = true; });
    const std::string copy = work + "/copy";
    const int clearRuns = std::max(1, (runs + 1) / 2);
    std::vector<double> clears, rms, clearStalls, clearVisibles;
    bool clearComplete = true;
    for (int i = 0; i < clearRuns; ++i) {
        if (i > 0) {
            makeTree(tool, tree);
            status.SubUpdate();
            waitUntil([&] { return !status.Refreshing(); });
        }
        makeTree(tool, copy);
        auto removeCopy = [&] {
            QElapsedTimer rmTimer;
            rmTimer.start();
            QProcess::execute(QStringLiteral("rm"), {QStringLiteral("-rf"), QString::fromStdString(copy)});
            rms.push_back(msSince(rmTimer));
        };
        if (i % 2 == 1) removeCopy();
        probe.reset();
        firstPaint.reset();
        QElapsedTimer clearTimer;
        clearTimer.start();
        cleared = false;
        status.mnuPopUp(0)->trigger();
        waitUntil([&] { return cleared; });
        clears.push_back(msSince(clearTimer));
        clearStalls.push_back(probe.worstMs());
        clearVisibles.push_back(firstPaint.atMs());
        waitUntil([&] { return !status.Refreshing(); });
        clearComplete = clearComplete && state.FoundFiles.empty() && state.FoundFolders.empty();
        if (i % 2 == 0) removeCopy();
    }
    const double clear = median(clears);
    const double rm = median(rms);
    const double clearStall = *std::max_element(clearStalls.begin(), clearStalls.end());
    const double clearVisible = *std::max_element(clearVisibles.begin(), clearVisibles.end());

    std::printf("stall probe: a 10 ms timer on the window's thread; longest lateness per operation\n");
    std::printf("tree: %zu entries below %s, %d rows listed\n", entries, tree.c_str(), rows);
    std::printf("scan     refresh (SubUpdate to counts)   median %8.1f ms of %d\n", median(scans), runs);
    std::printf("scan     longest stall                   worst  %8.1f ms, median %.1f ms   (goal < 50)\n",
                *std::max_element(scanStalls.begin(), scanStalls.end()), median(scanStalls));
    std::printf("listing  Contents until filled                  %8.1f ms\n", listing);
    std::printf("listing  longest stall                          %8.1f ms   (goal < 100)\n", listingStall);
    printVisible("listing  progress window first drawn", listingVisible);
    std::printf("clear    Clear Folders until done        median %8.1f ms of %d%s\n", clear, clearRuns,
                clearComplete ? "" : "   (something was left!)");
    std::printf("clear    rm -rf, identical tree          median %8.1f ms\n", rm);
    std::printf("clear    ratio clear/rm                         %8.3f      (goal <= 1.05)\n", clear / rm);
    std::printf("clear    longest stall                   worst  %8.1f ms   (goal < 100)\n", clearStall);
    printVisible("clear    progress window first drawn (latest)", clearVisible);
    std::printf("goal: progress drawn within 500 ms of the start of any operation longer than that\n");

    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
    return 0;
}
