// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

namespace scratchwell {

// The application-wide hourglass, the program's busy mark. Kept at one level: setting it
// twice and resetting it once leaves the normal pointer.
void SetBusyPointer(bool busy);
bool IsBusyPointer();

}  // namespace scratchwell
