// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace scratchwell {

struct codeMain;
class SettingsStore;

// Loads the configuration into the shared state. False when no folder is configured
// (every later field then keeps its reset value).
bool LoadConfig(codeMain& state, const SettingsStore& store);

// Writes FolderCount and TempFolder1..FolderCount from the state (the removal of a missing
// folder, at startup and when the options dialog opens). Higher keys are left alone.
void WriteFolderList(const codeMain& state, SettingsStore& store);

}  // namespace scratchwell
