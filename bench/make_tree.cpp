// SPDX-License-Identifier: GPL-3.0-or-later
// Builds the benchmark's synthetic tree: the same folders and files on every run, made
// relative to folder descriptors so that the tree is fast to make again for each run.
//
// usage: scratchwell-bench-tree ROOT [TOP MIDDLE LEAVES FILES]
//   ROOT/tNN/mNN/lNN/ with FILES files in each leaf folder, and a few files on the levels above.
// usage: scratchwell-bench-tree ROOT --chains CHAINS DEPTH FILES
//   ROOT/cNNNN/d01/d02/.../dDEPTH: CHAINS chains of DEPTH nested folders, FILES files in each.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int MakeFolder(int parent, const std::string& name)
{
    if (::mkdirat(parent, name.c_str(), 0755) != 0) {
        std::perror(name.c_str());
        std::exit(1);
    }
    const int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        std::perror(name.c_str());
        std::exit(1);
    }
    return fd;
}

void MakeFiles(int folder, int count, const char* stem)
{
    char name[64];
    for (int i = 0; i < count; ++i) {
        std::snprintf(name, sizeof name, "%s-%05d.tmp", stem, i);
        const int fd = ::openat(folder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0) {
            std::perror(name);
            std::exit(1);
        }
        ::close(fd);
    }
}

// CHAINS chains of DEPTH nested folders below root, FILES files in each folder.
void MakeChains(int root, int chains, int depth, int files)
{
    char name[32];
    for (int c = 0; c < chains; ++c) {
        std::snprintf(name, sizeof name, "c%04d", c);
        int fd = MakeFolder(root, name);
        for (int d = 1; d <= depth; ++d) {
            MakeFiles(fd, files, "file");
            if (d == depth) break;
            std::snprintf(name, sizeof name, "d%02d", d);
            const int below = MakeFolder(fd, name);
            ::close(fd);
            fd = below;
        }
        ::close(fd);
    }
}

int Arg(int argc, char** argv, int index, int fallback)
{
    return argc > index ? std::atoi(argv[index]) : fallback;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s ROOT [TOP MIDDLE LEAVES FILES | --chains CHAINS DEPTH FILES]\n", argv[0]);
        return 2;
    }
    const bool chains = argc > 2 && std::string(argv[2]) == "--chains";
    const int top = Arg(argc, argv, 2, 10);
    const int middle = Arg(argc, argv, 3, 10);
    const int leaves = Arg(argc, argv, 4, 20);
    const int files = Arg(argc, argv, 5, 100);

    ::mkdir(argv[1], 0755);
    const int root = ::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (root < 0) {
        std::perror(argv[1]);
        return 1;
    }
    if (chains) {
        MakeChains(root, Arg(argc, argv, 3, 625), Arg(argc, argv, 4, 64), Arg(argc, argv, 5, 4));
        ::close(root);
        return 0;
    }
    MakeFiles(root, 10, "root");
    char name[32];
    for (int t = 0; t < top; ++t) {
        std::snprintf(name, sizeof name, "t%02d", t);
        const int tfd = MakeFolder(root, name);
        MakeFiles(tfd, 10, "top");
        for (int m = 0; m < middle; ++m) {
            std::snprintf(name, sizeof name, "m%02d", m);
            const int mfd = MakeFolder(tfd, name);
            MakeFiles(mfd, 10, "mid");
            for (int l = 0; l < leaves; ++l) {
                std::snprintf(name, sizeof name, "l%02d", l);
                const int lfd = MakeFolder(mfd, name);
                MakeFiles(lfd, files, "file");
                ::close(lfd);
            }
            ::close(mfd);
        }
        ::close(tfd);
    }
    ::close(root);
    return 0;
}
