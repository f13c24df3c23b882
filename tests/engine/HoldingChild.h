// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

// A child process that opens a path (and, for a folder, may flock it) and holds it until
// release() or the end of the object, as another program would. Made with Start::Later, the
// child runs from the start but opens the path only at hold().
class HoldingChild final {
public:
    enum class Hold { Open, Flock };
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
            if (start == Start::Later && (::write(ready[1], &go, 1) != 1 || ::read(release[0], &go, 1) != 1)) ::_exit(1);
            const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0 || (hold == Hold::Flock && ::flock(fd, LOCK_EX) != 0)) ::_exit(1);
            char c = 'r';
            if (::write(ready[1], &c, 1) != 1) ::_exit(1);
            while (::read(release[0], &c, 1) < 0 && errno == EINTR) {
            }
            ::_exit(0);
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
