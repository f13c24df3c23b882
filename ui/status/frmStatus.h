#pragma once

#include "StatusWindowAccess.h"

#include <QIcon>
#include <QRect>
#include <QSystemTrayIcon>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QTimer;

namespace scratchwell {

struct codeMain;
struct Services;
class DragOutline;
class StatusWindowOpeners;

// The program's main window for the whole run: a small title-less window with the counts
// of the last scan and the state picture, the two refresh timers, the tray icon, the
// context and tray menus, and the drag that moves it. Unloading it ends the program.
class frmStatus final : public QWidget, public StatusWindowAccess {
    Q_OBJECT
public:
    // Tray notification codes, as the icon's mouse messages.
    static constexpr int TrayDoubleClick = 0x203;
    static constexpr int TrayRightButtonUp = 0x205;

    frmStatus(codeMain& state, Services& services, StatusWindowOpeners& openers,
              QWidget* parent = nullptr);
    ~frmStatus() override;

    // Places the window, applies stay-on-top, scans, adds the tray icon and sets the timer
    // intervals. Does not show the window.
    void Form_Load();
    // Saves Left, Top and StayOnTop, removes the tray icon and ends the program.
    void Form_Unload();

    void SubUpdate();
    void UpdateIcon();
    void SetMiniCaption();
    void ClearSub();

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
    QMenu* mnuSystemTray() const { return trayMenu_; }
    QAction* mnuPopUp(int index) const { return popUp_.at(static_cast<std::size_t>(index)); }
    QAction* mnuTray(int index) const { return tray_.at(static_cast<std::size_t>(index)); }
    QString TrayTip() const { return trayTip_; }
    int PictureIndex() const { return pictureIndex_; }
    QSystemTrayIcon* TrayIcon() const { return trayIcon_.get(); }
    bool TrayBusy() const { return trayBusy_; }
    const DragOutline& Outline() const { return *outline_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void BuildControls();
    void BuildMenus();
    void PlaceFromSettings();
    void AddTrayIcon();
    void ShowFromTray();
    void OpenPopupMenu(const QPoint& globalPos);
    void TrayActivated(QSystemTrayIcon::ActivationReason reason);

    void TimedUpdate_Timer();
    void DspFiles_Change();
    void SetCommandsEnabled(bool enabled);

    // Contents, Options and About: hourglass, timer stopped, the window, one yield,
    // a refresh, the timer started again.
    template <typename Open>
    void OpenWindowCommand(Open open);
    void ContentsCommand();

    void BeginDrag(const QPointF& twips);
    void UpdateDrag(const QPointF& twips);
    void EndDrag(const QPointF& twips);
    void PartDblClick();

    codeMain& state_;
    Services& services_;
    StatusWindowOpeners& openers_;

    QLabel* swDisplayIcon_ = nullptr;
    QLabel* dspFiles_ = nullptr;
    QLabel* dspFolders_ = nullptr;
    QLabel* lblStatus1_ = nullptr;
    QLabel* lblStatus2_ = nullptr;
    std::array<QIcon, 2> swPic_;
    std::array<QTimer*, 2> timedUpdate_{};
    QMenu* popupMenu_ = nullptr;
    QMenu* trayMenu_ = nullptr;
    std::array<QAction*, 9> popUp_{};
    std::array<QAction*, 3> tray_{};

    int timerIndex_ = 0;
    int pictureIndex_ = 0;

    // The tray record: what the icon shows, kept also while there is no icon yet.
    std::unique_ptr<QSystemTrayIcon> trayIcon_;
    QIcon trayPicture_;
    QString trayTip_;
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

    bool unloaded_ = false;
};

}  // namespace scratchwell
