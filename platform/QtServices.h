// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ProgramEnd.h"
#include "ProgramTranslations.h"
#include "QtDialogs.h"
#include "QtSettingsStore.h"
#include "QtSound.h"
#include "Services.h"
#include "XdgAutostartStore.h"
#include "XdgOpenShell.h"

#include <QCoreApplication>
#include <cstdio>

namespace scratchwell {

// The real system services, owned together; create it after the QApplication.
struct QtServices {
    // First, so that every text the services and the windows make is in the user's language.
    ProgramTranslations translations;
    QtServices()
    {
        settings.setWriteFailureHandler([this](const QString& reason) {
            if (ending) {
                // No one may be there to close a box: a logout would wait for it.
                const QByteArray line = "scratchwell: the settings could not be saved: " + reason.toLocal8Bit() + "\n";
                std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
                return;
            }
            dialogs.messageBox(
                nullptr,
                QCoreApplication::translate("QtServices", "The settings could NOT be saved!!\n\nCause: ") + reason +
                    QStringLiteral("..."),
                QCoreApplication::translate("QtServices", "Scratchwell - Error:"), MessageIcon::Error,
                MessageButtons::Ok);
        });
    }
    QtServices(const QtServices&) = delete;
    QtServices& operator=(const QtServices&) = delete;

    // Set when the program ends on a signal or with the session: from then on a failure to
    // save the settings goes to standard error instead of a message box.
    bool ending = false;
    QtSettingsStore settings;
    QtDialogs dialogs;
    QtSound sound;
    XdgOpenShell shell;
    XdgAutostartStore autostart;
    ImmediateProgramEnd programEnd;
    Services services{settings, dialogs, sound, shell, autostart, programEnd};
};

}  // namespace scratchwell
