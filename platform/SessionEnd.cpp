// SPDX-License-Identifier: GPL-3.0-or-later
#include "SessionEnd.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QSocketNotifier>
#include <array>
#include <cerrno>
#include <csignal>

namespace scratchwell {

namespace {

constexpr std::array EndSignals{SIGTERM, SIGINT, SIGHUP};

// The only thing the handler may touch: the socket pair's write end, set once before the
// handlers are installed. Signal handlers cannot carry a context, so this one file-level
// descriptor is unavoidable.
volatile std::sig_atomic_t wakeFd = -1;
int readFd = -1;
// EndAtLatestAfter's seconds (0: none), and whether the alarm is set; signal handlers again.
volatile std::sig_atomic_t deadlineSeconds = 0;
volatile std::sig_atomic_t deadlineSet = 0;

extern "C" void EndAtDeadline(int)
{
    ::_exit(0);
}

extern "C" void WakeOnSignal(int signalNumber)
{
    const int saved = errno;
    if (deadlineSeconds > 0 && deadlineSet == 0) {
        deadlineSet = 1;
        ::alarm(static_cast<unsigned>(deadlineSeconds));
    }
    const auto byte = static_cast<unsigned char>(signalNumber);
    // A full socket already holds a wake-up; nothing is lost by dropping this one.
    [[maybe_unused]] const ssize_t written = ::write(wakeFd, &byte, 1);
    errno = saved;
}

}  // namespace

SessionEnd::SessionEnd(QObject* parent) : QObject(parent)
{
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds) != 0) return;
    readFd = fds[0];
    wakeFd = fds[1];
    notifier_ = std::make_unique<QSocketNotifier>(readFd, QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, &SessionEnd::Wake);

    struct sigaction action {};
    action.sa_handler = WakeOnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : EndSignals) ::sigaction(signalNumber, &action, nullptr);
}

void SessionEnd::EndAtLatestAfter(unsigned seconds)
{
    struct sigaction action {};
    action.sa_handler = EndAtDeadline;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGALRM, &action, nullptr);
    deadlineSeconds = static_cast<std::sig_atomic_t>(seconds);
}

SessionEnd::~SessionEnd()
{
    if (!notifier_) return;
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : EndSignals) ::sigaction(signalNumber, &action, nullptr);
    notifier_.reset();
    ::close(static_cast<int>(wakeFd));
    ::close(readFd);
    wakeFd = -1;
    readFd = -1;
}

void SessionEnd::Wake()
{
    unsigned char byte = 0;
    int first = 0;
    while (::read(readFd, &byte, 1) == 1)
        if (first == 0) first = byte;
    if (ended_ || first == 0) return;
    ended_ = true;
    emit ending(first);
}

}  // namespace scratchwell
