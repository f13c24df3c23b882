// SPDX-License-Identifier: GPL-3.0-or-later
#include "FailureTexts.h"

#include "WatchedFolder.h"

#include <QCoreApplication>
#include <cstring>

namespace scratchwell {

// The refusal codes with a case here get a fixed English sentence; any other value is taken as an
// errno and goes to strerror. QT_TRANSLATE_NOOP only marks a sentence for the translation files
// and leaves it in English.
std::string RefusalText(int refusal)
{
    switch (refusal) {
        case RefusedLinkOwner:
            return QT_TRANSLATE_NOOP("RefusalText",
                                     "The folder is reached through a link that belongs to another user");
        case RefusedRootFolder:
            return QT_TRANSLATE_NOOP("RefusalText", "The root folder is never cleared");
        case RefusedHomeFolder:
            return QT_TRANSLATE_NOOP("RefusalText", "The home folder and the folders that hold it are never cleared");
        case RefusedSystemFolder:
            return QT_TRANSLATE_NOOP("RefusalText", "System folders are never cleared");
        case RefusedReplaced:
            return QT_TRANSLATE_NOOP("RefusalText", "The watched folder was replaced since the last scan");
        case RefusedOtherMount:
            return QT_TRANSLATE_NOOP("RefusalText", "The folder is on another file system than its watched folder");
        case RefusedMovedOut:
            return QT_TRANSLATE_NOOP("RefusalText",
                                     "The folder was moved out of the watched folder while it was being cleared");
        default:
            return std::strerror(refusal);
    }
}

QString ErrorText(int error)
{
    // Our own refusals are ours to translate; the system's texts come in the user's language.
    if (error < 0) return QCoreApplication::translate("RefusalText", RefusalText(error).c_str());
    // strerror answers in the encoding of the locale, so its bytes are decoded as such.
    return QString::fromLocal8Bit(RefusalText(error));
}

}  // namespace scratchwell
