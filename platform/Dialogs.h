// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <limits>
#include <optional>

class QWidget;

namespace scratchwell {

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageButtons { Ok, YesNo };
enum class MessageAnswer { Ok, Yes, No };

struct OpenFileRequest {
    QString title;
    QStringList filters;     // "Sound Files (*.wav)", "All Files (*)"
    int selectedFilter = 0;  // index into filters
    QString defaultSuffix;   // without dot, e.g. "wav"
    QString fileName;        // the file the dialog opens on; may be empty
};

// Every message box, input box and picker the windows show goes through here, so tests
// can script the user's answers and read back the exact texts and titles.
class Dialogs {
public:
    virtual ~Dialogs() = default;

    virtual MessageAnswer messageBox(QWidget* owner, const QString& text, const QString& title, MessageIcon icon,
                                     MessageButtons buttons) = 0;
    // The typed text, or empty text when the user cancels.
    virtual QString inputBox(QWidget* owner, const QString& prompt, const QString& title,
                             const QString& defaultText) = 0;
    // The chosen folder's path, or empty text when the user cancels.
    virtual QString pickFolder(QWidget* owner, const QString& title) = 0;
    // The chosen file's full path, or nothing when the user cancels.
    virtual std::optional<QString> openFile(QWidget* owner, const OpenFileRequest& request) = 0;
    // How many lines of text a message box owned by owner can show on its screen; without a
    // screen to ask, no limit.
    virtual int messageLinesThatFit(QWidget* owner) const
    {
        (void)owner;
        return std::numeric_limits<int>::max();
    }
};

}  // namespace scratchwell
