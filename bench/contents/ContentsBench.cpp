// SPDX-License-Identifier: GPL-3.0-or-later
// The contents listing against the scan of the same tree: makes a tree of files, scans it,
// fills the contents window from the scan and prints both times, the sort times and the peak
// memory. Prints figures only; not a test.
//
// usage: scratchwell-bench-contents [FILES] [RUNS]
//   FILES  files in the tree (default 100000), a thousand to a folder in ten top folders
//   RUNS   runs of each measurement; medians are printed (default 5)
// The tree lives under $BENCH_DIR (default: $TMPDIR or /tmp) and is removed afterwards.
// Without QT_QPA_PLATFORM the window is drawn off screen.

#include "ContentsModel.h"
#include "FileSizes.h"
#include "FolderOps.h"
#include "QtServices.h"
#include "TypeNames.h"
#include "codeMain.h"
#include "frmMore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace scratchwell;

namespace {

void fail(const std::string& what)
{
    std::perror(what.c_str());
    std::exit(1);
}

int makeFolder(int parent, const std::string& name)
{
    if (::mkdirat(parent, name.c_str(), 0755) != 0) fail(name);
    const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) fail(name);
    return fd;
}

// Ten top folders, each with folders of a thousand files of mixed types and sizes; with
// readme, every name is "README-N", which falls under one of the type patterns that are not a
// plain suffix.
void makeTree(const std::string& root, int files, bool readme = false)
{
    static const char* const suffixes[] = {".tmp", ".txt", ".log", ".dat", ".png", ".cpp", ".json", ".tar.gz"};
    const int rootFd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0) fail(root);
    int made = 0;
    for (int top = 0; made < files; ++top) {
        const int topFd = makeFolder(rootFd, "top" + std::to_string(top));
        for (int sub = 0; sub < 10 && made < files; ++sub) {
            const int subFd = makeFolder(topFd, "Sub" + std::to_string(sub));
            for (int i = 0; i < 1000 && made < files; ++i, ++made) {
                const std::string name =
                    readme ? "README-" + std::to_string(made) : "file-" + std::to_string(made) + suffixes[made % 8];
                const int fd = ::openat(subFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
                if (fd < 0) fail(name);
                if (::ftruncate(fd, static_cast<off_t>((static_cast<long>(made) * 7919) % 3'000'000)) != 0) fail(name);
                ::close(fd);
            }
            ::close(subFd);
        }
        ::close(topFd);
    }
    ::close(rootFd);
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double peakMiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

}  // namespace

int main(int argc, char** argv)
{
    const int files = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int runs = std::max(1, argc > 2 ? std::atoi(argv[2]) : 5);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");

    const char* base = std::getenv("BENCH_DIR");
    if (base == nullptr) base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr ? base : "/tmp") + "/scratchwell-contents-bench.XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) fail(pattern);
    const std::string work = pattern;
    const std::string config = work + "/config";
    ::mkdir(config.c_str(), 0700);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);  // never the user's own settings
    const std::string root = work + "/tree";
    ::mkdir(root.c_str(), 0755);

    QApplication app(argc, argv);
    makeTree(root, files);

    QtServices system;
    Services& services = system.services;

    codeMain state;
    state.TempFolder = {QString::fromStdString(root) + QStringLiteral("/")};
    state.FolderCount = 1;

    ScanFolders(state);  // warms the cache
    std::vector<double> scans;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        ScanFolders(state);
        scans.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }
    const double scanPeak = peakMiB();

    // The MIME database is read once per process, at the first type name asked for.
    QElapsedTimer mimeTimer;
    mimeTimer.start();
    {
        TypeNames warmUp;
    }
    const double mimeLoad = static_cast<double>(mimeTimer.nsecsElapsed()) / 1e6;

    std::vector<double> listings, textSorts, sizeSorts;
    std::size_t rows = 0;
    double windowPeak = 0;
    for (int i = 0; i < runs + 1; ++i) {
        auto* window = new frmMore(state, services, nullptr);
        QElapsedTimer timer;
        timer.start();
        window->show();
        while (window->NeedsFill()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        listings.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        rows = static_cast<std::size_t>(window->InfoListModel().rowCount());

        timer.restart();
        window->InfoListModel().SortByText(ContentsModel::Filename, Qt::DescendingOrder);
        textSorts.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        timer.restart();
        window->InfoListModel().SortBySize(true);
        sizeSorts.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (i == 0) windowPeak = peakMiB();  // the first window open, listed and sorted twice

        window->close();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The first listing after a scan meets names the kernel has not looked up yet (the scan
    // only reads folders); later ones find them cached.
    std::vector<QString> names;
    names.reserve(state.FoundFiles.size());
    for (const std::string& path : state.FoundFiles)
        names.push_back(QFile::decodeName(QByteArray::fromStdString(path.substr(path.rfind('/') + 1))));
    std::vector<double> typeLookups;
    for (int i = 0; i < runs; ++i) {
        TypeNames types;
        QElapsedTimer timer;
        timer.start();
        for (const QString& name : names) types.ForFile(name);
        typeLookups.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }

    std::vector<double> sizeReads;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        const std::vector<std::int64_t> sizes = ReadFileSizes(state.FoundFiles);
        sizeReads.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
    }

    // The same number of names that all fall under the "README*" pattern.
    const std::string readmeRoot = work + "/readme";
    ::mkdir(readmeRoot.c_str(), 0755);
    makeTree(readmeRoot, files, true);
    codeMain readmeState;
    readmeState.TempFolder = {QString::fromStdString(readmeRoot) + QStringLiteral("/")};
    readmeState.FolderCount = 1;
    ScanFolders(readmeState);
    std::vector<double> readmeListings;
    for (int i = 0; i < runs + 1; ++i) {
        auto* window = new frmMore(readmeState, services, nullptr);
        QElapsedTimer timer;
        timer.start();
        window->show();
        while (window->NeedsFill()) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (i > 0) readmeListings.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        window->close();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    const double scan = median(scans);
    const double firstListing = listings.front();
    listings.erase(listings.begin());
    const double listing = median(listings);
    std::printf("tree: %zu files, %zu folders below %s\n", state.FoundFiles.size(), state.FoundFolders.size(),
                root.c_str());
    std::printf("runs: %d, medians\n", runs);
    std::printf("scan     ScanFolders                 %8.1f ms\n", scan);
    std::printf("once     MIME database load          %8.1f ms\n", mimeLoad);
    std::printf("listing  frmMore filled, first       %8.1f ms  (%zu rows)\n", firstListing, rows);
    std::printf("listing  frmMore filled, again       %8.1f ms\n", listing);
    std::printf("ratio    listing / scan              %8.2f first, %.2f again   (goal <= 3)\n", firstListing / scan,
                listing / scan);
    std::printf("listing  README-N names, again       %8.1f ms  (ratio to the mixed names %.2f, goal <= 1.5)\n",
                median(readmeListings), median(readmeListings) / listing);
    std::printf("  of it  ReadFileSizes, again        %8.1f ms\n", median(sizeReads));
    std::printf("  of it  TypeNames::ForFile          %8.1f ms\n", median(typeLookups));
    std::printf("sort     Filename (text)             %8.1f ms\n", median(textSorts));
    std::printf("sort     Size                        %8.1f ms\n", median(sizeSorts));
    std::printf(
        "peak memory  after the scans %.1f MiB, with the first window open %.1f MiB, after the listings %.1f MiB\n",
        scanPeak, windowPeak, peakMiB());

    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
    return 0;
}
