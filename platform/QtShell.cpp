/*
 * Opens paths and URLs through QDesktopServices, whose bare yes or no becomes a code above or
 * below 32; a missing path is tested first to get its own code.
 */
#include "QtShell.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace scratchwell {

namespace {
constexpr int Success = 33;
constexpr int FileNotFound = 2;
constexpr int NoApplication = 31;
}  // namespace

int QtShell::openPath(const QString& localPath)
{
    if (!QFileInfo::exists(localPath)) return FileNotFound;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(localPath)) ? Success : NoApplication;
}

int QtShell::openUrl(const QString& url)
{
    return QDesktopServices::openUrl(QUrl(url)) ? Success : NoApplication;
}

}  // namespace scratchwell
