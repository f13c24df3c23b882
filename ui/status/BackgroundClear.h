// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FolderOps.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <stop_token>
#include <thread>
#include <vector>

class QTimer;
class QWidget;

namespace scratchwell {

struct codeMain;
class frmClearBar;

// One clear of the found lists on a worker thread, with its progress window once it has run for
// a while. The found lists are lent to the worker and put back when it is done, unless a scan has
// replaced them meanwhile. Everything here runs on the window's thread but the worker.
// One clear at a time for the user: the worker first takes the clear lock, and while another
// clear (the command-line tool's, another session's) holds it, waits, as its progress window
// says, with Cancel working. A clear that had to wait scans again and clears what is there
// when its turn comes: the other clear changed the tree.
class BackgroundClear final : public QObject {
    Q_OBJECT

public:
    // How a clear ended.
    struct End {
        std::vector<ClearFailure> failures;
        bool complete = false;     // every entry was tried (false after Cancel)
        bool outOfMemory = false;  // it stopped for want of memory; failures are empty then
        QString lockFailure;       // the clear lock and why it could not be had; nothing was done
    };
    using Finished = std::function<void(End end)>;

    BackgroundClear(codeMain& state, QWidget* owner, Finished finished);
    ~BackgroundClear() override;  // stops the worker after its entry and waits for it

    // Starts the clear; the progress window appears after barDelay ms if it still runs.
    void Start(int barDelay);
    // As the progress window's Cancel: stop after the entry being removed.
    void Cancel();
    // A scan's result has replaced the found lists: the lent ones are not put back.
    void ListsReplaced() { listsLent_ = false; }

    bool Running() const { return running_; }
    frmClearBar* Bar() const { return bar_; }

private:
    // What the worker and the window share while a clear runs.
    struct Turn {
        std::atomic<bool> waiting{false};   // for another clear to end
        std::atomic<std::size_t> total{0};  // entries to try (after a scan of its own, its count)
    };
    struct WorkerResult {
        ClearRequest lists;
        End end;
    };

    void UpdateBar();
    void Done(WorkerResult result);

    codeMain& state_;
    QWidget* owner_;
    Finished finished_;
    bool running_ = false;
    bool listsLent_ = false;
    std::shared_ptr<ClearProgress> progress_;
    std::stop_source stop_;  // Cancel: asks the clear's worker to stop
    std::shared_ptr<Turn> turn_;
    frmClearBar* bar_ = nullptr;
    QTimer* barTimer_ = nullptr;
    std::jthread worker_;  // last: waited for before anything else goes
};

}  // namespace scratchwell
