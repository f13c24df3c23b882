// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QPixmap>
#include <QVector>

class QFrame;
class QLabel;
class QPushButton;
class QTimer;

namespace scratchwell {

struct codeMain;
struct Services;
class StatusWindowAccess;

// The About box: name and version on a black panel between two animated flames, and the
// feedback link. Shown modally; while it is open a status window that stays on top gives up
// its top-most place.
class frmAbout final : public QDialog {
    Q_OBJECT

public:
    // status may be null when there is no status window.
    frmAbout(codeMain& state, Services& services, StatusWindowAccess* status, QWidget* parent = nullptr);

    // The flame strip: 33 frames of 30 x 60 side by side, of which the first 32 are shown.
    static constexpr int AnimCells = 33;
    static QString AnimSourcePath();
    static QString AnimSourcePath2x();  // the same strip at twice the size, for 2x screens
    static QString CursorPath();

    void AnimTime_Timer();
    void lblAbout4_MouseDown(Qt::MouseButton button);
    void btnDone_Click();

    int AnimFrame() const { return animFrame_; }  // the cell shown next
    QPixmap AnimCell(int index) const { return cells_.value(index); }

    // Every way of closing ends here: the button, Enter, Escape and the close box.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void Form_Unload();
    QLabel* addPanelLabel(const char* name, const QString& text, const QRect& geometry, const QFont& font);

    codeMain& state_;
    Services& services_;
    StatusWindowAccess* status_;
    QVector<QPixmap> cells_;
    int animFrame_ = 0;
    bool unloaded_ = false;

    QTimer* AnimTime = nullptr;
    QPushButton* btnDone = nullptr;
    QFrame* MainFrame = nullptr;
    QFrame* picAbout = nullptr;
    QLabel* lblAbout1 = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* AnimPic[2] = {nullptr, nullptr};
    QLabel* lblAbout4 = nullptr;
};

}  // namespace scratchwell
