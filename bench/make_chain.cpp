// SPDX-License-Identifier: GPL-3.0-or-later
// Makes a chain of nested folders, each holding one file, as another user could plant it in a
// shared temporary folder: deeper than PATH_MAX, so it is made relative to each folder in turn.
// With --hold it then keeps the deepest file open, as a live program would, writes "ready" on
// standard output and waits until its standard input ends.
// usage: scratchwell-bench-chain ROOT DEPTH [NAME_LENGTH] [--hold]
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv)
{
    const bool hold = argc > 3 && std::strcmp(argv[argc - 1], "--hold") == 0;
    if (hold) --argc;
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s ROOT DEPTH [NAME_LENGTH] [--hold]\n", argv[0]);
        return 2;
    }
    const long depth = std::atol(argv[2]);
    const std::string name(argc > 3 ? static_cast<std::size_t>(std::atol(argv[3])) : 16, 'd');
    ::mkdir(argv[1], 0755);
    int fd = ::open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    int held = -1;
    for (long level = 0; fd >= 0 && level < depth; ++level) {
        const int file = ::openat(fd, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (file >= 0 && hold && level == depth - 1) {
            held = file;
        } else if (file >= 0) {
            ::close(file);
        }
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
    if (hold) {
        if (held < 0) {
            std::fprintf(stderr, "%s: the deepest file could not be held open\n", argv[1]);
            return 1;
        }
        std::puts("ready");
        std::fflush(stdout);
        char byte = 0;
        while (::read(STDIN_FILENO, &byte, 1) > 0) {
        }
        ::close(held);
    }
    return 0;
}
