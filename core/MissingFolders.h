// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QString;
class QWidget;

namespace scratchwell {

struct codeMain;
struct Services;

// The question asked about a watched folder that no longer exists.
QString MissingFolderQuestion(const QString& folder);

// Asks, folder by folder, about each watched folder that no longer exists. On the first Yes
// the folder is dropped and the shorter list written at once; true then, so that the caller
// starts over and every folder is checked again.
bool AskToRemoveMissingFolder(codeMain& state, Services& services, QWidget* owner);

}  // namespace scratchwell
