// SPDX-License-Identifier: GPL-3.0-or-later
#include "XdgOpenShell.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <utility>

#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>

extern char** environ;

namespace scratchwell {

namespace {

// ShellErrorText codes.
constexpr int Started = 33;
constexpr int FileNotFound = 2;
constexpr int InvalidPath = 3;
constexpr int ProtectionError = 5;
constexpr int OutOfMemory = 8;
constexpr int NoApplication = 31;

// A descriptor that becomes readable when the process ends; -1 where the kernel has none.
int openProcessDescriptor(pid_t pid)
{
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

int resultOfPathError(int error)
{
    switch (error) {
        case ELOOP:
        case ENAMETOOLONG:
            return InvalidPath;
        case EACCES:
            return ProtectionError;
        default:
            return FileNotFound;
    }
}

// xdg-open's exit status as a result.
int resultOfStatus(int status)
{
    if (!WIFEXITED(status)) return NoApplication;
    switch (WEXITSTATUS(status)) {
        case 0:
            return Started;
        case 1:
            return InvalidPath;  // xdg-open refused the argument
        case 2:
            return FileNotFound;
        default:
            return NoApplication;  // 3: no tool to open it; 4: the opening failed
    }
}

// One running xdg-open: reports its result once (at its exit, or as started when the time
// runs out), reaps it whenever it ends, and then deletes itself. It belongs to the
// application, which ends it at the latest. The result's callback may run a nested event
// loop (a message box) in which this watch's notifier or timer fires again and the watch is
// deleted: everything the callback needs is taken out of the watch before it runs, and the
// watch is never touched after it.
class ChildWatch final : public QObject {
public:
    ChildWatch(pid_t pid, int pidfd, QObject* context, Shell::Finished finished, std::chrono::milliseconds startedAfter)
        : QObject(QCoreApplication::instance()),
          pid_(pid),
          pidfd_(pidfd),
          context_(context),
          finished_(std::move(finished))
    {
        if (pidfd_ >= 0) {
            notifier_ = new QSocketNotifier(pidfd_, QSocketNotifier::Read, this);
            connect(notifier_, &QSocketNotifier::activated, this, &ChildWatch::reap);
        } else {
            // No process descriptor (an old kernel): look now and then.
            poll_ = new QTimer(this);
            connect(poll_, &QTimer::timeout, this, &ChildWatch::reap);
            poll_->start(50);
        }
        QTimer::singleShot(startedAfter, this, [this] { report(Started); });
    }
    ~ChildWatch() override
    {
        if (pidfd_ >= 0) ::close(pidfd_);
    }

private:
    void reap()
    {
        if (reaped_) return;
        int status = 0;
        const pid_t done = ::waitpid(pid_, &status, WNOHANG);
        if (done == 0 || (done < 0 && errno == EINTR)) return;
        reaped_ = true;
        if (notifier_ != nullptr) notifier_->setEnabled(false);
        if (poll_ != nullptr) poll_->stop();
        deleteLater();
        report(done == pid_ ? resultOfStatus(status) : Started);  // the last use of this watch
    }

    void report(int result)
    {
        if (reported_) return;
        reported_ = true;
        const QPointer<QObject> context = context_;
        const Shell::Finished finished = std::move(finished_);
        if (context) finished(result);
    }

    pid_t pid_;
    int pidfd_;
    QPointer<QObject> context_;
    Shell::Finished finished_;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* poll_ = nullptr;
    bool reaped_ = false;
    bool reported_ = false;
};

}  // namespace

XdgOpenShell::XdgOpenShell(std::chrono::milliseconds startedAfter) : startedAfter_(startedAfter) {}

void XdgOpenShell::openPath(const QByteArray& localPath, QObject* context, Finished finished)
{
    struct stat info {};
    if (localPath.isEmpty() || ::stat(localPath.constData(), &info) != 0) {
        const int result = localPath.isEmpty() ? FileNotFound : resultOfPathError(errno);
        if (context != nullptr) finished(result);
        return;
    }
    run(localPath, context, std::move(finished));
}

void XdgOpenShell::openUrl(const QString& url, QObject* context, Finished finished)
{
    run(url.toUtf8(), context, std::move(finished));
}

void XdgOpenShell::run(const QByteArray& target, QObject* context, Finished finished)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);  // none of our descriptors
    QByteArray program("xdg-open");
    QByteArray argument(target);
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int error = ::posix_spawnp(&pid, program.constData(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) {
        if (context != nullptr) finished(error == ENOMEM || error == EAGAIN ? OutOfMemory : NoApplication);
        return;
    }
    new ChildWatch(pid, openProcessDescriptor(pid), context, std::move(finished), startedAfter_);
}

}  // namespace scratchwell
