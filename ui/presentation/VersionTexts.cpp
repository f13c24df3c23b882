// SPDX-License-Identifier: GPL-3.0-or-later
#include "VersionTexts.h"

#include <QCoreApplication>

namespace scratchwell {

namespace {
QString twoDigits(int number)
{
    // Two is a minimum width: 7 gives "07", 107 stays "107".
    return QStringLiteral("%1").arg(number, 2, 10, QLatin1Char('0'));
}
}  // namespace

QString VersionText(int major, int minor, int patch)
{
    // The major number fills %1 first; the two-argument call then fills %2 and %3 together.
    return QCoreApplication::translate("VersionTexts", "Version %1.%2.%3")
        .arg(major)
        .arg(twoDigits(minor), twoDigits(patch));
}

QString AboutVersionText(int wordBits, int major, int minor, int patch)
{
    // The prefix's trailing space separates it from the version text.
    return QCoreApplication::translate("VersionTexts", "%1 Bit ").arg(wordBits) + VersionText(major, minor, patch);
}

}  // namespace scratchwell
