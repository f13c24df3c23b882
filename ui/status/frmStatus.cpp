// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmStatus.h"

#include "BasketPictures.h"
#include "BusyPointer.h"
#include "ClearReport.h"
#include "DesignUnits.h"
#include "Desktop.h"
#include "Dialogs.h"
#include "DragOutline.h"
#include "FolderOps.h"
#include "MiniCaption.h"
#include "ProgramEnd.h"
#include "Services.h"
#include "SettingsKeys.h"
#include "SettingsStore.h"
#include "Sound.h"
#include "StatusTray.h"
#include "StatusWindowOpeners.h"
#include "WindowHelpers.h"
#include "WindowRole.h"
#include "codeMain.h"
#include "frmClearBar.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace scratchwell {

namespace {

// The design, in twips: the client area sits 45 twips inside the outer edges.
constexpr int FrameTwips = 45;
constexpr int ClientWidthTwips = 2280;
constexpr int ClientHeightTwips = 780;
constexpr int PictureTwips = 480;
// The counts end just before their words; they may use the room up to the picture's
// right edge (90 + 480), which holds six digits.
constexpr int CountLeftTwips = 570;
constexpr int CountRightTwips = 1290;
constexpr int WordLeftTwips = 1320;

// Rounds to the nearest whole number, halves to the even neighbour.
int RoundEven(double value)
{
    return static_cast<int>(std::lrint(value));
}

// A client position in twips as pixels of the window.
QPoint ClientPoint(int leftTwips, int topTwips)
{
    return {PixelsX(leftTwips + FrameTwips), PixelsY(topTwips + FrameTwips)};
}

QPointF GlobalTwips(const QMouseEvent* event)
{
    const QPointF pixels = event->globalPosition();
    return {pixels.x() * TwipsPerPixelX(), pixels.y() * TwipsPerPixelY()};
}

}  // namespace

frmStatus::frmStatus(codeMain& state, Refresher& refresher, Services& services, StatusWindowOpeners& openers,
                     Desktop& desktop, QWidget* parent)
    // An ordinary top-level without a frame, not a tool window: window managers hide or stack
    // utility windows by their application's state (KWin hides them while no window of the
    // program is active, which the status window shown at start or from the tray never is;
    // GNOME keeps them above the program's other windows). The task bar is kept out by
    // KeepOffTaskBar at each showing.
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      state_(state),
      refresher_(refresher),
      services_(services),
      openers_(openers),
      desktop_(desktop),
      outline_(std::make_unique<DragOutline>())
{
    setObjectName(QStringLiteral("frmStatus"));
    setAttribute(Qt::WA_QuitOnClose, false);
    // The window has no title; this is what screen readers call it. It takes the keyboard
    // focus when shown, so that Shift+F10 and the Menu key reach it.
    setAccessibleName(tr("Scratchwell status"));
    SpeakAsWindow(this);
    setFocusPolicy(Qt::StrongFocus);
    swPic_ = {BasketPicture(0), BasketPicture(1)};
    setWindowIcon(swPic_[0]);
    setFixedSize(PixelsX(ClientWidthTwips + 2 * FrameTwips), PixelsY(ClientHeightTwips + 2 * FrameTwips));
    BuildControls();
    BuildMenus();
    tray_ = std::make_unique<StatusTray>(trayMenu_.get());
    tray_->SetPicture(swPic_[0], 0);
    connect(tray_.get(), &StatusTray::activated, this, &frmStatus::TrayActivated);
    connect(&desktop_, &Desktop::trayHostChanged, this, &frmStatus::TrayHostChanged);

    for (int i = 0; i < 2; ++i) {
        auto* timer = new QTimer(this);
        timer->setObjectName(QStringLiteral("TimedUpdate%1").arg(i));
        timer->setInterval(i == 0 ? 10000 : 30000);
        connect(timer, &QTimer::timeout, this, &frmStatus::TimedUpdate_Timer);
        timedUpdate_.at(static_cast<std::size_t>(i)) = timer;
    }
    connect(&refresher_, &Refresher::ScanFinished, this, &frmStatus::ScanFinished);
    connect(&refresher_, &Refresher::ClearFinished, this, &frmStatus::ClearFinished);
    connect(&refresher_, &Refresher::ProgressReported, this, &frmStatus::ShowClearProgress);
}

frmStatus::~frmStatus()
{
    // A clear of this window's does not outlive it (the refresher may).
    if (refresher_.Clearing()) refresher_.CancelClear();
}

void frmStatus::BuildControls()
{
    const QFont font = SerifFont(12, true);
    const int lineHeight = QFontMetrics(font).height();

    swDisplayIcon_ = new QLabel(this);
    swDisplayIcon_->setObjectName(QStringLiteral("SWDisplayIcon"));
    swDisplayIcon_->setGeometry(QRect(ClientPoint(90, 150), DesignSize(PictureTwips, PictureTwips)));
    swDisplayIcon_->setPixmap(swPic_[0].pixmap(swDisplayIcon_->size()));
    swDisplayIcon_->setAccessibleName(PictureName(0));

    // The counts end just before their words; FitCounts makes room for longer ones.
    const int countLeft = ClientPoint(CountLeftTwips, 0).x();
    const int countRight = ClientPoint(CountRightTwips, 0).x();
    auto makeCount = [&](const char* name, int topTwips) {
        auto* label = new QLabel(QStringLiteral("0"), this);
        label->setObjectName(QLatin1String(name));
        label->setFont(font);
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        label->setGeometry(countLeft, ClientPoint(0, topTwips).y(), countRight - countLeft, lineHeight);
        return label;
    };
    auto makeWord = [&](const char* name, const QString& caption, int topTwips) {
        auto* label = new QLabel(caption, this);
        label->setObjectName(QLatin1String(name));
        label->setFont(font);
        label->move(ClientPoint(WordLeftTwips, topTwips));
        label->adjustSize();
        return label;
    };
    dspFiles_ = makeCount("DspFiles", 90);
    lblStatus1_ = makeWord("lblStatus1", tr("File(s)"), 90);
    dspFolders_ = makeCount("DspFolders", 420);
    lblStatus2_ = makeWord("lblStatus2", tr("Folder(s)"), 420);

    for (QWidget* part : {static_cast<QWidget*>(this), static_cast<QWidget*>(dspFiles_),
                          static_cast<QWidget*>(dspFolders_), static_cast<QWidget*>(lblStatus1_),
                          static_cast<QWidget*>(lblStatus2_), static_cast<QWidget*>(swDisplayIcon_)})
        part->installEventFilter(this);
}

void frmStatus::BuildMenus()
{
    popupMenu_ = new QMenu(QStringLiteral("Popup"), this);
    popupMenu_->setObjectName(QStringLiteral("mnuPopupMenu"));
    popupMenu_->setAccessibleName(tr("Scratchwell commands"));
    const QStringList popupCaptions{tr("&Clear Folders"), tr("Con&tents..."), QStringLiteral("-"),
                                    tr("&Stay On Top"),   tr("&Options..."),  tr("&About..."),
                                    QStringLiteral("-"),  tr("&Hide"),        tr("&Exit")};
    for (int i = 0; i < static_cast<int>(popUp_.size()); ++i) {
        const QString& caption = popupCaptions.at(i);
        QAction* action = caption == QLatin1String("-") ? popupMenu_->addSeparator() : popupMenu_->addAction(caption);
        action->setObjectName(QStringLiteral("mnuPopUp%1").arg(i));
        connect(action, &QAction::triggered, this, [this, i, action](bool checked) {
            // A checkable item has toggled itself already; the command does the toggling.
            if (action->isCheckable()) action->setChecked(!checked);
            mnuPopup_Click(i);
        });
        popUp_.at(static_cast<std::size_t>(i)) = action;
    }
    mnuPopUp(PopUp::ClearFolders)->setEnabled(false);
    mnuPopUp(PopUp::Contents)->setEnabled(false);
    mnuPopUp(PopUp::StayOnTop)->setCheckable(true);
    popupMenu_->setDefaultAction(mnuPopUp(PopUp::Contents));

    trayMenu_ = std::make_unique<QMenu>(QStringLiteral("SystemTray"));
    trayMenu_->setObjectName(QStringLiteral("mnuSystemTray"));
    trayMenu_->setAccessibleName(tr("Scratchwell tray menu"));
    const QStringList trayCaptions{tr("&Status"), QStringLiteral("-"), tr("E&xit")};
    for (int i = 0; i < static_cast<int>(trayItems_.size()); ++i) {
        const QString& caption = trayCaptions.at(i);
        QAction* action = caption == QLatin1String("-") ? trayMenu_->addSeparator() : trayMenu_->addAction(caption);
        action->setObjectName(QStringLiteral("mnuTray%1").arg(i));
        connect(action, &QAction::triggered, this, [this, i] { mnuTray_Click(i); });
        trayItems_.at(static_cast<std::size_t>(i)) = action;
    }
    trayMenu_->setDefaultAction(mnuTray(TrayItem::Status));
}

void frmStatus::Form_Load()
{
    PlaceFromSettings();
    mnuPopUp(PopUp::StayOnTop)->setChecked(state_.StayOnTop);
    ApplyWindowSystemLimits();
    if (desktop_.PlacesOwnWindows()) ::scratchwell::SetTopMost(this, state_.StayOnTop);
    timerIndex_ = 0;
    SubUpdate();
    // The scan runs on a worker: meanwhile the tray record holds what the lists hold now, and
    // the icon is added with that; the refresh sets both again once it is done.
    SetMiniCaption();
    UpdateIcon();
    AddTrayIcon();
    timedUpdate_[0]->setInterval(state_.ShortTimerConst);
    timedUpdate_[1]->setInterval(state_.LongTimerConst);
}

void frmStatus::PlaceFromSettings()
{
    // The compositor places the window wherever it likes and ignores a position asked for.
    if (!desktop_.PlacesOwnWindows()) return;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect screenRect = screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
    const double tppX = TwipsPerPixelX();
    const double tppY = TwipsPerPixelY();

    // A stored text that is not a number is as good as none: the window is centred.
    auto edge = [this](const QString& key, float centred) {
        bool ok = false;
        const float value =
            services_.settings.read(keys::Application, keys::StatusWindow, key, QString::number(centred))
                .trimmed()
                .toFloat(&ok);
        return ok && std::isfinite(value) ? value : centred;
    };
    const auto centredLeft = static_cast<float>(screenRect.width() * tppX / 2 - width() * tppX / 2);
    const auto centredTop = static_cast<float>(screenRect.height() * tppY / 2 - height() * tppY / 2);
    const float left = edge(keys::Left, centredLeft);
    const float top = edge(keys::Top, centredTop);
    // A monitor since removed, a smaller screen or a hand-edited value: the window is moved
    // in until it is wholly on a screen, so it can always be reached.
    const QRect stored(QPoint(RoundEven(left / tppX), RoundEven(top / tppY)), size());
    move(KeepOnScreen(stored, ScreenAreas()));
}

void frmStatus::ApplyWindowSystemLimits()
{
    if (desktop_.PlacesOwnWindows()) return;
    // The setting stays as stored, for the next X11 session.
    mnuPopUp(PopUp::StayOnTop)->setEnabled(false);
    mnuPopUp(PopUp::StayOnTop)
        ->setToolTip(tr("Wayland lets no program keep its window on top; this works in an X11 session"));
    popupMenu_->setToolTipsVisible(true);
}

void frmStatus::Form_Unload()
{
    if (unloaded_) return;
    unloaded_ = true;
    SettingsStore& store = services_.settings;
    // Where the compositor places windows the program cannot know its position: the stored
    // one stays.
    if (desktop_.PlacesOwnWindows()) {
        // The place of the window as designed: without the room made for long counts,
        // which the next start makes again from its left edge.
        const auto left = static_cast<float>((x() + countGrowth_) * TwipsPerPixelX());
        const auto top = static_cast<float>(y() * TwipsPerPixelY());
        store.write(keys::Application, keys::StatusWindow, keys::Left, QString::number(left, 'g', 7));
        store.write(keys::Application, keys::StatusWindow, keys::Top, QString::number(top, 'g', 7));
    }
    store.write(keys::Application, keys::StatusWindow, keys::StayOnTop,
                mnuPopUp(PopUp::StayOnTop)->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    tray_->Remove();
    outline_->hide();
    for (QTimer* timer : timedUpdate_) timer->stop();
    refresher_.CancelScan();
    services_.programEnd.endNow();
}

void frmStatus::SubUpdate()
{
    setCursor(Qt::WaitCursor);
    // One scan at a time; asked for while one runs, another follows it.
    refresher_.StartScan();
}

void frmStatus::ScanFinished(const ScanEnd& end)
{
    if (end.outOfMemory) TellOutOfMemory();
    else if (!end.stopped)
        outOfMemoryTold_ = false;
    const bool found = !state_.FoundFiles.empty() || !state_.FoundFolders.empty();
    SetCommandsEnabled(found);
    SetMiniCaption();
    ShowCounts(state_.FoundFolders.size(), state_.FoundFiles.size());
    // Run on every refresh, so that a threshold changed in the options counts at once.
    DspFiles_Change();
    SetCommandsEnabled(found);
    UpdateIcon();
    SetTimersFromIndex();
    TellRefusedFolders();
    if (!refresher_.Scanning()) unsetCursor();  // else the scan asked for meanwhile runs
    emit Refreshed();
}

void frmStatus::TellRefusedFolders()
{
    const QString text = RefusedFoldersText(state_.ScannedFolders, toldRefusals_);
    if (text.isEmpty()) return;
    // Shown from the event loop, not from within the scan's end; no tick meanwhile.
    QTimer::singleShot(0, this, [this, text] {
        for (QTimer* timer : timedUpdate_) timer->stop();
        ++windowsOpen_;
        services_.dialogs.messageBox(this, text, QCoreApplication::translate("ClearReport", ClearReportTitle),
                                     MessageIcon::Warning, MessageButtons::Ok);
        --windowsOpen_;
        SetTimersFromIndex();
    });
}

void frmStatus::TellOutOfMemory()
{
    // Once until a scan succeeds again, not at every tick.
    if (outOfMemoryTold_) return;
    outOfMemoryTold_ = true;
    QTimer::singleShot(0, this, [this] {
        for (QTimer* timer : timedUpdate_) timer->stop();
        ++windowsOpen_;
        ReportOutOfMemory(false, services_.dialogs, this);
        --windowsOpen_;
        SetTimersFromIndex();
    });
}

void frmStatus::SetTimersFromIndex()
{
    // While a command's window is open no timer runs; the command starts it when it ends.
    if (windowsOpen_ > 0) return;
    timedUpdate_.at(static_cast<std::size_t>(timerIndex_))->start();
    timedUpdate_.at(static_cast<std::size_t>(1 - timerIndex_))->stop();
}

void frmStatus::ShowCounts(std::uint64_t folders, std::uint64_t files)
{
    dspFolders_->setText(QString::number(folders));
    dspFiles_->setText(QString::number(files));
    FitCounts();
    // What a screen reader says: the numbers with their meaning.
    const QString filesSpoken = files == 1 ? tr("1 file") : tr("%1 files").arg(files);
    const QString foldersSpoken = folders == 1 ? tr("1 folder") : tr("%1 folders").arg(folders);
    dspFiles_->setAccessibleName(filesSpoken);
    dspFolders_->setAccessibleName(foldersSpoken);
    setAccessibleDescription(tr("%1, %2").arg(filesSpoken, foldersSpoken));
}

void frmStatus::FitCounts()
{
    // A count wider than designed widens the window to the left of the counts by what it
    // needs: the counts' right edge, the words and the window's right edge stay where they
    // are on the screen.
    const int designWidth = ClientPoint(CountRightTwips, 0).x() - ClientPoint(CountLeftTwips, 0).x();
    const int needed = std::max(dspFiles_->sizeHint().width(), dspFolders_->sizeHint().width());
    const int growth = std::max(0, needed - designWidth);
    if (growth == countGrowth_) return;
    const int shift = growth - countGrowth_;
    countGrowth_ = growth;
    setFixedSize(PixelsX(ClientWidthTwips + 2 * FrameTwips) + growth, height());
    for (QLabel* count : {dspFiles_, dspFolders_})
        count->setGeometry(count->x(), count->y(), designWidth + growth, count->height());
    for (QLabel* word : {lblStatus1_, lblStatus2_}) word->move(word->x() + shift, word->y());
    if (desktop_.PlacesOwnWindows()) move(x() - shift, y());  // else the compositor places it
}

void frmStatus::SetCommandsEnabled(bool enabled)
{
    // While a clear runs nothing may change the found lists under it.
    mnuPopUp(PopUp::ClearFolders)->setEnabled(enabled && !refresher_.Clearing());
    mnuPopUp(PopUp::Contents)->setEnabled(enabled && !refresher_.Clearing());
}

void frmStatus::DspFiles_Change()
{
    const auto files = static_cast<qulonglong>(state_.FoundFiles.size());
    const bool aboveThreshold =
        state_.LongTimerFileCount < 0 || files > static_cast<qulonglong>(state_.LongTimerFileCount);
    timerIndex_ = aboveThreshold ? 1 : 0;
}

void frmStatus::UpdateIcon()
{
    pictureIndex_ = state_.FoundFolders.empty() && state_.FoundFiles.empty() ? 0 : 1;
    const QIcon& picture = swPic_.at(static_cast<std::size_t>(pictureIndex_));
    swDisplayIcon_->setPixmap(picture.pixmap(swDisplayIcon_->size()));
    swDisplayIcon_->setAccessibleName(PictureName(pictureIndex_));
    tray_->SetPicture(picture, pictureIndex_);
}

void frmStatus::SetMiniCaption()
{
    // What stayed because it is in use is said on lines of its own after the counts.
    tray_->SetTip(MiniCaptionText(static_cast<qsizetype>(state_.FoundFiles.size()),
                                  static_cast<qsizetype>(state_.FoundFolders.size())) +
                  KeptCaptionText(static_cast<qsizetype>(refresher_.Kept().inUse),
                                  static_cast<qsizetype>(refresher_.Kept().newer)));
}

QString frmStatus::TrayTip() const
{
    return tray_->Tip();
}

QSystemTrayIcon* frmStatus::TrayIcon() const
{
    return tray_->Icon();
}

void frmStatus::AddTrayIcon()
{
    trayWanted_ = true;
    FollowTrayHost(desktop_.TrayHostPresent());
    SetMiniCaption();
}

void frmStatus::TrayHostChanged(bool present)
{
    if (!trayWanted_ || unloaded_) return;
    FollowTrayHost(present);
    // Hidden with the tray host gone, the window could never be brought back.
    if (!present && !isVisible()) ShowFromTray();
}

void frmStatus::FollowTrayHost(bool present)
{
    mnuPopUp(PopUp::Hide)->setEnabled(present);
    // The icon waits for a host: made before one is there, Qt would never use a
    // StatusNotifierItem host that starts later (see QtDesktop).
    if (present) tray_->Add();
}

void frmStatus::TimedUpdate_Timer()
{
    // A tick while a scan, a clear or one of the program's windows is busy is dropped.
    if (IsBusyPointer() || refresher_.Scanning() || refresher_.Clearing()) return;
    SubUpdate();
}

void frmStatus::ClearSub()
{
    if (refresher_.Clearing()) return;
    SetBusyPointer(true);
    // Nothing that would change the found lists while the clear runs.
    for (const PopUp item : {PopUp::ClearFolders, PopUp::Contents, PopUp::Options, PopUp::About})
        mnuPopUp(item)->setEnabled(false);
    clearBarTimer_ = new QTimer(this);
    clearBarTimer_->setSingleShot(true);
    connect(clearBarTimer_, &QTimer::timeout, this, &frmStatus::ShowClearBar);
    clearBarTimer_->start(clearBarDelay_);
    refresher_.StartClear();
}

void frmStatus::ShowClearBar()
{
    if (clearBar_ != nullptr || !refresher_.Clearing()) return;
    clearBar_ = new frmClearBar(this);
    connect(clearBar_, &frmClearBar::CancelRequested, this, &frmStatus::CancelClear);
    // From here on it follows the refresher's reports.
    ShowClearProgress(refresher_.Progress());
    clearBar_->ShowBelowOwner();
}

void frmStatus::ShowClearProgress(const RefreshProgress& progress)
{
    if (clearBar_ == nullptr || !refresher_.Clearing()) return;
    if (progress.phase == RefreshProgress::Phase::WaitingForClear) clearBar_->ShowWaiting();
    else
        clearBar_->UpdateClearBar(progress.done, progress.removed, progress.total);
}

void frmStatus::CloseClearBar()
{
    delete clearBarTimer_;
    clearBarTimer_ = nullptr;
    delete clearBar_;
    clearBar_ = nullptr;
}

void frmStatus::CancelClear()
{
    refresher_.CancelClear();
}

bool frmStatus::Clearing() const
{
    return refresher_.Clearing();
}

frmClearBar* frmStatus::ClearBar() const
{
    return clearBar_;
}

void frmStatus::ClearFinished(const ClearEnd& end)
{
    CloseClearBar();
    const bool complete = end.complete;
    const std::vector<ClearFailure>& failures = end.failures;
    mnuPopUp(PopUp::Options)->setEnabled(true);
    mnuPopUp(PopUp::About)->setEnabled(true);
    SetCommandsEnabled(!state_.FoundFiles.empty() || !state_.FoundFolders.empty());

    bool reported = true;
    if (end.lock != ClearLock::Result::Held) {
        const QString lockFailure =
            QStringLiteral("%1: %2").arg(end.lockPath, QString::fromLocal8Bit(std::strerror(end.lockError)));
        services_.dialogs.messageBox(
            this,
            tr("The folders could NOT be cleared!!\n\nOnly one clear may run at a time, and its lock cannot be "
               "used: %1...")
                .arg(lockFailure),
            QCoreApplication::translate("ClearReport", ClearReportTitle), MessageIcon::Error, MessageButtons::Ok);
        reported = false;
    } else if (end.outOfMemory) {
        ReportOutOfMemory(true, services_.dialogs, this);
        reported = false;
    }
    // Stopped by Cancel: what was never tried is not a failure, but the clear is not complete.
    if (reported && ReportClear(failures, services_.dialogs, this) && complete) {
        if (!state_.SoundFile.isEmpty()) {
            services_.sound.play(QString());
            services_.sound.play(state_.SoundFile);
        }
        SetCommandsEnabled(false);
    }
    SetBusyPointer(false);
    emit ClearDone();
    if (refreshAfterClear_) {
        refreshAfterClear_ = false;
        SubUpdate();
    }
}

template <typename Open>
void frmStatus::OpenWindowCommand(Open open)
{
    SetBusyPointer(true);
    timedUpdate_.at(static_cast<std::size_t>(timerIndex_))->stop();
    ++windowsOpen_;
    open();
    QCoreApplication::processEvents();
    --windowsOpen_;
    SubUpdate();
    timedUpdate_.at(static_cast<std::size_t>(timerIndex_))->start();
}

void frmStatus::ContentsCommand()
{
    OpenWindowCommand([this] { openers_.ShowContents(*this); });
}

void frmStatus::mnuPopup_Click(int index)
{
    switch (static_cast<PopUp>(index)) {
        case PopUp::ClearFolders:
            // The refresh follows once the clear has ended.
            if (refresher_.Clearing()) break;
            refreshAfterClear_ = true;
            ClearSub();
            break;
        case PopUp::Contents:
            ContentsCommand();
            break;
        case PopUp::StayOnTop: {
            mnuPopUp(PopUp::StayOnTop)->setChecked(!mnuPopUp(PopUp::StayOnTop)->isChecked());
            const bool onTop = mnuPopUp(PopUp::StayOnTop)->isChecked();
            state_.StayOnTop = onTop;
            services_.settings.write(keys::Application, keys::StatusWindow, keys::StayOnTop,
                                     onTop ? QStringLiteral("1") : QStringLiteral("0"));
            ::scratchwell::SetTopMost(this, onTop);
            break;
        }
        case PopUp::Options:
            OpenWindowCommand([this] { openers_.ShowOptions(*this); });
            break;
        case PopUp::About:
            OpenWindowCommand([this] { openers_.ShowAbout(*this); });
            break;
        case PopUp::Hide:
            hide();
            break;
        case PopUp::Exit:
            Form_Unload();
            break;
        default:
            break;
    }
}

void frmStatus::mnuTray_Click(int index)
{
    if (index == static_cast<int>(TrayItem::Status)) ShowFromTray();
    else if (index == static_cast<int>(TrayItem::Exit))
        Form_Unload();
}

void frmStatus::showEvent(QShowEvent* event)
{
    KeepOffTaskBar(this);
    QWidget::showEvent(event);
}

void frmStatus::ShowFromTray()
{
    raise();
    show();
    activateWindow();
    setFocus(Qt::ActiveWindowFocusReason);
}

void frmStatus::TrayActivated(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
        case QSystemTrayIcon::DoubleClick:
            TrayNotification(TrayDoubleClick);
            break;
        case QSystemTrayIcon::Context:
            TrayNotification(TrayRightButtonUp);
            break;
        case QSystemTrayIcon::Trigger:
            TrayNotification(TrayClick);
            break;
        case QSystemTrayIcon::MiddleClick:
            TrayNotification(TrayMiddleButtonUp);
            break;
        case QSystemTrayIcon::Unknown:
            break;
    }
}

void frmStatus::TrayNotification(int code)
{
    if (trayBusy_) return;
    trayBusy_ = true;
    // StatusNotifierItem hosts report any click as an activation, with no double-click, so
    // a single click shows the window as well. The right button's tray menu is the icon's
    // context menu, opened by the tray itself without blocking.
    if (code == TrayClick || code == TrayDoubleClick) ShowFromTray();
    trayBusy_ = false;
}

QString frmStatus::PictureName(int index)
{
    return index == 0 ? tr("Nothing to clear") : tr("Files to clear");
}

void frmStatus::keyPressEvent(QKeyEvent* event)
{
    // Shift+F10 is the keyboard's right click; the Menu key comes as a context menu event.
    if (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier) {
        OpenPopupMenuAtWindow();
        return;
    }
    QWidget::keyPressEvent(event);
}

void frmStatus::contextMenuEvent(QContextMenuEvent* event)
{
    // The right button opens the menu at its release, in the event filter.
    if (event->reason() != QContextMenuEvent::Keyboard) return;
    OpenPopupMenuAtWindow();
}

void frmStatus::OpenPopupMenuAtWindow()
{
    OpenPopupMenu(mapToGlobal(QPoint(width() / 2, height() / 2)));
}

void frmStatus::OpenPopupMenu(const QPoint& globalPos)
{
    popupMenu_->setDefaultAction(mnuPopUp(PopUp::Contents));
    popupMenu_->exec(globalPos);
}

void frmStatus::SetTopMost(bool onTop)
{
    ::scratchwell::SetTopMost(this, onTop);
}

void frmStatus::SetEnabled(bool enabled)
{
    setEnabled(enabled);
}

bool frmStatus::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != this && watched != dspFiles_ && watched != dspFolders_ && watched != lblStatus1_ &&
        watched != lblStatus2_ && watched != swDisplayIcon_)
        return QWidget::eventFilter(watched, event);

    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) {
                if (desktop_.PlacesOwnWindows()) BeginDrag(GlobalTwips(mouse));
                else
                    compositorDragPending_ = true;
            }
            return true;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->buttons() == Qt::LeftButton) {
                if (desktop_.PlacesOwnWindows()) UpdateDrag(GlobalTwips(mouse));
                else if (compositorDragPending_)
                    StartCompositorDrag();
            }
            return true;
        }
        case QEvent::MouseButtonRelease: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::RightButton) OpenPopupMenu(mouse->globalPosition().toPoint());
            else if (mouse->button() == Qt::LeftButton && desktop_.PlacesOwnWindows())
                EndDrag(GlobalTwips(mouse));
            if (mouse->button() == Qt::LeftButton) compositorDragPending_ = false;
            return true;
        }
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::LeftButton) PartDblClick();
            return true;
        }
        default:
            return QWidget::eventFilter(watched, event);
    }
}

void frmStatus::BeginDrag(const QPointF& twips)
{
    downX_ = RoundEven(twips.x());
    downY_ = RoundEven(twips.y());
    downRect_ = frameGeometry();
    pixelTwipsX_ = TwipsPerPixelX();
    pixelTwipsY_ = TwipsPerPixelY();
    outline_->Draw(newRect_);
    lastRect_ = newRect_;
}

void frmStatus::UpdateDrag(const QPointF& twips)
{
    if (pixelTwipsX_ <= 0 || pixelTwipsY_ <= 0) return;  // no press has begun a drag
    const double dx = (RoundEven(twips.x()) - downX_) / pixelTwipsX_;
    const double dy = (RoundEven(twips.y()) - downY_) / pixelTwipsY_;
    const int left = RoundEven(downRect_.left() + dx);
    const int top = RoundEven(downRect_.top() + dy);
    const int right = RoundEven(downRect_.left() + downRect_.width() + dx);
    const int bottom = RoundEven(downRect_.top() + downRect_.height() + dy);
    newRect_ = QRect(left, top, right - left, bottom - top);
    outline_->Draw(lastRect_);
    outline_->Draw(newRect_);
    lastRect_ = newRect_;
}

void frmStatus::EndDrag(const QPointF& twips)
{
    outline_->hide();
    if (pixelTwipsX_ <= 0 || pixelTwipsY_ <= 0) return;
    const double left = twips.x() + pixelTwipsX_ * downRect_.left() - downX_;
    const double top = twips.y() + pixelTwipsY_ * downRect_.top() - downY_;
    move(RoundEven(left / pixelTwipsX_), RoundEven(top / pixelTwipsY_));
    // Only a new press begins the next drag.
    pixelTwipsX_ = 0;
    pixelTwipsY_ = 0;
}

void frmStatus::StartCompositorDrag()
{
    // Wayland gives no program the pointer's place on the screen nor lets it move its window:
    // the compositor moves it with the pointer. Asked at the first move rather than at the
    // press itself, so that a click or a double-click stays the window's own; the press is
    // still held, which is what the compositor checks.
    compositorDragPending_ = false;
    ++systemMoveRequests_;
    if (QWindow* window = windowHandle()) window->startSystemMove();
}

void frmStatus::PartDblClick()
{
    if (refresher_.Clearing() || (state_.FoundFiles.empty() && state_.FoundFolders.empty())) return;
    ContentsCommand();
}

void frmStatus::closeEvent(QCloseEvent* event)
{
    Form_Unload();
    event->accept();
}

void frmStatus::paintEvent(QPaintEvent*)
{
    // The thin fixed frame of a dialog, drawn inside the 45-twip border.
    QPainter painter(this);
    const QRect outer = rect();
    painter.fillRect(outer, palette().window());
    painter.setPen(palette().color(QPalette::Shadow));
    painter.drawRect(outer.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(1, 1, outer.width() - 3, 1);
    painter.drawLine(1, 1, 1, outer.height() - 3);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(outer.width() - 2, 1, outer.width() - 2, outer.height() - 2);
    painter.drawLine(1, outer.height() - 2, outer.width() - 2, outer.height() - 2);
}

}  // namespace scratchwell
