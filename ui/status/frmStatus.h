// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FolderOps.h"
#include "Refresher.h"
#include "StatusWindowAccess.h"

#include <QIcon>
#include <QRect>
#include <QSystemTrayIcon>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QTimer;

namespace scratchwell {

struct codeMain;
struct Services;
class Desktop;
class DragOutline;
class StatusTray;
class frmClearBar;
class StatusWindowOpeners;

// The program's main window for the whole run: a small title-less window with the counts
// of the last scan and the state picture, the two refresh timers, the tray icon, the
// context and tray menus, and the drag that moves it. Unloading it ends the program.
// The scans and clears are the refresher's: this window asks for them and shows what it
// reports (the clear's progress window among it).
class frmStatus final : public QWidget, public StatusWindowAccess {
    Q_OBJECT
public:
    // Tray notification codes, as the icon's mouse messages.
    static constexpr int TrayClick = 0x202;
    static constexpr int TrayDoubleClick = 0x203;
    static constexpr int TrayRightButtonUp = 0x205;
    static constexpr int TrayMiddleButtonUp = 0x208;

    // The context menu's items and the tray menu's, by their index: the number in each item's
    // objectName ("mnuPopUp3") and the index its click handler is given.
    enum class PopUp : int {
        ClearFolders,
        Contents,
        Separator1,
        StayOnTop,
        Options,
        About,
        Separator2,
        Hide,
        Exit,
        Count
    };
    enum class TrayItem : int { Status, Separator, Exit, Count };

    frmStatus(codeMain& state, Refresher& refresher, Services& services, StatusWindowOpeners& openers, Desktop& desktop,
              QWidget* parent = nullptr);
    ~frmStatus() override;

    // Places the window, applies stay-on-top, scans, adds the tray icon and sets the timer
    // intervals. Does not show the window.
    void Form_Load();
    // Saves Left, Top and StayOnTop, removes the tray icon, stops a running scan and ends the
    // program. Runs once; Exit, a close from outside and the end of the session all come here.
    void Form_Unload();

    // The scan runs on a worker; the window shows the previous counts until it is done and
    // then applies the rest of the refresh. Refreshed is emitted after each refresh applied.
    void SubUpdate();
    // Shows the counts (the folders' first); counts of any length show whole, the window
    // growing to the left of them as far as the longest needs. Part of SubUpdate.
    void ShowCounts(std::uint64_t folders, std::uint64_t files);
    void UpdateIcon();
    void SetMiniCaption();
    // The clear runs on a worker; ClearDone is emitted once it has ended and been reported.
    void ClearSub();
    // As the progress window's Cancel: the clear stops after the entry being removed (or its
    // wait, or the scan of a clear that had to wait).
    void CancelClear();

    void mnuPopup_Click(int index);
    void mnuTray_Click(int index);
    void TrayNotification(int code);

    // StatusWindowAccess, for the windows this one opens.
    void SetTopMost(bool onTop) override;
    void SetEnabled(bool enabled) override;
    QWidget* Widget() override { return this; }

    // What the window holds, for the program's own tests.
    int TimerIndex() const { return timerIndex_; }
    QTimer* TimedUpdate(int index) const { return timedUpdate_.at(static_cast<std::size_t>(index)); }
    QMenu* mnuPopupMenu() const { return popupMenu_; }
    QMenu* mnuSystemTray() const { return trayMenu_.get(); }
    QAction* mnuPopUp(int index) const { return popUp_.at(static_cast<std::size_t>(index)); }
    QAction* mnuPopUp(PopUp item) const { return mnuPopUp(static_cast<int>(item)); }
    QAction* mnuTray(int index) const { return trayItems_.at(static_cast<std::size_t>(index)); }
    QAction* mnuTray(TrayItem item) const { return mnuTray(static_cast<int>(item)); }
    QString TrayTip() const;
    int PictureIndex() const { return pictureIndex_; }
    QSystemTrayIcon* TrayIcon() const;
    const StatusTray& Tray() const { return *tray_; }
    int SystemMoveRequests() const { return systemMoveRequests_; }
    bool TrayBusy() const { return trayBusy_; }
    const DragOutline& Outline() const { return *outline_; }
    bool Refreshing() const { return refresher_.Scanning(); }
    bool Clearing() const;
    frmClearBar* ClearBar() const;
    // How long a clear runs before its progress window appears.
    void SetClearBarDelay(int milliseconds) { clearBarDelay_ = milliseconds; }

signals:
    void Refreshed();
    void ClearDone();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildControls();
    void BuildMenus();
    void PlaceFromSettings();
    void AddTrayIcon();
    void ShowFromTray();
    void OpenPopupMenu(const QPoint& globalPos);
    void OpenPopupMenuAtWindow();
    // What the state picture is called for screen readers.
    static QString PictureName(int index);
    void TrayActivated(QSystemTrayIcon::ActivationReason reason);
    void TrayHostChanged(bool present);
    void FollowTrayHost(bool present);
    void ApplyWindowSystemLimits();

    void ScanFinished(const ScanEnd& end);
    void TellRefusedFolders();
    void TellOutOfMemory();
    void ClearFinished(const ClearEnd& end);
    void ShowClearBar();
    void ShowClearProgress(const RefreshProgress& progress);
    void CloseClearBar();
    void SetTimersFromIndex();

    void TimedUpdate_Timer();
    void DspFiles_Change();
    void SetCommandsEnabled(bool enabled);
    void FitCounts();

    // Contents, Options and About: hourglass, timer stopped, the window, one yield,
    // a refresh, the timer started again.
    template <typename Open>
    void OpenWindowCommand(Open open);
    void ContentsCommand();

    void BeginDrag(const QPointF& twips);
    void UpdateDrag(const QPointF& twips);
    void EndDrag(const QPointF& twips);
    void StartCompositorDrag();
    void PartDblClick();

    codeMain& state_;
    Refresher& refresher_;
    Services& services_;
    StatusWindowOpeners& openers_;
    Desktop& desktop_;
    // The refused watched folders the user has been told of in this run.
    std::set<std::string> toldRefusals_;
    bool outOfMemoryTold_ = false;  // since the last scan that had enough memory

    QLabel* swDisplayIcon_ = nullptr;
    QLabel* dspFiles_ = nullptr;
    QLabel* dspFolders_ = nullptr;
    QLabel* lblStatus1_ = nullptr;
    QLabel* lblStatus2_ = nullptr;
    std::array<QIcon, 2> swPic_;
    std::array<QTimer*, 2> timedUpdate_{};
    QMenu* popupMenu_ = nullptr;
    // No parent: the tray menu must stay usable while this window is disabled.
    std::unique_ptr<QMenu> trayMenu_;
    std::array<QAction*, static_cast<std::size_t>(PopUp::Count)> popUp_{};
    std::array<QAction*, static_cast<std::size_t>(TrayItem::Count)> trayItems_{};

    int timerIndex_ = 0;
    int pictureIndex_ = 0;

    // The tray record and icon; the icon waits for a tray host when there is none.
    std::unique_ptr<StatusTray> tray_;
    bool trayWanted_ = false;
    bool trayBusy_ = false;

    // The drag state.
    std::int32_t downX_ = 0;
    std::int32_t downY_ = 0;
    QRect downRect_;
    double pixelTwipsX_ = 0;
    double pixelTwipsY_ = 0;
    QRect newRect_;
    QRect lastRect_;
    std::unique_ptr<DragOutline> outline_;
    // Where the compositor moves windows: a press waiting to become its move.
    bool compositorDragPending_ = false;
    int systemMoveRequests_ = 0;

    int countGrowth_ = 0;  // pixels added left of the counts for counts longer than designed
    bool unloaded_ = false;

    int windowsOpen_ = 0;  // Contents, Options or About open: no timer runs
    bool refreshAfterClear_ = false;
    // The clear's progress window, once the clear has run for clearBarDelay_ ms.
    frmClearBar* clearBar_ = nullptr;
    QTimer* clearBarTimer_ = nullptr;
    int clearBarDelay_ = 400;
};

}  // namespace scratchwell
