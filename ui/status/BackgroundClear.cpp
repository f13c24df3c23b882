// SPDX-License-Identifier: GPL-3.0-or-later
#include "BackgroundClear.h"

#include "ClearLock.h"
#include "OffThread.h"
#include "codeMain.h"
#include "frmClearBar.h"

#include <QTimer>
#include <QWidget>
#include <cstring>
#include <utility>

namespace scratchwell {

namespace {

// How often the progress window shows the worker's count.
constexpr int BarUpdateInterval = 50;

}  // namespace

BackgroundClear::BackgroundClear(codeMain& state, QWidget* owner, Finished finished)
    : m_state(state), m_owner(owner), m_finished(std::move(finished))
{
}

BackgroundClear::~BackgroundClear()
{
    Cancel();
}

void BackgroundClear::Start(int barDelay)
{
    if (m_running) return;
    m_running = true;
    ScanRequest rescan = PrepareScan(m_state);  // for a clear that has to wait its turn
    ClearRequest request = PrepareClear(m_state);
    m_turn = std::make_shared<Turn>();
    m_turn->total = request.files.size() + request.folders.size();
    m_listsLent = true;
    m_progress = std::make_shared<ClearProgress>();

    m_barTimer = new QTimer(this);
    m_barTimer->setSingleShot(true);
    connect(m_barTimer, &QTimer::timeout, this, [this] {
        if (m_bar == nullptr) {
            m_bar = new frmClearBar(m_owner);
            connect(m_bar, &frmClearBar::CancelRequested, this, &BackgroundClear::Cancel);
            UpdateBar();
            m_bar->ShowBelowOwner();
            m_barTimer->setSingleShot(false);
            m_barTimer->start(BarUpdateInterval);
            return;
        }
        UpdateBar();
    });
    m_barTimer->start(barDelay);

    m_worker = RunOffThread(
        this,
        [request = std::move(request), rescan = std::move(rescan), progress = m_progress,
         turn = m_turn](std::stop_token) mutable {
            WorkerResult result{std::move(request), {}};
            ClearLock lock;  // held until the clear is done
            const ClearLock::Result locked =
                lock.acquire([&progress] { return progress->cancel.load(); }, [&turn] { turn->waiting = true; });
            turn->waiting = false;
            if (locked == ClearLock::Result::Cancelled) return result;
            if (locked != ClearLock::Result::Held) {
                result.end.lockFailure =
                    QStringLiteral("%1: %2").arg(lock.path(), QString::fromLocal8Bit(std::strerror(lock.error())));
                return result;
            }
            if (!lock.waited()) {
                result.end.failures = RunClear(result.lists, progress.get(), &result.end.outOfMemory);
                return result;
            }
            ScanLists now = RunScan(rescan);
            if (now.outOfMemory) {
                result.end.outOfMemory = true;
                return result;
            }
            const ClearRequest fresh{std::move(now.scanned), std::move(now.folders), std::move(now.files),
                                     result.lists.keep};
            turn->total = fresh.files.size() + fresh.folders.size();
            result.end.failures = RunClear(fresh, progress.get(), &result.end.outOfMemory);
            return result;
        },
        [this](WorkerResult result) { Done(std::move(result)); });
}

void BackgroundClear::Cancel()
{
    if (m_progress) m_progress->cancel = true;
}

void BackgroundClear::UpdateBar()
{
    if (m_bar == nullptr || !m_progress) return;
    if (m_turn->waiting) m_bar->ShowWaiting();
    else
        m_bar->UpdateClearBar(m_progress->done, m_progress->removed, m_turn->total);
}

void BackgroundClear::Done(WorkerResult result)
{
    delete m_barTimer;
    m_barTimer = nullptr;
    delete m_bar;
    m_bar = nullptr;
    if (m_listsLent) ReturnClearedLists(m_state, std::move(result.lists));
    m_listsLent = false;
    result.end.complete =
        !result.end.outOfMemory && result.end.lockFailure.isEmpty() && m_progress->done == m_turn->total;
    m_progress.reset();
    m_turn.reset();
    m_running = false;
    m_finished(std::move(result.end));
}

}  // namespace scratchwell
