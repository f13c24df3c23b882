// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace scratchwell {

class SettingsStore;
class Dialogs;
class Sound;
class Shell;
class AutostartStore;
class ProgramEnd;

// Everything that touches the system, handed to the windows that need it.
// main() builds the real ones; tests build fakes.
struct Services {
    SettingsStore& settings;
    Dialogs& dialogs;
    Sound& sound;
    Shell& shell;
    AutostartStore& autostart;
    ProgramEnd& programEnd;
};

}  // namespace scratchwell
