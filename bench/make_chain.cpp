// SPDX-License-Identifier: GPL-3.0-or-later
// Makes a chain of nested folders, each holding one file, as another user could plant it in a
// shared temporary folder: deeper than PATH_MAX, so it is made relative to each folder in turn.
// usage: scratchwell-bench-chain ROOT DEPTH [NAME_LENGTH]
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s ROOT DEPTH [NAME_LENGTH]\n", argv[0]);
        return 2;
    }
    const long depth = std::atol(argv[2]);
    const std::string name(argc > 3 ? static_cast<std::size_t>(std::atol(argv[3])) : 16, 'd');
    ::mkdir(argv[1], 0755);
    int fd = ::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (long level = 0; fd >= 0 && level < depth; ++level) {
        const int file = ::openat(fd, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (file >= 0) ::close(file);
        if (::mkdirat(fd, name.c_str(), 0755) != 0) break;
        const int next = ::openat(fd, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        fd = next;
    }
    if (fd < 0) {
        std::perror(argv[1]);
        return 1;
    }
    ::close(fd);
    return 0;
}
