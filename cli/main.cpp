// scratchwell-cli: the scan and the clearing of the watched folders, for scripts and scheduled
// jobs, on the same settings as the desktop program.

#include "BuildInfo.h"
#include "Dialogs.h"
#include "FolderScan.h"
#include "FolderOps.h"
#include "LoadConfig.h"
#include "MiniCaption.h"
#include "QtSettingsStore.h"
#include "TextHelpers.h"
#include "codeMain.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>

using namespace scratchwell;

namespace {

constexpr int ExitDone = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;

void PrintError(const QString& text)
{
    const QByteArray bytes = (QStringLiteral("scratchwell-cli: ") + text + QLatin1Char('\n')).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
}

int UsageError(const QString& text)
{
    PrintError(text);
    PrintError(QStringLiteral("try 'scratchwell-cli --help'"));
    return ExitUsage;
}

// The clearing report goes to stderr instead of a message box.
class StderrDialogs final : public Dialogs {
public:
    MessageAnswer messageBox(QWidget*, const QString& text, const QString&, MessageIcon, MessageButtons) override
    {
        const QByteArray bytes = (text + QLatin1Char('\n')).toLocal8Bit();
        std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stderr);
        return MessageAnswer::Ok;
    }
    QString inputBox(QWidget*, const QString&, const QString&, const QString&) override { return {}; }
    QString pickFolder(QWidget*, const QString&) override { return {}; }
    std::optional<QString> openFile(QWidget*, const OpenFileRequest&) override { return std::nullopt; }
};

void PrintPaths(const std::vector<std::string>& paths, char terminator)
{
    for (const std::string& path : paths) {
        std::fwrite(path.data(), 1, path.size(), stdout);
        std::fputc(terminator, stdout);
    }
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("scratchwell-cli"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(build::VersionText));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Counts, lists or clears what lies below the folders Scratchwell watches. Clearing deletes\n"
        "every file and sub-folder found; files whose names end with an excluded extension, the\n"
        "folders that hold them and the watched folders themselves stay. Links are never followed.\n"
        "\n"
        "Commands:\n"
        "  status   print the number of files and folders found\n"
        "  list     print every path found, the folders first, one per line\n"
        "  clear    delete what is found; exit status 1 when anything could not be removed\n"
        "\n"
        "Exit status 2 on a usage error or when no folder is configured or given."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption nulOption(QStringLiteral("0"), QStringLiteral("list: end each path with NUL, not newline."));
    const QCommandLineOption folderOption(
        QStringLiteral("folder"), QStringLiteral("Watch this folder instead of the configured ones (repeatable)."),
        QStringLiteral("DIR"));
    const QCommandLineOption excludeOption(
        QStringLiteral("exclude"),
        QStringLiteral("Keep files whose names end with EXT, instead of the configured exclusions (repeatable)."),
        QStringLiteral("EXT"));
    parser.addOptions({nulOption, folderOption, excludeOption});
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("status, list or clear."));

    if (!parser.parse(QCoreApplication::arguments())) return UsageError(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) parser.showHelp(ExitDone);
    if (parser.isSet(QStringLiteral("version"))) parser.showVersion();

    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1) return UsageError(QStringLiteral("give exactly one command: status, list or clear"));
    const QString command = positional.front();
    if (command != QLatin1String("status") && command != QLatin1String("list") && command != QLatin1String("clear"))
        return UsageError(QStringLiteral("unknown command '%1'").arg(command));
    if (parser.isSet(nulOption) && command != QLatin1String("list"))
        return UsageError(QStringLiteral("-0 goes with list only"));

    codeMain state;
    QtSettingsStore store;
    const bool configured = LoadConfig(state, store);

    if (parser.isSet(folderOption)) {
        QStringList folders;
        for (const QString& given : parser.values(folderOption)) {
            // The folder as the system resolves it: absolute, without "." or ".." or links.
            const QString folder = given.isEmpty() ? QString() : QFileInfo(given).canonicalFilePath();
            if (folder.isEmpty() || !FolderExists(folder))
                return UsageError(QStringLiteral("not an existing folder: '%1'").arg(given));
            folders.push_back(folder);
        }
        state.TempFolder = folders;
        state.FolderCount = static_cast<int>(folders.size());
    } else if (!configured) {
        PrintError(QStringLiteral("no folder is configured; give one with --folder DIR or set one up in Scratchwell"));
        return ExitUsage;
    } else {
        // Say why a configured folder adds nothing, so that "Folders empty" is not taken for a clean disk.
        for (qsizetype n = 0; n < std::min<qsizetype>(state.FolderCount, state.TempFolder.size()); ++n) {
            const QString& folder = state.TempFolder.at(n);
            if (!IsWatchablePath(QFile::encodeName(folder).toStdString()))
                PrintError(QStringLiteral("ignoring watched folder '%1': not an absolute path").arg(folder));
            else if (!FolderExists(folder))
                PrintError(QStringLiteral("watched folder '%1' does not exist").arg(folder));
        }
    }

    if (parser.isSet(excludeOption)) {
        QStringList exclusions;
        for (const QString& given : parser.values(excludeOption)) {
            // An empty ending would match every name and keep everything.
            if (given.isEmpty()) return UsageError(QStringLiteral("--exclude needs a non-empty EXT"));
            exclusions.push_back(given.toLower());
        }
        state.Exclusion = exclusions;
        state.ExclusionCount = static_cast<int>(exclusions.size());
    }

    // Like rm's --preserve-root: a slip of the keyboard must not empty the whole system.
    if (command == QLatin1String("clear")) {
        for (qsizetype n = 0; n < std::min<qsizetype>(state.FolderCount, state.TempFolder.size()); ++n)
            if (QDir::cleanPath(state.TempFolder.at(n)) == QLatin1String("/"))
                return UsageError(QStringLiteral("refusing to clear the root folder"));
    }

    ScanFolders(state);

    if (command == QLatin1String("status")) {
        const QByteArray line =
            (MiniCaptionText(static_cast<qsizetype>(state.FoundFiles.size()), static_cast<qsizetype>(state.FoundFolders.size())) +
             QLatin1Char('\n'))
                .toUtf8();
        std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stdout);
        return ExitDone;
    }
    if (command == QLatin1String("list")) {
        const char terminator = parser.isSet(nulOption) ? '\0' : '\n';
        PrintPaths(state.FoundFolders, terminator);
        PrintPaths(state.FoundFiles, terminator);
        return std::fflush(stdout) == 0 ? ExitDone : ExitFailed;
    }
    StderrDialogs dialogs;
    return ClearFolders(state, dialogs, nullptr) ? ExitDone : ExitFailed;
}
