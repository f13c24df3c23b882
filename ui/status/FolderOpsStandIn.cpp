// Stand-in for ScanFolders and ClearFolders, built only while core/ has no implementation
// of its own, so that the status window links and can be tried. Plain std::filesystem:
// links are never followed; failures are counted, not itemised.
#include "Dialogs.h"
#include "FolderOps.h"
#include "codeMain.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace scratchwell {

namespace fs = std::filesystem;

namespace {

// Fills the found lists from the folders in TempFolder, then deletes what they hold. A scan lists
// each folder before its subfolders, and a clear walks the lists backwards, files first, so a
// folder's contents go before the folder itself. Names that match Exclusion stay out of the file
// list, so a folder holding such a file is not empty and its removal is counted as a failure.
bool Excluded(const codeMain& state, const std::string& name)
{
    const QString lower = QString::fromLocal8Bit(name).toLower();
    // An empty entry would match every name. Entries must be lower case already: Notes.TMP matches
    // .tmp but not .TMP.
    return std::any_of(state.Exclusion.cbegin(), state.Exclusion.cend(), [&](const QString& ex) {
        return !ex.isEmpty() && lower.endsWith(ex);
    });
}

void ListSubfolders(codeMain& state, const std::string& folder)
{
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // A link to a folder is not entered here; ListFiles lists it like a file, so only the link
        // is removed.
        if (!it->is_directory(error) || it->is_symlink(error)) continue;
        const std::string path = it->path().string() + "/";
        state.FoundFolders.push_back(path);
        ListSubfolders(state, path);
    }
}

void ListFiles(codeMain& state, const std::string& folder)
{
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_directory(error) && !it->is_symlink(error)) continue;
        if (Excluded(state, it->path().filename().string())) continue;
        state.FoundFiles.push_back(it->path().string());
    }
}

}  // namespace

void ScanFolders(codeMain& state)
{
    state.FoundFolders.clear();
    state.FoundFiles.clear();
    for (const QString& folder : state.TempFolder) {
        const std::string path = folder.toLocal8Bit().toStdString();
        ListSubfolders(state, path);
        ListFiles(state, path);
    }
    const std::size_t count = state.FoundFolders.size();
    for (std::size_t j = 0; j < count; ++j) ListFiles(state, state.FoundFolders[j]);
}

bool ClearFolders(const codeMain& state, Dialogs& dialogs, QWidget* owner)
{
    int failures = 0;
    std::error_code error;
    // An entry already gone also makes remove return false and is counted.
    for (auto it = state.FoundFiles.rbegin(); it != state.FoundFiles.rend(); ++it)
        if (!fs::remove(*it, error)) ++failures;
    // Parents were listed first, so a/b/ goes before a/ here.
    for (auto it = state.FoundFolders.rbegin(); it != state.FoundFolders.rend(); ++it)
        if (!fs::remove(*it, error)) ++failures;
    if (failures == 0) return true;
    dialogs.messageBox(owner, QStringLiteral("%1 item(s) could not be removed.").arg(failures),
                       QStringLiteral("Scratchwell - Error:"), MessageIcon::Error, MessageButtons::Ok);
    return false;
}

}  // namespace scratchwell
