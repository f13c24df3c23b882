#pragma once

#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

// A child process that opens a path (and, for a folder, may flock it) and holds it until
// release() or the end of the object, as another program would.
class HoldingChild final {
public:
    enum class Hold { Open, Flock };

    HoldingChild(const std::string& path, Hold hold)
    {
        int ready[2], release[2];
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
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
        char c = 0;
        ready_ = pid_ > 0 && ::read(ready[0], &c, 1) == 1;
        ::close(ready[0]);
    }

    ~HoldingChild() { release(); }
    HoldingChild(const HoldingChild&) = delete;
    HoldingChild& operator=(const HoldingChild&) = delete;

    // True once the child holds the path.
    bool ready() const { return ready_; }

    // Lets the child end and waits for it: the path is no longer held afterwards.
    void release()
    {
        if (release_ >= 0) ::close(release_);
        release_ = -1;
        if (pid_ > 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool ready_ = false;
};
