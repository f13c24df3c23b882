#pragma once

#include "ProgramEnd.h"
#include "QtDialogs.h"
#include "QtSettingsStore.h"
#include "QtShell.h"
#include "QtSound.h"
#include "Services.h"
#include "XdgAutostartStore.h"

namespace scratchwell {

// The real system services, owned together; create it after the QApplication.
struct QtServices {
    QtSettingsStore settings;
    QtDialogs dialogs;
    QtSound sound;
    QtShell shell;
    XdgAutostartStore autostart;
    ImmediateProgramEnd programEnd;
    Services services{settings, dialogs, sound, shell, autostart, programEnd};
};

}  // namespace scratchwell
