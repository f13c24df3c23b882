// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

// A child process that opens a path (and, for a folder, may flock it or work in it) and holds
// it until release() or the end of the object, as another program would. Made with
// Start::Later, the child runs from the start but opens the path only at hold().
class HoldingChild final {
public:
    enum class Hold {
        Open,                 // an open descriptor of the main thread
        Flock,                // an open descriptor with a BSD lock
        WorkIn,               // the working folder of the main thread
        OpenInThread,         // a descriptor of a thread that unshared its descriptor table
        WorkInThread,         // the working folder of a thread that unshared it
        OpenAfterMainThread,  // a descriptor of a thread that outlives the main thread
        Listen,               // a Unix socket bound to the path (made there) and listening
    };
    enum class Start { Now, Later };

    HoldingChild(const std::string& path, Hold hold, Start start = Start::Now)
    {
        int ready[2], release[2];
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            char go = 0;
            if (start == Start::Later && (::write(ready[1], &go, 1) != 1 || ::read(release[0], &go, 1) != 1))
                ::_exit(1);
            const int readyFd = ready[1], releaseFd = release[0];
            if (hold == Hold::Open || hold == Hold::Flock || hold == Hold::WorkIn || hold == Hold::Listen) {
                HoldAndWait(path, hold, readyFd, releaseFd);
                ::_exit(0);
            }
            const pid_t main = ::getpid();
            std::thread([=] {
                if (hold == Hold::OpenInThread && ::unshare(CLONE_FILES) != 0) ::_exit(1);
                if (hold == Hold::WorkInThread && ::unshare(CLONE_FS) != 0) ::_exit(1);
                if (hold == Hold::OpenAfterMainThread) AwaitEndOf(main);
                HoldAndWait(path, hold == Hold::WorkInThread ? Hold::WorkIn : Hold::Open, readyFd, releaseFd);
                ::_exit(0);
            }).detach();
            // The main thread ends at once after starting the holder, or waits for its end.
            // (the exit of this thread alone, without unwinding into the test's frames).
            if (hold == Hold::OpenAfterMainThread) ::syscall(SYS_exit, 0);
            for (;;) ::pause();
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        ready_ = pid_ > 0 && awaitChild(ready[0]);
        if (start == Start::Later) {
            readyFd_ = ready[0];
            ready_ = false;
            return;
        }
        ::close(ready[0]);
    }

    // For a child started later: opens (and locks) the path now, and waits until it is held.
    void hold()
    {
        const char go = 'g';
        ready_ = release_ >= 0 && ::write(release_, &go, 1) == 1 && awaitChild(readyFd_);
    }

    ~HoldingChild() { release(); }
    HoldingChild(const HoldingChild&) = delete;
    HoldingChild& operator=(const HoldingChild&) = delete;

    // True once the child holds the path.
    bool ready() const { return ready_; }

    // Lets the child end and waits for it: the path is no longer held afterwards.
    void release()
    {
        if (readyFd_ >= 0) ::close(readyFd_);
        readyFd_ = -1;
        if (release_ >= 0) ::close(release_);
        release_ = -1;
        if (pid_ > 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }

private:
    // Opens path (and locks it) or works in it, tells readyFd, and waits for releaseFd to end.
    static void HoldAndWait(const std::string& path, Hold hold, int readyFd, int releaseFd)
    {
        if (hold == Hold::WorkIn) {
            if (::chdir(path.c_str()) != 0) ::_exit(1);
        } else if (hold == Hold::Listen) {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            if (path.size() >= sizeof address.sun_path) ::_exit(1);
            std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
                ::listen(fd, 4) != 0)
                ::_exit(1);
        } else {
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 || (hold == Hold::Flock && ::flock(fd, LOCK_EX) != 0)) ::_exit(1);
        }
        char c = 'r';
        if (::write(readyFd, &c, 1) != 1) ::_exit(1);
        while (::read(releaseFd, &c, 1) < 0 && errno == EINTR) {
        }
    }

    // Waits until the main thread of this process has ended (a zombie, in the kernel's words).
    static void AwaitEndOf(pid_t main)
    {
        const std::string stat = "/proc/" + std::to_string(main) + "/task/" + std::to_string(main) + "/stat";
        for (int tries = 0; tries < 5000; ++tries) {
            char text[512] = {};
            const int fd = ::open(stat.c_str(), O_RDONLY | O_CLOEXEC);
            const ssize_t n = fd < 0 ? -1 : ::read(fd, text, sizeof text - 1);
            if (fd >= 0) ::close(fd);
            const char* close = n > 0 ? std::strrchr(text, ')') : nullptr;
            if (close != nullptr && (close[2] == 'Z' || close[2] == 'X')) return;
            ::usleep(1000);
        }
        ::_exit(1);
    }

    static bool awaitChild(int fd)
    {
        char c = 0;
        return ::read(fd, &c, 1) == 1;
    }

    pid_t pid_ = -1;
    int readyFd_ = -1;
    int release_ = -1;
    bool ready_ = false;
};
