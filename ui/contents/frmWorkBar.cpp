// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmWorkBar.h"

#include "BusyPointer.h"
#include "ContentsListing.h"
#include "ContentsModel.h"
#include "FolderOps.h"
#include "OffThread.h"
#include "TextHelpers.h"
#include "codeMain.h"
#include "frmMore.h"

#include <QCloseEvent>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace scratchwell {

namespace {

// Runs one listing of the last scan behind a modal progress dialog. The first paint queues
// Form_Activate, which copies the scan out of the shared state and starts a worker; the worker
// makes the rows and posts changed percentages back through the event loop. ListingDone then gives
// the rows to the owner's model, writes both panels and ends the dialog with done(). When the scan
// found no file or folder, the dialog ends without a worker.
std::int64_t Percent(std::int64_t done, std::int64_t total)
{
    return total > 0 ? std::llround(static_cast<double>(done) / static_cast<double>(total) * 100.0) : 0;
}

}  // namespace

frmWorkBar::frmWorkBar(codeMain& state, frmMore& owner)
    : ProgressWindow(&owner, QStringLiteral("frmWorkBar"), 1455, tr("Working..."), QStringLiteral("WorkBar")),
      state_(state),
      owner_(owner),
      WorkBar(bar)
{
    setModal(true);
    WorkBar->setRange(0, 100);
    WorkBar->setValue(0);
}

frmWorkBar::~frmWorkBar() = default;

void frmWorkBar::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    const QRect ownerFrame = owner_.frameGeometry();
    // The base class may place the dialog itself, so the move comes after it and decides the
    // position.
    move(ownerFrame.center() - QPoint(width() / 2, height() / 2));
}

void frmWorkBar::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    // The listing starts once this window has been drawn, so that it is never seen blank.
    if (!activated_) {
        // Set before the timer is queued: Form_Activate calls repaint(), and that paint must not
        // queue a second listing.
        activated_ = true;
        QTimer::singleShot(0, this, &frmWorkBar::Form_Activate);
    }
}

void frmWorkBar::closeEvent(QCloseEvent* event)
{
    if (finished_) QDialog::closeEvent(event);
    else
        event->ignore();
}

void frmWorkBar::Form_Activate()
{
    AssertStateThread();
    SetBusyPointer(true);
    owner_.RepaintInfoList();
    repaint();

    const qsizetype folderCount = state_.FoldersInUse();
    state_.ListedBytes = 0;
    ItemsDone = 0;
    // Two folders in use, five found files and three found folders make 10, the total behind each
    // percentage.
    ItemsTotal = static_cast<std::int64_t>(state_.FoundFiles.size() + state_.FoundFolders.size()) + folderCount;

    if (state_.FoundFiles.empty() && state_.FoundFolders.empty()) {
        finished_ = true;
        done(QDialog::Accepted);
        return;
    }

    // The worker gets its own copy of the last scan and hands each new percentage over.
    ListingInput input{state_.TempFolder.mid(0, folderCount), state_.FoundFiles, state_.FoundFolders,
                       tr("folder missing...")};
    const std::int64_t total = ItemsTotal;
    worker_ = RunOffThread(
        this,
        [this, input = std::move(input), total](std::stop_token stop) {
            return MakeContentsRows(
                input,
                [this, total](std::int64_t rows) {
                    const std::int64_t percent = Percent(rows, total);
                    // Only a changed percentage is posted: rows 6 to 14 of 1000 all round to 1 and
                    // cost one call together.
                    if (percentShown_.exchange(percent) == percent) return;
                    // Queued to this object's thread, because ItemsDone and the widgets must not
                    // be touched from the worker.
                    QMetaObject::invokeMethod(
                        this,
                        [this, rows] {
                            ItemsDone = rows;
                            UpdateWorkBar();
                        },
                        Qt::QueuedConnection);
                },
                stop);
        },
        [this](ListingResult result) { ListingDone(std::move(result)); });
}

void frmWorkBar::ListingDone(ListingResult result)
{
    AssertStateThread();
    ItemsDone = ItemsTotal;
    UpdateWorkBar();
    state_.ListedBytes = result.listedBytes;
    ContentsModel& list = owner_.InfoListModel();
    list.SetRows(std::move(result.rows), std::move(result.texts));
    owner_.SetPanelText(1, QString::number(list.rowCount()) + tr(" Item(s)"));
    owner_.SetPanelText(2, FormatSize(state_.ListedBytes));

    // Must precede done(): closeEvent ignores a close while finished_ is false.
    finished_ = true;
    done(QDialog::Accepted);
}

void frmWorkBar::UpdateWorkBar()
{
    // Padded to two digits, 7 gives "07 %" and 100 gives "100 %"; the first three characters,
    // trimmed, therefore hold the whole number for the bar.
    const QString caption =
        QStringLiteral("%1 %").arg(static_cast<qlonglong>(Percent(ItemsDone, ItemsTotal)), 2, 10, QLatin1Char('0'));
    // An unchanged caption is left alone; a changed one is drawn with the next paint.
    if (caption == lblValue->text()) return;
    lblValue->setText(caption);
    const int value = caption.left(3).trimmed().toInt();
    WorkBar->setValue(value);
    emit WorkBarUpdated(caption, value);
}

}  // namespace scratchwell
