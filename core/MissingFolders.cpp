// SPDX-License-Identifier: GPL-3.0-or-later
#include "MissingFolders.h"

#include "Dialogs.h"
#include "LoadConfig.h"
#include "Services.h"
#include "TextHelpers.h"
#include "VisibleText.h"
#include "codeMain.h"

#include <QCoreApplication>
#include <QString>

namespace scratchwell {

// Finds watched folders that are gone from disk and offers to drop them. The list is walked in
// order, each absent folder is put to the user in a message box, and a Yes changes the state and
// the stored settings together.
QString MissingFolderQuestion(const QString& folder)
{
    QString shown = VisibleText(folder);
    if (shown.endsWith(u'/')) shown.chop(1);
    return shown + QCoreApplication::translate("MissingFolders",
                                               "\n\nThis folder no longer exist.\n"
                                               "Do you want to remove it from the specified temporary folders?");
}

bool AskToRemoveMissingFolder(codeMain& state, Services& services, QWidget* owner)
{
    const qsizetype count = state.FoldersInUse();
    for (qsizetype n = 1; n <= count; ++n) {
        const QString folder = state.TempFolder.at(n - 1);
        if (FolderExists(folder)) continue;
        const MessageAnswer answer =
            services.dialogs.messageBox(owner, MissingFolderQuestion(folder),
                                        QCoreApplication::translate("MissingFolders", "Scratchwell - Important:"),
                                        MessageIcon::Information, MessageButtons::YesNo);
        // Any other answer leaves the folder in the list, so the next call asks about it again.
        if (answer != MessageAnswer::Yes) continue;
        state.TempFolder.removeAt(n - 1);
        // Must follow the removal and precede the write, because WriteFolderList writes
        // FolderCount entries.
        state.FolderCount = static_cast<int>(state.TempFolder.size());
        WriteFolderList(state, services.settings);
        return true;
    }
    return false;
}

}  // namespace scratchwell
