// SPDX-License-Identifier: GPL-3.0-or-later
// scratchwell-cli: the scan and the clearing of the watched folders, for scripts and scheduled
// jobs, on the same settings as the desktop program.

#include "BuildInfo.h"
#include "FailureTexts.h"
#include "FolderScan.h"
#include "LoadConfig.h"
#include "MiniCaption.h"
#include "ProgramTranslations.h"
#include "QtSettingsStore.h"
#include "RawArguments.h"
#include "Refresher.h"
#include "ShellQuote.h"
#include "VisibleText.h"
#include "WatchedFolder.h"
#include "codeMain.h"

#include <fcntl.h>
#include <unistd.h>
#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <optional>

using namespace scratchwell;

namespace scratchwell {
// The context of the tool's texts in the translations.
class CliText {
    Q_DECLARE_TR_FUNCTIONS(scratchwell::CliText)
};
}  // namespace scratchwell

namespace {

// A translated text whose %1, %2, ... are names as the bytes on disk, put in unchanged (a
// QString would lose the bytes of a name that is not UTF-8).
std::string WithNames(const QString& text, std::initializer_list<std::string> names)
{
    const std::string pattern = text.toLocal8Bit().toStdString();
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
        const auto index = static_cast<std::size_t>(next - '1');
        if (pattern[i] == '%' && next >= '1' && next <= '9' && index < names.size()) {
            out += names.begin()[index];
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

constexpr int ExitDone = 0;
constexpr int ExitFailed = 1;
constexpr int ExitUsage = 2;
constexpr int ExitTryLater = 75;  // EX_TEMPFAIL: another clear runs and --no-wait was given

void PrintError(const std::string& text)
{
    const std::string line = "scratchwell-cli: " + text + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
}

void PrintError(const QString& text)
{
    PrintError(text.toLocal8Bit().toStdString());
}

int UsageError(const std::string& text)
{
    PrintError(text);
    PrintError(CliText::tr("try 'scratchwell-cli --help'"));
    return ExitUsage;
}

int UsageError(const QString& text)
{
    return UsageError(text.toLocal8Bit().toStdString());
}

bool WriteOutput(const char* data, std::size_t size);

// A name as it is on disk, quoted for a message so that no byte of it reaches the terminal
// raw and it pastes back into a shell.
std::string Quoted(const std::string& path)
{
    return ShellQuoted(path, true);
}

// One entry of line output: a name that could forge a line or move the cursor is quoted as a
// shell reads it back; -0 output keeps the bytes.
bool WriteEntry(std::string_view path, char terminator)
{
    if (terminator == '\0') return WriteOutput(path.data(), path.size()) && WriteOutput(&terminator, 1);
    const std::string line = ShellQuoted(path) + terminator;
    return WriteOutput(line.data(), line.size());
}

// A closed standard stream would hand its number to the next file opened, and output meant
// for it would land there. True when standard output was open.
bool GuardStandardStreams()
{
    bool outputOpen = true;
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1) continue;
        if (fd == 1) outputOpen = false;
        if (::open("/dev/null", O_RDWR) != fd) return false;
    }
    return outputOpen;
}

// Writes bytes to standard output; false with errno set when they could not all be written.
bool WriteOutput(const char* data, std::size_t size)
{
    return std::fwrite(data, 1, size, stdout) == size;
}

bool FinishOutput(bool outputOpen)
{
    if (!outputOpen) errno = EBADF;
    const bool written = outputOpen && std::fflush(stdout) == 0 && std::ferror(stdout) == 0;
    if (!written)
        PrintError(WithNames(CliText::tr("cannot write the output: %1"), {std::strerror(errno != 0 ? errno : EIO)}));
    return written;
}

// What the help says when this program cannot see the processes whose open files it keeps.
QString SightNote(ProcessSight sight)
{
    switch (sight) {
        case ProcessSight::OwnNamespace:
            return CliText::tr(
                "\n\nThis program runs in a process namespace of its own (a sandbox or a container) and sees\n"
                "no program outside it: files those programs hold open, their working folders and their\n"
                "sockets are NOT kept. Locked folders and --keep-newer still keep what they keep.");
        case ProcessSight::OtherUsersHidden:
            return CliText::tr(
                "\n\n/proc is mounted with hidepid: the programs of other users cannot be seen, so files\n"
                "they hold open and their working folders are NOT kept (their locks and sockets are).");
        case ProcessSight::None:
            return CliText::tr(
                "\n\n/proc cannot be read: no open file, working folder, socket or lock can be seen, so\n"
                "nothing in use is kept; only --keep-newer keeps anything.");
        case ProcessSight::All:
            break;
    }
    return {};
}

// The line that says what stayed, when anything did. English and German both tell one from
// many, so the singular has a text of its own rather than a plural form.
QString KeptLine(const KeptCounts& kept, std::int64_t newerThanMinutes)
{
    const auto count = [](std::size_t n) { return static_cast<qulonglong>(n); };
    QString inUse =
        kept.inUse == 1 ? CliText::tr("1 entry in use") : CliText::tr("%1 entries in use").arg(count(kept.inUse));
    const QString minutes = newerThanMinutes == 1 ? CliText::tr("the last minute")
                                                  : CliText::tr("the last %1 minutes").arg(newerThanMinutes);
    QString newer;
    if (kept.inUse > 0) newer = CliText::tr("%1 changed in %2").arg(count(kept.newer)).arg(minutes);
    else
        newer = kept.newer == 1 ? CliText::tr("1 entry changed in %1").arg(minutes)
                                : CliText::tr("%1 entries changed in %2").arg(count(kept.newer)).arg(minutes);
    QString what = kept.inUse > 0 && kept.newer > 0 ? CliText::tr("%1 and %2").arg(inUse, newer)
                   : kept.inUse > 0                 ? inUse
                                                    : newer;
    return CliText::tr("kept %1; 'scratchwell-cli list --kept' lists them").arg(what);
}

bool IsForbiddenFolder(int refusal)
{
    return refusal == RefusedRootFolder || refusal == RefusedHomeFolder || refusal == RefusedSystemFolder;
}

// What the scan found of the watched folders, said on standard error. An exit status when the
// work stops here: a folder that is never watched (like rm's --preserve-root: a slip of the
// keyboard or of a settings file must not empty the system), a --folder that is not an existing
// folder, or no folder that can be used. failed: a watched folder was refused, or (not when
// clearing: a clear names those that stay once it is done) a folder below could not be listed.
std::optional<int> JudgeWatchedFolders(const std::vector<ScannedFolder>& scanned, bool given, bool clearing,
                                       bool& failed)
{
    bool forbidden = false;
    for (const ScannedFolder& folder : scanned) {
        if (IsForbiddenFolder(folder.refusal)) {
            PrintError(
                WithNames(CliText::tr("refusing to watch %1: %2"), {Quoted(folder.path), RefusalText(folder.refusal)}));
            forbidden = true;
        } else if (given && folder.refusal > 0) {
            return UsageError(WithNames(CliText::tr("not an existing folder: %1 (%2)"),
                                        {Quoted(folder.path), std::strerror(folder.refusal)}));
        }
    }
    if (forbidden) return ExitUsage;

    bool usable = false;
    for (const ScannedFolder& folder : scanned) {
        if (folder.refusal == 0) usable = true;
        else if (folder.refusal == ENOENT)
            PrintError(WithNames(CliText::tr("watched folder %1 does not exist"), {Quoted(folder.path)}));
        else if (folder.refusal > 0)
            PrintError(WithNames(CliText::tr("cannot open watched folder %1: %2"),
                                 {Quoted(folder.path), RefusalText(folder.refusal)}));
        else {
            PrintError(WithNames(CliText::tr("refusing watched folder %1: %2"),
                                 {Quoted(folder.path), RefusalText(folder.refusal)}));
            failed = true;
        }
        if (clearing) continue;
        for (const auto& unlisted : folder.unlisted) {
            PrintError(
                WithNames(CliText::tr("cannot list %1: %2"), {Quoted(unlisted.path), RefusalText(unlisted.error)}));
            failed = true;
        }
    }
    if (!usable) {
        PrintError(CliText::tr("none of the watched folders can be used"));
        return ExitFailed;
    }
    return std::nullopt;
}

int Run(int argc, char* argv[])
{
    const bool outputOpen = GuardStandardStreams();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("scratchwell-cli"));
    QCoreApplication::setApplicationVersion(QString::fromLatin1(build::VersionText));
    const ProgramTranslations translations;

    QCommandLineParser parser;
    const QString description = CliText::tr(
        "Counts, lists or clears what lies below the folders Scratchwell watches. Clearing deletes\n"
        "every file and sub-folder found; files whose names end with an excluded extension, the\n"
        "folders that hold them and the watched folders themselves stay. Links below a watched\n"
        "folder are never followed; a link on the way to a watched folder is followed only when\n"
        "you or root own it. The root folder, your home folder, the folders that hold it and the\n"
        "top-level system folders are never watched, and nothing on another file system below a\n"
        "watched folder is entered.\n"
        "What is still in use stays too and is not counted: files other programs hold open (in any\n"
        "of their threads), the folders they work in, the files of live sockets, folders they lock\n"
        "(with everything in them), and, with an age set, what changed more recently; so do the\n"
        "folders that hold such entries. A folder a program merely reads is not in use. A clear\n"
        "that kept anything says so in one line on standard error.\n"
        "\n"
        "Commands:\n"
        "  status   print the number of files and folders found\n"
        "  list     print every path found, the folders first, one per line; names with\n"
        "           control characters, backslashes or bytes that are not UTF-8 are quoted\n"
        "           as a shell reads them back (-0: raw names, each ended by NUL)\n"
        "           (with --kept: what stays instead, as REASON TAB PATH; the reasons are\n"
        "           open, locked, newer and excluded)\n"
        "  clear    delete what is found\n"
        "\n"
        "One clear runs at a time: a clear waits while another runs, then scans afresh.\n"
        "\n"
        "Exit status: 0 on success; 1 when anything found could not be removed, a folder could\n"
        "not be listed, a watched folder was refused or none can be used, memory ran out, or the\n"
        "output could not be written; 2 on a usage error, when no folder is configured or given,\n"
        "or when a watched folder is one that is never watched; 75 when clear --no-wait found\n"
        "another clear running.");
    parser.setApplicationDescription(description);
    const QCommandLineOption helpOption({QStringLiteral("h"), QStringLiteral("help")},
                                        CliText::tr("Displays help on commandline options."));
    parser.addOption(helpOption);
    parser.addVersionOption();
    const QCommandLineOption nulOption(QStringLiteral("0"), CliText::tr("list: end each path with NUL, not newline."));
    const QCommandLineOption folderOption(QStringLiteral("folder"),
                                          CliText::tr("Watch this folder instead of the configured ones (repeatable)."),
                                          QStringLiteral("DIR"));
    const QCommandLineOption excludeOption(
        QStringLiteral("exclude"),
        CliText::tr("Keep files whose names end with EXT, instead of the configured exclusions (repeatable)."),
        QStringLiteral("EXT"));
    const QCommandLineOption keptOption(QStringLiteral("kept"),
                                        CliText::tr("list: print what stays and why instead of what is found."));
    const QCommandLineOption keepNewerOption(
        QStringLiteral("keep-newer"),
        CliText::tr("Keep what changed less than MINUTES minutes ago (0: off), instead of the configured age."),
        QStringLiteral("MINUTES"));
    const QCommandLineOption noWaitOption(
        QStringLiteral("no-wait"),
        CliText::tr("clear: exit with 75 at once when another clear runs, instead of waiting for it."));
    const QCommandLineOption noKeepOpenOption(
        QStringLiteral("no-keep-open"),
        CliText::tr("Count and clear also files other programs hold open and folders they lock."));
    parser.addOptions(
        {nulOption, folderOption, excludeOption, keptOption, keepNewerOption, noKeepOpenOption, noWaitOption});
    parser.addPositionalArgument(QStringLiteral("command"), CliText::tr("status, list or clear."));

    // The parser's message names the argument given: no control character of it goes out raw.
    if (!parser.parse(QCoreApplication::arguments())) return UsageError(VisibleText(parser.errorText()));
    if (parser.isSet(helpOption)) {
        parser.setApplicationDescription(description + SightNote(ReadProcessSight()));
        const QByteArray help = parser.helpText().toLocal8Bit();
        WriteOutput(help.constData(), static_cast<std::size_t>(help.size()));
        return FinishOutput(outputOpen) ? ExitDone : ExitFailed;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        const std::string line = "scratchwell-cli " + std::string(build::VersionText) + "\n";
        WriteOutput(line.data(), line.size());
        return FinishOutput(outputOpen) ? ExitDone : ExitFailed;
    }

    const QStringList positional = parser.positionalArguments();
    if (positional.size() != 1) return UsageError(CliText::tr("give exactly one command: status, list or clear"));
    const QString command = positional.front();
    if (command != QLatin1String("status") && command != QLatin1String("list") && command != QLatin1String("clear"))
        return UsageError(WithNames(CliText::tr("unknown command %1"), {Quoted(command.toLocal8Bit().toStdString())}));
    if (parser.isSet(nulOption) && command != QLatin1String("list"))
        return UsageError(CliText::tr("-0 goes with list only"));
    if (parser.isSet(keptOption) && command != QLatin1String("list"))
        return UsageError(CliText::tr("--kept goes with list only"));
    if (parser.isSet(noWaitOption) && command != QLatin1String("clear"))
        return UsageError(CliText::tr("--no-wait goes with clear only"));
    std::optional<int> keepNewer;
    if (parser.isSet(keepNewerOption)) {
        bool ok = false;
        const QString minutes = parser.value(keepNewerOption);
        const int value = minutes.toInt(&ok);
        if (!ok || value < 0 || value > MaxKeepNewerThanMinutes || minutes.trimmed() != minutes)
            return UsageError(
                WithNames(CliText::tr("--keep-newer needs a whole number of minutes from 0 to %1, not %2"),
                          {std::to_string(MaxKeepNewerThanMinutes), Quoted(minutes.toLocal8Bit().toStdString())}));
        keepNewer = value;
    }

    codeMain state;
    QtSettingsStore store;
    const bool configured = LoadConfig(state, store);

    // The folders as bytes: a name given on the command line is kept exactly, never decoded.
    std::vector<std::string> watched;
    const bool given = parser.isSet(folderOption);
    if (given) {
        const auto raw = RawOptionValues(argc, argv, "folder", parser.values(folderOption));
        if (!raw) return UsageError(CliText::tr("a --folder name could not be read exactly"));
        for (const std::string& folder : *raw) {
            const auto absolute = folder.empty() ? std::nullopt : AbsolutePath(folder);
            if (!absolute) return UsageError(WithNames(CliText::tr("not an existing folder: %1"), {Quoted(folder)}));
            // Listed under the name the system resolves it to, as realpath would give it; a
            // refused name is kept so that the scan refuses it with its cause.
            const OpenedFolder opened = OpenWatchedFolder(*absolute);
            if (opened.fd >= 0) ::close(opened.fd);
            watched.push_back(opened.fd >= 0 ? opened.resolved : *absolute);
        }
    } else if (!configured) {
        PrintError(CliText::tr("no folder is configured; give one with --folder DIR or set one up in Scratchwell"));
        return ExitUsage;
    } else {
        for (qsizetype n = 0; n < state.FoldersInUse(); ++n) {
            std::string folder = QFile::encodeName(state.TempFolder.at(n)).toStdString();
            if (IsWatchablePath(folder)) watched.push_back(std::move(folder));
            else
                PrintError(
                    WithNames(CliText::tr("ignoring watched folder %1: not an absolute path"), {Quoted(folder)}));
        }
    }

    QStringList exclusions = state.Exclusion.mid(0, state.ExclusionsInUse());
    if (parser.isSet(excludeOption)) {
        exclusions.clear();
        for (const QString& ending : parser.values(excludeOption)) {
            // An empty ending would match every name and keep everything.
            if (ending.isEmpty()) return UsageError(CliText::tr("--exclude needs a non-empty EXT"));
            exclusions.push_back(ending.toLower());
        }
    }

    const KeepOptions keepOptions{.keepOpen = state.KeepOpenFiles != 0 && !parser.isSet(noKeepOpenOption),
                                  .newerThanMinutes = keepNewer.value_or(state.KeepNewerThanMinutes)};
    const ScanRequest request{std::move(watched), exclusions, keepOptions, {}};
    const bool clearing = command == QLatin1String("clear");
    Refresher refresher(state);

    if (clearing) {
        // One clear at a time: the lock is held from before its scan (another clear changes the
        // tree) to the end.
        std::optional<int> refusedStatus;
        bool failed = false;
        ClearJob job{.waitForTurn = !parser.isSet(noWaitOption),
                     .scanFirst = true,
                     .excludedKeepTheirFolders = true,
                     .scan = request,
                     .waiting =
                         [] {
                             // Said on a terminal only: a scheduled job's mail need not tell of every wait.
                             if (::isatty(STDERR_FILENO) == 1)
                                 PrintError(CliText::tr("another clear is running; waiting for it to end"));
                         },
                     .goAhead =
                         [&](const std::vector<ScannedFolder>& scanned) {
                             refusedStatus = JudgeWatchedFolders(scanned, given, true, failed);
                             return !refusedStatus;
                         }};
        const ClearEnd end = refresher.ClearNow(std::move(job));
        if (end.lock == ClearLock::Result::Taken) {
            PrintError(CliText::tr("another clear is running; nothing was removed (--no-wait)"));
            return ExitTryLater;
        }
        if (end.lock != ClearLock::Result::Held) {
            PrintError(WithNames(CliText::tr("cannot take the clear lock %1: %2; nothing was removed"),
                                 {Quoted(end.lockPath.toLocal8Bit().toStdString()), std::strerror(end.lockError)}));
            return ExitFailed;
        }
        if (end.outOfMemoryInScan) {
            PrintError(CliText::tr("out of memory: the scan stopped and nothing was removed"));
            return ExitFailed;
        }
        if (end.refused) return *refusedStatus;
        if (end.outOfMemory) {
            PrintError(CliText::tr("out of memory: the clear stopped; nothing more was removed"));
            return ExitFailed;
        }
        for (const ClearFailure& failure : end.failures) {
            const bool refusedAbove = std::any_of(
                end.watched.begin(), end.watched.end(),
                [&failure](const ScannedFolder& folder) { return folder.refusal < 0 && folder.path == failure.path; });
            if (refusedAbove) continue;
            PrintError(
                WithNames(failure.listing ? CliText::tr("cannot list %1: %2") : CliText::tr("cannot remove %1: %2"),
                          {Quoted(failure.path), RefusalText(failure.error)}));
        }
        // What stays is no failure, but the user should know that something did.
        if (end.kept.total() > 0) PrintError(KeptLine(end.kept, keepOptions.newerThanMinutes));
        return failed || !end.failures.empty() ? ExitFailed : ExitDone;
    }

    std::vector<KeptEntry> kept;
    const ScanEnd scan = refresher.ScanNow(request, parser.isSet(keptOption) ? &kept : nullptr);
    if (scan.outOfMemory) {
        PrintError(CliText::tr("out of memory: the scan stopped"));
        return ExitFailed;
    }
    bool failed = false;
    if (const auto status = JudgeWatchedFolders(state.ScannedFolders, given, false, failed)) return *status;

    if (command == QLatin1String("status")) {
        const QByteArray line = (MiniCaptionText(static_cast<qsizetype>(state.FoundFiles.size()),
                                                 static_cast<qsizetype>(state.FoundFolders.size())) +
                                 QLatin1Char('\n'))
                                    .toUtf8();
        WriteOutput(line.constData(), static_cast<std::size_t>(line.size()));
        return FinishOutput(outputOpen) && !failed ? ExitDone : ExitFailed;
    }
    const char terminator = parser.isSet(nulOption) ? '\0' : '\n';
    bool written = true;
    if (parser.isSet(keptOption)) {
        for (const KeptEntry& entry : kept) {
            const std::string_view reason = KeepReasonName(entry.reason);
            written = written && WriteOutput(reason.data(), reason.size()) && WriteOutput("\t", 1) &&
                      WriteEntry(entry.path, terminator);
        }
    } else {
        for (const auto* paths : {&state.FoundFolders, &state.FoundFiles})
            for (const std::string& path : *paths) written = written && WriteEntry(path, terminator);
    }
    return FinishOutput(outputOpen && written) && !failed ? ExitDone : ExitFailed;
}

}  // namespace

int main(int argc, char* argv[])
{
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        // Anywhere else than in the scan and the clear, which say more; nothing that allocates.
        std::fputs("scratchwell-cli: out of memory\n", stderr);
        return ExitFailed;
    }
}
