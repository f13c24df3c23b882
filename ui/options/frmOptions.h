// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InUse.h"

#include <QDialog>
#include <QString>
#include <array>

class QCheckBox;
class QCloseEvent;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace scratchwell {

struct codeMain;
struct Services;
class StatusWindowAccess;
class SpinScrollBar;

// The options dialog: folders, sound, timing, exclusions, start at login, and what is kept.
//
// The constructor runs the load (in normal mode that includes the questions about folders
// that no longer exist), so the opener constructs it and then calls exec(). exec() returns
// Accepted after a successful OK and Rejected otherwise. In first-run mode "E&xit" ends the
// program through services.programEnd; should that return (tests), the dialog closes without
// its unload handling and ExitChosen() tells that close apart from the close box.
class frmOptions final : public QDialog {
    Q_OBJECT

public:
    // sight: how much of the system's processes this program sees; the Keep page says when
    // open files cannot be kept for it.
    frmOptions(codeMain& state, Services& services, StatusWindowAccess* status, QWidget* parent = nullptr,
               ProcessSight sight = ReadProcessSight());
    ~frmOptions() override;

    // Writes every setting of section Options in the store's order, then the autostart entry.
    void SaveConfigSub();

    // The run-at-login entry.
    bool RegBootExist() const;
    // Empty text when done, else the system's reason.
    QString RegBootAdd();
    QString RegBootRemove();

    // True when text holds none of the characters a file name cannot hold.
    static bool AreValid(const QString& text);

    bool ExitChosen() const { return exitChosen_; }

    // Handlers, named after their control and event.
    void Form_Load();
    void Form_Unload();
    void tbsOptions_Click();
    void btnOK_Click();
    void btnCancel_Click();

    void tbFolder_btnAdd_Click();
    void tbFolder_btnRemove_Click();
    void tbFolder_btnClear_Click();
    void tbFolder_FolderList_Click();
    void tbFolder_chkValidate_Click();

    void tbEx_btnAdd_Click();
    void tbEx_btnRemove_Click();
    void tbEx_btnClear_Click();
    void tbEx_ExList_Click();

    void tbSound_chkSound_Click();
    void tbSound_txtSound_Change();
    void tbSound_btnSelect_Click();
    void tbSound_btnPlay_Click();
    void tbSound_btnStop_Click();

    void tbTime_ShortScroll_Change();
    void tbTime_LongScroll_Change();
    void tbTime_NumScroll_Change();
    void tbTime_txtShortSec_Change();
    void tbTime_txtLongSec_Change();
    void tbTime_txtNumFiles_Change();

    void tbBoot_chkBoot_Click();

    void tbKeep_chkOpen_Click();
    void tbKeep_txtMinutes_Change();

    void done(int result) override;
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    static constexpr int PageCount = 6;

    void buildControls();
    QWidget* buildFolderPage();
    QWidget* buildSoundPage();
    QWidget* buildTimingPage();
    QWidget* buildExclusionPage();
    QWidget* buildBootPage();
    QWidget* buildKeepPage();
    void connectHandlers();
    void placeOnScreen();

    void MarkChange();
    void ApplySoundBoxState();
    void ScrollChanged(SpinScrollBar* scroll, QLineEdit* text);
    void SecondsChanged(QLineEdit* text, SpinScrollBar* scroll);
    void RemoveSelected(QListWidget* list, QPushButton* remove, QPushButton* clear);
    void ClearList(QListWidget* list, QPushButton* remove, QPushButton* clear, QPushButton* add);
    void SelectInList(QListWidget* list, QPushButton* remove, QPushButton* clear);
    void ShowError(const QString& text, const QString& title);

    codeMain& state_;
    Services& services_;
    StatusWindowAccess* status_;
    ProcessSight sight_;

    bool Loading = false;
    bool Syncing = false;
    bool firstRunMode_ = false;
    bool unloaded_ = false;
    bool exitChosen_ = false;
    QString pickFileName_;  // the file the sound picker opens on next

    QTabWidget* tbsOptions = nullptr;
    std::array<QWidget*, PageCount> picOptions{};
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    QGroupBox* tbFolder_Frame1 = nullptr;
    QListWidget* tbFolder_FolderList = nullptr;
    QPushButton* tbFolder_btnAdd = nullptr;
    QPushButton* tbFolder_btnRemove = nullptr;
    QPushButton* tbFolder_btnClear = nullptr;
    QCheckBox* tbFolder_chkValidate = nullptr;

    QCheckBox* tbSound_chkSound = nullptr;
    QGroupBox* tbSound_Frame1 = nullptr;
    QLabel* tbSound_lbl1 = nullptr;
    QLineEdit* tbSound_txtSound = nullptr;
    QPushButton* tbSound_btnSelect = nullptr;
    QPushButton* tbSound_btnPlay = nullptr;
    QPushButton* tbSound_btnStop = nullptr;

    QGroupBox* tbTime_Frame1 = nullptr;
    QLineEdit* tbTime_txtShortSec = nullptr;
    SpinScrollBar* tbTime_ShortScroll = nullptr;
    QLineEdit* tbTime_txtNumFiles = nullptr;
    SpinScrollBar* tbTime_NumScroll = nullptr;
    QLineEdit* tbTime_txtLongSec = nullptr;
    SpinScrollBar* tbTime_LongScroll = nullptr;

    QGroupBox* tbEx_Frame1 = nullptr;
    QListWidget* tbEx_ExList = nullptr;
    QPushButton* tbEx_btnAdd = nullptr;
    QPushButton* tbEx_btnRemove = nullptr;
    QPushButton* tbEx_btnClear = nullptr;

    QGroupBox* tbBoot_Frame1 = nullptr;
    QCheckBox* tbBoot_chkBoot = nullptr;

    QGroupBox* tbKeep_Frame1 = nullptr;
    QCheckBox* tbKeep_chkOpen = nullptr;
    QLabel* tbKeep_lblSight = nullptr;      // why open files cannot be kept, when they cannot
    QSpinBox* tbKeep_txtMinutes = nullptr;  // 0 shows as "off"
};

}  // namespace scratchwell
