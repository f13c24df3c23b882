// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeDialogs.h"

namespace scratchwell::fakes {

// Each of the four dialog calls appends a record to shown, runs onShown with it when one is set,
// and only then looks for a scripted answer. Because the hook runs before the queue is read, it
// can still queue the answer for the very dialog being shown. The owner is ignored, and messages()
// filters the same records down to message boxes.
MessageAnswer FakeDialogs::messageBox(QWidget*, const QString& text, const QString& title, MessageIcon icon,
                                      MessageButtons buttons)
{
    shown.push_back({Kind::Message, text, title, icon, buttons, {}});
    if (onShown) onShown(shown.back());
    if (!messageAnswers.isEmpty()) return messageAnswers.dequeue();
    return buttons == MessageButtons::YesNo ? MessageAnswer::No : MessageAnswer::Ok;
}

QString FakeDialogs::inputBox(QWidget*, const QString& prompt, const QString& title, const QString&)
{
    shown.push_back({Kind::Input, prompt, title, MessageIcon::None, MessageButtons::Ok, {}});
    if (onShown) onShown(shown.back());
    return inputAnswers.isEmpty() ? QString() : inputAnswers.dequeue();
}

QString FakeDialogs::pickFolder(QWidget*, const QString& title)
{
    shown.push_back({Kind::Folder, {}, title, MessageIcon::None, MessageButtons::Ok, {}});
    if (onShown) onShown(shown.back());
    return folderAnswers.isEmpty() ? QString() : folderAnswers.dequeue();
}

std::optional<QString> FakeDialogs::openFile(QWidget*, const OpenFileRequest& request)
{
    shown.push_back({Kind::OpenFile, {}, request.title, MessageIcon::None, MessageButtons::Ok, request});
    if (onShown) onShown(shown.back());
    // The queue holds optionals, so a queued nullopt scripts a cancel in the middle of a sequence.
    if (fileAnswers.isEmpty()) return std::nullopt;
    return fileAnswers.dequeue();
}

QVector<FakeDialogs::Shown> FakeDialogs::messages() const
{
    QVector<Shown> result;
    for (const auto& s : shown)
        if (s.kind == Kind::Message) result.push_back(s);
    return result;
}

}  // namespace scratchwell::fakes
