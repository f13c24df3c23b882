// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>

namespace scratchwell {

// Loads one translator for the program and one for Qt, and installs each that loads; the flags
// record which installs succeeded, so the destructor takes out just those.
ProgramTranslations::ProgramTranslations(const QLocale& locale)
{
    if (locale.language() == QLocale::C) return;
    // Ours are built into the program (qt_add_translations); Qt's come with Qt.
    if (program_.load(locale, QStringLiteral("scratchwell"), QStringLiteral("_"), QStringLiteral(":/i18n")))
        programInstalled_ = QCoreApplication::installTranslator(&program_);
    // Installed after program_, so when both are in place Qt searches this one first.
    if (qt_.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        qtInstalled_ = QCoreApplication::installTranslator(&qt_);
}

ProgramTranslations::~ProgramTranslations()
{
    // Removal runs in the reverse order of installing.
    if (qtInstalled_) QCoreApplication::removeTranslator(&qt_);
    if (programInstalled_) QCoreApplication::removeTranslator(&program_);
}

}  // namespace scratchwell
