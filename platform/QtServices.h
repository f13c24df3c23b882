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

namespace scratchwell {

// The real system services, owned together; create it after the QApplication.
struct QtServices {
    // First, so that every text the services and the windows make is in the user's language.
    ProgramTranslations translations;
    QtServices()
    {
        settings.setWriteFailureHandler([this](const QString& reason) {
            dialogs.messageBox(nullptr,
                               QCoreApplication::translate("QtServices", "The settings could NOT be saved!!\n\nCause: ") + reason +
                                   QStringLiteral("..."),
                               QCoreApplication::translate("QtServices", "Scratchwell - Error:"), MessageIcon::Error, MessageButtons::Ok);
        });
    }
    QtServices(const QtServices&) = delete;
    QtServices& operator=(const QtServices&) = delete;

    QtSettingsStore settings;
    QtDialogs dialogs;
    QtSound sound;
    XdgOpenShell shell;
    XdgAutostartStore autostart;
    ImmediateProgramEnd programEnd;
    Services services{settings, dialogs, sound, shell, autostart, programEnd};
};

}  // namespace scratchwell
