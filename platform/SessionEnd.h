// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <memory>

class QSocketNotifier;

namespace scratchwell {

// Turns SIGTERM, SIGINT and SIGHUP (what a logout, a service manager or a closed terminal
// sends) into one call of the ending handler from the event loop. The signal handler only
// writes a byte to a socket pair; the event loop reads it and calls on. Later signals, and
// the ones arriving before the loop runs, give no second call. One per process.
class SessionEnd final : public QObject {
    Q_OBJECT
public:
    explicit SessionEnd(QObject* parent = nullptr);
    ~SessionEnd() override;

    SessionEnd(const SessionEnd&) = delete;
    SessionEnd& operator=(const SessionEnd&) = delete;

    // False when the socket pair could not be made (the signals then keep their defaults).
    bool Installed() const { return notifier_ != nullptr; }

    // From now on the process ends, at the latest, this many seconds after the first of these
    // signals, whatever keeps the event loop from ending it (a message box's nested loop, a
    // write that hangs). For the program only: a test that raises the signals lives on.
    static void EndAtLatestAfter(unsigned seconds);

signals:
    void ending(int signalNumber);

private:
    void Wake();

    std::unique_ptr<QSocketNotifier> notifier_;
    bool ended_ = false;
};

}  // namespace scratchwell
