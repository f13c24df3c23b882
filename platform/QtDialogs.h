// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Dialogs.h"

namespace scratchwell {

// QMessageBox, QInputDialog and QFileDialog.
class QtDialogs final : public Dialogs {
public:
    MessageAnswer messageBox(QWidget* owner, const QString& text, const QString& title, MessageIcon icon,
                             MessageButtons buttons) override;
    // Empty text can also mean that the user confirmed an empty field; callers cannot tell this
    // from cancelling.
    QString inputBox(QWidget* owner, const QString& prompt, const QString& title, const QString& defaultText) override;
    QString pickFolder(QWidget* owner, const QString& title) override;
    std::optional<QString> openFile(QWidget* owner, const OpenFileRequest& request) override;
    // Never below 8: a height of 1080 with 18-pixel lines gives 60 - 8 = 52.
    int messageLinesThatFit(QWidget* owner) const override;
};

}  // namespace scratchwell
