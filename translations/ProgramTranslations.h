// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QTranslator>

namespace scratchwell {

// The program's texts in the user's language, with Qt's own (standard buttons, file dialogs)
// in the same language. The texts are written in English, so English and the C locale need
// no translation. Installed while the object lives; create it after the QApplication.
class ProgramTranslations final {
public:
    explicit ProgramTranslations(const QLocale& locale = QLocale());
    ~ProgramTranslations();
    ProgramTranslations(const ProgramTranslations&) = delete;
    ProgramTranslations& operator=(const ProgramTranslations&) = delete;

    bool programTranslated() const { return programInstalled_; }
    bool qtTranslated() const { return qtInstalled_; }

private:
    QTranslator program_;
    QTranslator qt_;
    bool programInstalled_ = false;
    bool qtInstalled_ = false;
};

}  // namespace scratchwell
