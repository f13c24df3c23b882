// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ProgressWindow.h"

#include <atomic>
#include <cstdint>
#include <thread>

namespace scratchwell {

struct codeMain;
class frmMore;
struct ListingResult;

// The progress window that turns the last scan into the rows of the contents list. It has
// no title bar and cannot be moved or closed; shown modally by frmMore, it lists once, after
// it has first been drawn, and closes itself. The rows are made on a worker while this window
// keeps drawing its progress; the list is filled in one step at the end.
class frmWorkBar final : public ProgressWindow {
    Q_OBJECT

public:
    frmWorkBar(codeMain& state, frmMore& owner);
    ~frmWorkBar() override;

    // Shows ItemsDone against ItemsTotal in lblValue and WorkBar.
    void UpdateWorkBar();

signals:
    // Each new caption of lblValue, with the bar's value; the caption changes about a
    // hundred times per listing, not once per row.
    void WorkBarUpdated(const QString& caption, int value);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Form_Activate();
    void ListingDone(ListingResult result);

    codeMain& state_;
    frmMore& owner_;
    QProgressBar* WorkBar = nullptr;

    std::int64_t ItemsTotal = 0;
    std::int64_t ItemsDone = 0;
    bool activated_ = false;
    bool finished_ = false;
    std::atomic<std::int64_t> percentShown_{-1};  // the worker's last percentage handed over
    std::jthread worker_;                         // last: waited for before anything else goes
};

}  // namespace scratchwell
