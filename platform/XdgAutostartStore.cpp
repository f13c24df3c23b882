// SPDX-License-Identifier: GPL-3.0-or-later
#include "XdgAutostartStore.h"

#include "BuildInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTextStream>

#include <cerrno>
#include <cstring>

namespace scratchwell {

namespace {

const QString EntryName = QString::fromLatin1(build::AppId) + QStringLiteral(".desktop");
// What earlier versions wrote; read as the entry until the next write or removal replaces it.
const QString LegacyEntryName = QStringLiteral("scratchwell.desktop");
const QString ExecKey = QStringLiteral("Exec");

// Characters that make an Exec argument need double quotes.
bool needsQuotes(QChar c)
{
    // The percent sign is not listed here; quoteExec doubles it instead, quoted or not.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    return reserved.contains(c);
}

// The string-level escapes of a desktop entry value.
QString escapeValue(const QString& text)
{
    QString out;
    for (QChar c : text) {
        if (c == u'\\') out += QStringLiteral("\\\\");
        else if (c == u'\n')
            out += QStringLiteral("\\n");
        else if (c == u'\t')
            out += QStringLiteral("\\t");
        else if (c == u'\r')
            out += QStringLiteral("\\r");
        else
            out += c;
    }
    return out;
}

QString unescapeValue(const QString& text)
{
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        const QChar next = text.at(++i);
        if (next == u's') out += u' ';
        else if (next == u'n')
            out += u'\n';
        else if (next == u't')
            out += u'\t';
        else if (next == u'r')
            out += u'\r';
        else
            out += next;  // "\\" and anything unknown
    }
    return out;
}

}  // namespace

XdgAutostartStore::XdgAutostartStore(QString configHome) : configHome_(std::move(configHome))
{
    // An empty argument selects the user's configuration folder; a given one is used unchanged,
    // and both entry paths hang off it.
    if (configHome_.isEmpty()) configHome_ = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString XdgAutostartStore::entryPath() const
{
    return configHome_ + QStringLiteral("/autostart/") + EntryName;
}

// Two layers, inside out: argument quoting first, then the escapes of the entry value. /opt/a$b
// becomes "/opt/a\$b" with its quotes, and escapeValue doubles the backslash, so the file holds
// "/opt/a\\$b". unquoteExec undoes the layers in reverse, so both must change together.
QString XdgAutostartStore::quoteExec(const QString& programPath)
{
    QString argument;
    bool quote = programPath.isEmpty();
    for (QChar c : programPath) {
        if (c == u'%') {
            argument += QStringLiteral("%%");
            continue;
        }
        if (needsQuotes(c)) quote = true;
        // Each of these four is also in needsQuotes, so a backslash added here always ends up
        // inside quotes.
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') argument += u'\\';
        argument += c;
    }
    if (quote) argument = u'"' + argument + u'"';
    return escapeValue(argument);
}

QString XdgAutostartStore::unquoteExec(const QString& execValue)
{
    const QString argumentText = unescapeValue(execValue);
    QString out;
    bool inQuotes = false;
    for (qsizetype i = 0; i < argumentText.size(); ++i) {
        const QChar c = argumentText.at(i);
        if (c == u'"') {
            inQuotes = !inQuotes;
        } else if (inQuotes && c == u'\\' && i + 1 < argumentText.size()) {
            out += argumentText.at(++i);
        } else if (c == u'%' && i + 1 < argumentText.size() && argumentText.at(i + 1) == u'%') {
            out += u'%';
            ++i;
        } else if (!inQuotes && (c == u' ' || c == u'\t')) {
            break;  // the program is the first argument
        } else {
            out += c;
        }
    }
    return out;
}

QString XdgAutostartStore::legacyEntryPath() const
{
    return configHome_ + QStringLiteral("/autostart/") + LegacyEntryName;
}

QString XdgAutostartStore::readCommand() const
{
    // Anything that yields no command, be it a missing file, an unreadable one or an entry without
    // Exec, falls through to the older name.
    const QString command = readCommandOf(entryPath());
    return command.isEmpty() ? readCommandOf(legacyEntryPath()) : command;
}

QString XdgAutostartStore::readCommandOf(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QTextStream in(&file);
    bool inMainGroup = false;
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (line.startsWith(u'[')) {
            // Each header switches the flag anew, so an Exec line in another group, such as a
            // desktop action, is passed over.
            inMainGroup = line.trimmed() == QStringLiteral("[Desktop Entry]");
            continue;
        }
        // Spaces around "=" are allowed in an entry and carry no meaning.
        const auto equals = line.indexOf(u'=');
        // The test for a missing equals sign precedes left(), which would return the whole line
        // for -1.
        if (!inMainGroup || equals < 0 || line.left(equals).trimmed() != ExecKey) continue;
        return unquoteExec(line.mid(equals + 1).trimmed());
    }
    return {};
}

QString XdgAutostartStore::writeCommand(const QByteArray& programPath)
{
    // Empty text means success here and in the removals; otherwise it is the reason. A path that
    // is not valid UTF-8 is refused, since fromUtf8 would replace its odd bytes and the entry
    // would name another file.
    if (!programPath.isValidUtf8()) return QString::fromLocal8Bit(std::strerror(EILSEQ));
    QDir().mkpath(configHome_ + QStringLiteral("/autostart"));  // a failure shows in the open below
    // QSaveFile writes beside the target and renames at commit(), so a failure before that leaves
    // the previous entry whole.
    QSaveFile file(entryPath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return file.errorString();
    QTextStream out(&file);
    out << "[Desktop Entry]\n"
        << "Type=Application\n"
        << "Name=Scratchwell\n"
        << "Comment=Keeps watch over temporary folders\n"
        << "Icon=" << build::AppId << "\n"
        << ExecKey << '=' << quoteExec(QString::fromUtf8(programPath)) << "\n"
        << "Terminal=false\n"
        << "X-GNOME-Autostart-enabled=true\n";
    // The stream buffers its text; commit() before this flush would save an entry lacking it.
    out.flush();
    if (!file.commit()) return file.errorString();
    // Left in place, the old entry would start a second copy at login.
    return removeFile(legacyEntryPath());
}

QString XdgAutostartStore::remove()
{
    const QString failure = removeFile(entryPath());
    // The older entry is only tried once the current one is gone, so the first failure is the one
    // reported.
    return failure.isEmpty() ? removeFile(legacyEntryPath()) : failure;
}

QString XdgAutostartStore::removeFile(const QString& path)
{
    const QFileInfo entry(path);
    // exists() follows links and is false for a dangling one, so isSymLink() is asked too and the
    // link itself gets removed. A path that is simply absent counts as removed.
    if (!entry.exists() && !entry.isSymLink()) return {};
    QFile file(path);
    if (!file.remove()) return file.errorString();
    return {};
}

}  // namespace scratchwell
