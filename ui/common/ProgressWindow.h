// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;

namespace scratchwell {

// What the program's progress windows share: no title bar, a raised border, a heading
// (lbl1), a line of counts (lblValue) and a bar below it, laid out in twips, 3345 wide. Each
// window gives its own name, height, heading and bar name, and says what the counts are.
// Escape and Enter do nothing here: such a window goes when its work is done.
class ProgressWindow : public QDialog {
    Q_OBJECT

public:
    ProgressWindow(QWidget* owner, const QString& name, int heightTwips, const QString& heading,
                   const QString& barName);

protected:
    void keyPressEvent(QKeyEvent* event) override;

    QLabel* lbl1 = nullptr;
    QLabel* lblValue = nullptr;
    QProgressBar* bar = nullptr;
};

}  // namespace scratchwell
