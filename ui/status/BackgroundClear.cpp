// SPDX-License-Identifier: GPL-3.0-or-later
#include "BackgroundClear.h"

#include "OffThread.h"
#include "codeMain.h"
#include "frmClearBar.h"

#include <QTimer>
#include <QWidget>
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
    ClearRequest request = PrepareClear(m_state);
    m_total = request.files.size() + request.folders.size();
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
        [request = std::move(request), progress = m_progress](std::stop_token) mutable {
            std::vector<ClearFailure> failures = RunClear(request, progress.get());
            return std::make_pair(std::move(request), std::move(failures));
        },
        [this](std::pair<ClearRequest, std::vector<ClearFailure>> result) {
            Done(std::move(result.first), std::move(result.second));
        });
}

void BackgroundClear::Cancel()
{
    if (m_progress) m_progress->cancel = true;
}

void BackgroundClear::UpdateBar()
{
    if (m_bar != nullptr && m_progress) m_bar->UpdateClearBar(m_progress->done, m_progress->removed, m_total);
}

void BackgroundClear::Done(ClearRequest lists, std::vector<ClearFailure> failures)
{
    delete m_barTimer;
    m_barTimer = nullptr;
    delete m_bar;
    m_bar = nullptr;
    if (m_listsLent) ReturnClearedLists(m_state, std::move(lists));
    m_listsLent = false;
    const bool complete = m_progress->done == m_total;
    m_progress.reset();
    m_running = false;
    m_finished(std::move(failures), complete);
}

}  // namespace scratchwell
