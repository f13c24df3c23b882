// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

// A fresh folder under the temporary folder, removed with everything below it afterwards.
// Paths handed to the helpers are relative to it unless they start with "/".
class TempTree : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/scratchwell-test-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        base_ = pattern + "/";
    }

    void TearDown() override
    {
        // The tests make read-only folders and trees deeper than PATH_MAX; chmod and rm cope.
        const std::string quoted = "'" + base_ + "'";
        const std::string command = "chmod -R u+rwx " + quoted + " 2>/dev/null; rm -rf " + quoted;
        EXPECT_EQ(std::system(command.c_str()), 0);
    }

    std::string at(const std::string& path) const { return path.starts_with('/') ? path : base_ + path; }

    void makeFolder(const std::string& path) const { ASSERT_EQ(::mkdir(at(path).c_str(), 0755), 0) << at(path); }

    void makeFile(const std::string& path, const std::string& content = "x") const
    {
        const int fd = ::open(at(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0) << at(path);
        ASSERT_EQ(::write(fd, content.data(), content.size()), static_cast<ssize_t>(content.size()));
        ::close(fd);
    }

    void makeLink(const std::string& target, const std::string& path) const
    {
        ASSERT_EQ(::symlink(target.c_str(), at(path).c_str()), 0) << at(path);
    }

    // Exists without following a final link.
    bool exists(const std::string& path) const
    {
        struct stat st {};
        return ::lstat(at(path).c_str(), &st) == 0;
    }

    std::vector<std::string> paths(const std::vector<std::string>& relative) const
    {
        std::vector<std::string> result;
        for (const auto& p : relative) result.push_back(at(p));
        return result;
    }

    static bool runningAsRoot() { return ::geteuid() == 0; }

    // Permission bits never refuse root: when the tests run as root, body runs in a child
    // process as the user "nobody" (the test folder is opened to it), else right here.
    // body uses no assertions; it returns true when all went as expected.
    bool asUnprivilegedUser(const std::function<bool()>& body) const
    {
        if (!runningAsRoot()) return body();
        if (::chmod(base_.c_str(), 0777) != 0) return false;
        const pid_t pid = ::fork();
        if (pid == 0) {
            constexpr uid_t nobody = 65534;
            if (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0) ::_exit(2);
            ::_exit(body() ? 0 : 1);
        }
        int status = 0;
        return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    static std::size_t openDescriptors()
    {
        std::size_t count = 0;
        if (DIR* dir = ::opendir("/proc/self/fd")) {
            while (::readdir(dir) != nullptr) ++count;
            ::closedir(dir);
        }
        return count;
    }

    std::string base_;  // ends with "/"
};

// A chain of single-letter folders made one level at a time, deeper than any path text may be.
inline void MakeDeepChain(const std::string& root, int depth, std::vector<int> fileLevels)
{
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    for (int level = 1; level <= depth; ++level) {
        ASSERT_EQ(::mkdirat(fd, "d", 0755), 0);
        const int next = ::openat(fd, "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ::close(fd);
        ASSERT_GE(next, 0);
        fd = next;
        if (std::find(fileLevels.begin(), fileLevels.end(), level) != fileLevels.end()) {
            const int file = ::openat(fd, "f", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            ASSERT_GE(file, 0);
            ::close(file);
        }
    }
    ::close(fd);
}
