// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Dialogs.h"

#include <QQueue>
#include <QVector>
#include <functional>

namespace scratchwell::fakes {

// Records every dialog shown and answers from scripted queues. An unscripted message box
// answers Ok / No; an unscripted input box, folder picker or file dialog is cancelled.
class FakeDialogs final : public Dialogs {
public:
    enum class Kind { Message, Input, Folder, OpenFile };
    struct Shown {
        Kind kind;
        QString text;  // message text, input prompt
        QString title;
        MessageIcon icon = MessageIcon::None;
        MessageButtons buttons = MessageButtons::Ok;
        OpenFileRequest fileRequest;  // for OpenFile
    };

    MessageAnswer messageBox(QWidget* owner, const QString& text, const QString& title, MessageIcon icon,
                             MessageButtons buttons) override;
    QString inputBox(QWidget* owner, const QString& prompt, const QString& title, const QString& defaultText) override;
    QString pickFolder(QWidget* owner, const QString& title) override;
    std::optional<QString> openFile(QWidget* owner, const OpenFileRequest& request) override;

    QQueue<MessageAnswer> messageAnswers;
    QQueue<QString> inputAnswers;
    QQueue<QString> folderAnswers;
    QQueue<std::optional<QString>> fileAnswers;
    // What messageLinesThatFit answers.
    int linesThatFit = std::numeric_limits<int>::max();
    int messageLinesThatFit(QWidget*) const override { return linesThatFit; }
    // Runs when a message box is shown (after recording), e.g. to change the disk meanwhile.
    std::function<void(const Shown&)> onShown;

    QVector<Shown> shown;
    QVector<Shown> messages() const;  // only the message boxes
};

}  // namespace scratchwell::fakes
