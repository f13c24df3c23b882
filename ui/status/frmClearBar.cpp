// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmClearBar.h"

#include "DesignUnits.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <algorithm>

namespace scratchwell {

frmClearBar::frmClearBar(QWidget* owner)
    : ProgressWindow(owner, QStringLiteral("frmClearBar"), 1935, tr("Clearing..."), QStringLiteral("ClearBar")),
      owner_(owner),
      ClearBar(bar)
{
    setWindowTitle(tr("Clearing..."));  // no title bar; the name is for window lists and tools

    btnCancel = new QPushButton(tr("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);  // Enter does not cancel; Space on the button does
    btnCancel->setFont(SansFont(8.25));
    // As designed, or wider about the same centre when the caption needs more (a translation).
    QRect cancelRect = TwipsRect(1200, 1365, 945, 375);
    const int cancelWidth = std::max(cancelRect.width(), btnCancel->sizeHint().width());
    cancelRect.setLeft(cancelRect.center().x() - cancelWidth / 2);
    cancelRect.setWidth(cancelWidth);
    btnCancel->setGeometry(cancelRect);
    // The rest of the program shows busy; over the one thing that can be pressed the pointer is
    // the normal arrow.
    btnCancel->installEventFilter(this);
    connect(btnCancel, &QPushButton::clicked, this, [this] {
        btnCancel->setEnabled(false);  // the clear stops after the entry it is removing
        emit CancelRequested();
    });
}

void frmClearBar::ShowWaiting()
{
    lbl1->setText(tr("Waiting..."));
    lblValue->setText(tr("for another clear to end"));
    ClearBar->setRange(0, 0);  // busy, no end known
}

bool frmClearBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == btnCancel) {
        const bool entering = event->type() == QEvent::Enter;
        const bool leaving = event->type() == QEvent::Leave || event->type() == QEvent::Hide;
        const QCursor* override = QApplication::overrideCursor();
        if (entering && override != nullptr && override->shape() == Qt::WaitCursor) {
            QApplication::changeOverrideCursor(Qt::ArrowCursor);
            arrowOverCancel_ = true;
        } else if (leaving && arrowOverCancel_) {
            arrowOverCancel_ = false;
            if (override != nullptr && override->shape() == Qt::ArrowCursor)
                QApplication::changeOverrideCursor(Qt::WaitCursor);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmClearBar::UpdateClearBar(std::size_t done, std::size_t removed, std::size_t total)
{
    lbl1->setText(tr("Clearing..."));
    QLocale locale;
    locale.setNumberOptions(QLocale::DefaultNumberOptions);  // thousands grouped, also in C
    lblValue->setText(
        tr("%1 of %2 removed")
            .arg(locale.toString(static_cast<qulonglong>(removed)), locale.toString(static_cast<qulonglong>(total))));
    // The bar counts in thousandths, so that any total fits its int range.
    ClearBar->setRange(0, 1000);
    ClearBar->setValue(total == 0 ? 0 : static_cast<int>(std::min(done, total) * 1000 / total));
}

void frmClearBar::ShowBelowOwner()
{
    // Below the status window (above it when there is no room), so that its counts stay in
    // sight; centred on the screen when the status window is hidden.
    const bool ownerShown = owner_ != nullptr && owner_->isVisible();
    const QScreen* screen = ownerShown ? owner_->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
    QRect place(QPoint(), frameSize());
    if (ownerShown) {
        const QRect owner = owner_->frameGeometry();
        place.moveCenter(owner.center());
        place.moveTop(owner.bottom() + 1 + PixelsY(120));
        if (place.bottom() > area.bottom()) place.moveBottom(owner.top() - 1 - PixelsY(120));
    } else {
        place.moveCenter(area.center());
    }
    place.moveLeft(std::clamp(place.left(), area.left(), std::max(area.left(), area.right() - place.width())));
    place.moveTop(std::clamp(place.top(), area.top(), std::max(area.top(), area.bottom() - place.height())));
    move(place.topLeft());
    show();
    raise();
}

}  // namespace scratchwell
