// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QPointer>
#include <QWidget>

class QAction;
class QPushButton;
class QStatusBar;

namespace scratchwell {

struct codeMain;
struct Services;
class StatusWindowAccess;
class ContentsModel;
class InfoListView;
class StatusPanel;

// The contents window: every watched folder, found file and found sub-folder of the last
// scan, listed by frmWorkBar when the window first shows. Sorts on header clicks, totals
// the selection in the status bar, opens a row with its default program on a double-click,
// and closes on Enter and Escape. While it is open the status window is disabled and taken
// out of the top-most band.
//
// Shown modeless with show(); it deletes itself when closed. owner (or else the status
// window) is the window it belongs to: it stays above it and goes with it. The owner is not
// made the Qt parent, because the owner is disabled while this window is open and a
// disabled parent disables its child windows too.
class frmMore final : public QWidget {
    Q_OBJECT

public:
    frmMore(codeMain& state, Services& services, StatusWindowAccess* status, QWidget* owner = nullptr);
    ~frmMore() override;

    // What frmWorkBar fills.
    ContentsModel& InfoListModel() { return *model_; }
    void RepaintInfoList();
    void SetPanelText(int panel, const QString& text);  // panel 1 or 2

    QString PanelText(int panel) const;
    int SortColumn() const { return sortColumn_; }
    bool NeedsFill() const { return needsFill_; }

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void Form_Activate();
    void Form_Resize();
    void Form_Unload();
    void InfoList_ColumnClick(int column);
    void InfoList_Click();
    void InfoList_DblClick();
    void FitColumns();
    void FitSizeColumn();
    void InfoList_ContextMenu(const QPoint& globalPos);
    void InfoList_KeyDown(int key);
    void Sbar_PanelClick(int panel);
    void bntdefault_Click();
    void btnCancel_Click();

    int selectedRow() const;

    codeMain& state_;
    Services& services_;
    StatusWindowAccess* status_;
    QPointer<QWidget> owner_;

    ContentsModel* model_ = nullptr;
    InfoListView* InfoList = nullptr;
    QStatusBar* Sbar = nullptr;
    StatusPanel* panel1_ = nullptr;
    StatusPanel* panel2_ = nullptr;
    QPushButton* bntdefault = nullptr;
    QPushButton* btncancel = nullptr;
    QAction* mnuOpen = nullptr;  // Ctrl+O and the list's context menu

    int sortColumn_ = 2;
    bool needsFill_ = false;
    bool activating_ = false;
    bool activationQueued_ = false;
    bool unloaded_ = false;
};

}  // namespace scratchwell
