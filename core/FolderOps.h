#pragma once

class QWidget;

namespace scratchwell {

struct codeMain;
class Dialogs;

// Empties FoundFolders and FoundFiles and scans every watched folder: for each one its
// sub-folders at any depth and its own files, then the files of every found sub-folder.
void ScanFolders(codeMain& state);

// Deletes what the last scan found, files last to first, then folders last to first, never
// the watched folders and never anything outside them. Failures are reported together in
// one message box owned by owner. True when everything was removed.
bool ClearFolders(const codeMain& state, Dialogs& dialogs, QWidget* owner);

}  // namespace scratchwell
