// SPDX-License-Identifier: GPL-3.0-or-later
#include "TextHelpers.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocale>

#include <fcntl.h>
#include <unistd.h>

namespace scratchwell {

namespace {

// The size patterns always group thousands; the C locale would leave the separator out.
QLocale groupingLocale()
{
    // A copy of the default locale: the option changed here does not reach the rest of the
    // program. Clearing the single bit keeps the user's other number options.
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
    return locale;
}

// value / divisor to two decimals, rounded half up in exact integer arithmetic, with the
// locale's grouping and decimal characters.
QString decimalText(std::int64_t bytes, std::int64_t divisor)
{
    // One hundredth of the unit: 10 for kB, 10000 for MB. The divisor must be a positive multiple
    // of 100; a smaller one would make step 0 and the next line divide by zero.
    const std::int64_t step = divisor / 100;
    // 1235 bytes in kB: 1235 / 10 is 123 with remainder 5, and 5 * 2 reaches 10, so 124
    // hundredths, shown as 1.24. Doubling the remainder, not the byte count, cannot overflow.
    const std::int64_t hundredths = bytes / step + ((bytes % step) * 2 >= step ? 1 : 0);
    const QLocale locale = groupingLocale();
    const auto whole = static_cast<qlonglong>(hundredths / 100);
    const auto fraction = static_cast<int>(hundredths % 100);
    QString fractionText = locale.toString(fraction);
    // 1050 bytes give 105 hundredths and fraction 5; without the added zero that would read 1.5
    // instead of 1.05. The zero comes from the locale, to match its digits.
    if (fraction < 10) fractionText.prepend(locale.zeroDigit());
    return locale.toString(whole) + locale.decimalPoint() + fractionText;
}

}  // namespace

QString FormatSize(std::int64_t bytes)
{
    // Must come first: decimalText rounds correctly only for sizes that are not negative.
    if (bytes < 0) return {};
    if (bytes == 0) return QStringLiteral("0 Byte");
    if (bytes < 1000) return groupingLocale().toString(static_cast<qlonglong>(bytes)) + QStringLiteral(" Bytes");
    // The unit is chosen before rounding, so 999999 bytes stay in kB and come out as 1,000.00 kB
    // in an English locale.
    if (bytes < 1000000) return decimalText(bytes, 1000) + QStringLiteral(" kB");
    return decimalText(bytes, 1000000) + QStringLiteral(" MB");
}

// Searches backwards, with p one above the index it tests. In "/tmp/a" the last "/" has index 4,
// so the result is 5, which is also the length of the part up to and including it. FolderPart and
// NamePart rely on that.
int LastIndexOf(const QString& text, const QString& character)
{
    if (character.size() != 1) return 0;
    for (auto p = text.size(); p >= 1; --p)
        if (text.at(p - 1) == character.at(0)) return static_cast<int>(p);
    return 0;
}

// "/tmp/a" gives "/tmp/", while "a" comes back whole.
QString FolderPart(const QString& path)
{
    const int p = LastIndexOf(path, QStringLiteral("/"));
    return p == 0 ? path : path.left(p);
}

QString NamePart(const QString& path)
{
    const int p = LastIndexOf(path, QStringLiteral("/"));
    // The 1-based position of the "/" is the 0-based index of the character after it: for
    // "/tmp/a", mid(5) is "a". For "/tmp/" it is empty, so the whole path is returned.
    const QString name = path.mid(p);
    return name.isEmpty() ? path : name;
}

// The English texts are also the keys of the translations, so changing one, even by a trailing
// space, loses its translation until the catalogues follow. A code without a case gives empty
// text, which the caller has to handle.
QString ShellErrorText(int code)
{
    switch (code) {
        case 0:
            return QCoreApplication::translate(
                "ShellErrorText",
                "The file could not be run due to insufficient system memory or a corrupt program file");
        case 2:
            return QCoreApplication::translate("ShellErrorText", "File Not Found");
        case 3:
            return QCoreApplication::translate("ShellErrorText", "Invalid Path");
        case 5:
            return QCoreApplication::translate("ShellErrorText", "Sharing or protection error");
        case 6:
            return QCoreApplication::translate("ShellErrorText", "Separate data segments are required for each task ");
        case 8:
            return QCoreApplication::translate("ShellErrorText", "Insufficient memory to run the program");
        case 10:
            return QCoreApplication::translate("ShellErrorText", "Incorrect Windows version");
        case 11:
            return QCoreApplication::translate("ShellErrorText", "Invalid Program File");
        case 12:
            return QCoreApplication::translate("ShellErrorText", "Program file requires a different operating System ");
        case 13:
            return QCoreApplication::translate("ShellErrorText", "Program requires MS-DOS 4.0");
        case 14:
            return QCoreApplication::translate("ShellErrorText", "Unknown program file type");
        case 15:
            return QCoreApplication::translate("ShellErrorText",
                                               "Windows prgram does not support protected memory mode");
        case 16:
            return QCoreApplication::translate(
                "ShellErrorText", "Invalid use of data segments when loading a second instance of a program");
        case 19:
            return QCoreApplication::translate("ShellErrorText", "Attempt to run a compressed program file");
        case 20:
            return QCoreApplication::translate("ShellErrorText", "Invalid dynamic link library");
        case 21:
            return QCoreApplication::translate("ShellErrorText", "Program requires Windows 32-bit extensions");
        case 31:
            return QCoreApplication::translate("ShellErrorText", "No application found for this file");
        default:
            return {};
    }
}

bool FolderExists(const QString& path)
{
    // A NUL would cut the name short and test another folder.
    if (path.isEmpty() || path.contains(QChar(u'\0'))) return false;
    // O_DIRECTORY makes the open fail for anything but a folder; a symbolic link to a folder is
    // followed. O_RDONLY needs read permission, so an existing folder that the user may not read
    // counts as false. O_CLOEXEC keeps the descriptor out of programs started meanwhile.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// Changes the caller's string in place and returns the same reference. A NUL at position 0 leaves
// it empty; without one it stays as it was.
QString& TrimAtNull(QString& text)
{
    const auto p = text.indexOf(QChar(u'\0'));
    if (p >= 0) text.truncate(p);
    return text;
}

}  // namespace scratchwell
