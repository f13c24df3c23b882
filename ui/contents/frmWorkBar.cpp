// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmWorkBar.h"

#include "BusyPointer.h"
#include "ContentsListing.h"
#include "ContentsModel.h"
#include "DesignUnits.h"
#include "FolderOps.h"
#include "OffThread.h"
#include "TextHelpers.h"
#include "codeMain.h"
#include "frmMore.h"

#include <QCloseEvent>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace scratchwell {

namespace {

QRect twipsRect(double x, double y, double w, double h)
{
    return {PixelsX(x), PixelsY(y), PixelsX(w), PixelsY(h)};
}

std::int64_t Percent(std::int64_t done, std::int64_t total)
{
    return total > 0 ? std::llround(static_cast<double>(done) / static_cast<double>(total) * 100.0) : 0;
}

}  // namespace

frmWorkBar::frmWorkBar(codeMain& state, frmMore& owner)
    : QDialog(&owner, Qt::Tool | Qt::FramelessWindowHint), m_state(state), m_owner(owner)
{
    setObjectName(QStringLiteral("frmWorkBar"));
    setModal(true);
    setFixedSize(PixelsX(3345), PixelsY(1455));

    auto* border = new QFrame(this);
    border->setFrameStyle(QFrame::Panel | QFrame::Raised);
    border->setLineWidth(2);
    border->setGeometry(rect());

    lbl1 = new QLabel(tr("Working..."), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setFont(SerifFont(14.25, true));
    lbl1->setAlignment(Qt::AlignCenter);
    lbl1->setGeometry(twipsRect(60, 210, 3255, 315));

    lblValue = new QLabel(this);
    lblValue->setObjectName(QStringLiteral("lblValue"));
    lblValue->setFont(SerifFont(9.75, false));
    lblValue->setAlignment(Qt::AlignCenter);
    lblValue->setGeometry(twipsRect(120, 660, 3105, 225));

    WorkBar = new QProgressBar(this);
    WorkBar->setObjectName(QStringLiteral("WorkBar"));
    WorkBar->setRange(0, 100);
    WorkBar->setValue(0);
    WorkBar->setTextVisible(false);
    WorkBar->setGeometry(twipsRect(120, 900, 3105, 285));
}

frmWorkBar::~frmWorkBar() = default;

void frmWorkBar::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    const QRect ownerFrame = m_owner.frameGeometry();
    move(ownerFrame.center() - QPoint(width() / 2, height() / 2));
}

void frmWorkBar::paintEvent(QPaintEvent* event)
{
    QDialog::paintEvent(event);
    // The listing starts once this window has been drawn, so that it is never seen blank.
    if (!m_activated) {
        m_activated = true;
        QTimer::singleShot(0, this, &frmWorkBar::Form_Activate);
    }
}

void frmWorkBar::keyPressEvent(QKeyEvent* event)
{
    // Escape would close a dialog; this one closes only when the listing is done.
    event->accept();
}

void frmWorkBar::closeEvent(QCloseEvent* event)
{
    if (m_finished)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void frmWorkBar::Form_Activate()
{
    AssertStateThread();
    SetBusyPointer(true);
    m_owner.RepaintInfoList();
    repaint();

    const auto folderCount = std::clamp<qsizetype>(m_state.FolderCount, 0, m_state.TempFolder.size());
    m_state.ListedBytes = 0;
    ItemsDone = 0;
    ItemsTotal = static_cast<std::int64_t>(m_state.FoundFiles.size() + m_state.FoundFolders.size()) + folderCount;

    if (m_state.FoundFiles.empty() && m_state.FoundFolders.empty()) {
        m_finished = true;
        done(QDialog::Accepted);
        return;
    }

    // The worker gets its own copy of the last scan and hands each new percentage over.
    ListingInput input{m_state.TempFolder.mid(0, folderCount), m_state.FoundFiles, m_state.FoundFolders,
                       tr("folder missing...")};
    const std::int64_t total = ItemsTotal;
    m_worker = RunOffThread(
        this,
        [this, input = std::move(input), total](std::stop_token stop) {
            return MakeContentsRows(
                input,
                [this, total](std::int64_t rows) {
                    const std::int64_t percent = Percent(rows, total);
                    if (m_percentShown.exchange(percent) == percent) return;
                    QMetaObject::invokeMethod(
                        this, [this, rows] {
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
    m_state.ListedBytes = result.listedBytes;
    ContentsModel& list = m_owner.InfoListModel();
    list.SetRows(std::move(result.rows), std::move(result.texts));
    m_owner.SetPanelText(1, QString::number(list.rowCount()) + tr(" Item(s)"));
    m_owner.SetPanelText(2, FormatSize(m_state.ListedBytes));

    m_finished = true;
    done(QDialog::Accepted);
}

void frmWorkBar::UpdateWorkBar()
{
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
