// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ProgressWindow.h"

#include <cstddef>

class QPushButton;

namespace scratchwell {

// The small progress window of a long clear, in the style of the contents listing's progress
// window: no title bar, "Clearing...", how many entries were removed of how many, a bar, and
// Cancel. It only shows what it is told; the status window owns the clear and decides when
// this window appears and goes.
class frmClearBar final : public ProgressWindow {
    Q_OBJECT

public:
    explicit frmClearBar(QWidget* owner);

    // Shows removed of total in lblValue and done of total in ClearBar.
    void UpdateClearBar(std::size_t done, std::size_t removed, std::size_t total);
    // While the clear waits for another clear (of the command-line tool, say) to end.
    void ShowWaiting();
    // Just below the owner, kept on its screen.
    void ShowBelowOwner();

signals:
    void CancelRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* owner_;
    QProgressBar* ClearBar = nullptr;
    QPushButton* btnCancel = nullptr;
    bool arrowOverCancel_ = false;  // the busy pointer made an arrow while over Cancel
};

}  // namespace scratchwell
