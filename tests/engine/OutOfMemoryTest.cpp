// SPDX-License-Identifier: GPL-3.0-or-later
// In a test program of its own: the address-space limit is set in a child of a process that
// has done nothing else, so that no earlier test's free memory lets the scan through.
#include "FolderOps.h"
#include "TempTree.h"
#include "codeMain.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <QFile>
#include <cstdio>

using scratchwell::codeMain;

namespace {

class OutOfMemoryTest : public TempTree {
protected:
    QString q(const std::string& path) const { return QFile::decodeName(QByteArray::fromStdString(at(path))); }
    codeMain state;
};

}  // namespace

// The window's scan on a worker out of memory: no end of the program, a flag for the window to
// say so, and the lists it held are left alone. Run in a child under an address-space limit.
TEST_F(OutOfMemoryTest, AScanOutOfMemoryStopsAndSaysSo)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "AddressSanitizer reserves more address space than any limit leaves";
#else
    constexpr int Folders = 20;
    constexpr int FilesEach = 5000;
    for (int d = 0; d < Folders; ++d) {
        makeFolder(std::to_string(d));
        for (int f = 0; f < FilesEach; ++f) {
            const std::string file =
                at(std::to_string(d) + "/a-name-long-enough-to-weigh-something-" + std::to_string(f));
            ASSERT_EQ(::close(::creat(file.c_str(), 0644)), 0);
        }
    }
    state.TempFolder = {q("")};
    state.FolderCount = 1;
    state.KeepOpenFiles = 0;  // no threads of the open-file lookup, whose failure is not this test's
    const pid_t child = ::fork();
    if (child == 0) {
        long pages = 0;
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
            std::fclose(statm);
        }
        const auto limitAt = [](rlim_t bytes) {
            const rlimit limit{bytes, RLIM_INFINITY};
            return ::setrlimit(RLIMIT_AS, &limit) == 0;
        };
        const rlim_t now = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE));
        if (pages == 0 || !limitAt(now + (4 << 20))) ::_exit(2);
        const scratchwell::ScanLists starved = scratchwell::RunScan(scratchwell::PrepareScan(state));
        if (!starved.outOfMemory) ::_exit(3);
        if (!scratchwell::ApplyScan(state, starved) || !state.FoundFiles.empty()) ::_exit(4);
        if (!limitAt(RLIM_INFINITY)) ::_exit(5);
        const scratchwell::ScanLists fed = scratchwell::RunScan(scratchwell::PrepareScan(state));
        ::_exit(!fed.outOfMemory && fed.files.size() == std::size_t{Folders} * FilesEach ? 0 : 6);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
#endif
}
