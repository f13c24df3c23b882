// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FolderOps.h"

#include <QObject>
#include <cstddef>
#include <functional>
#include <memory>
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
class BackgroundClear final : public QObject {
    Q_OBJECT

public:
    // finished: the failures, and whether every entry was tried (false after Cancel).
    using Finished = std::function<void(std::vector<ClearFailure> failures, bool complete)>;

    BackgroundClear(codeMain& state, QWidget* owner, Finished finished);
    ~BackgroundClear() override;  // stops the worker after its entry and waits for it

    // Starts the clear; the progress window appears after barDelay ms if it still runs.
    void Start(int barDelay);
    // As the progress window's Cancel: stop after the entry being removed.
    void Cancel();
    // A scan's result has replaced the found lists: the lent ones are not put back.
    void ListsReplaced() { m_listsLent = false; }

    bool Running() const { return m_running; }
    frmClearBar* Bar() const { return m_bar; }

private:
    void UpdateBar();
    void Done(ClearRequest lists, std::vector<ClearFailure> failures);

    codeMain& m_state;
    QWidget* m_owner;
    Finished m_finished;
    bool m_running = false;
    bool m_listsLent = false;
    std::size_t m_total = 0;
    std::shared_ptr<ClearProgress> m_progress;
    frmClearBar* m_bar = nullptr;
    QTimer* m_barTimer = nullptr;
    std::jthread m_worker;  // last: waited for before anything else goes
};

}  // namespace scratchwell
