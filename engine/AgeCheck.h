// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FoundPaths.h"
#include "KeepRule.h"

#include <cstdint>
#include <string>
#include <vector>

namespace scratchwell {

// A watched folder as the scan opened it: its path (ending with "/") and its descriptor.
struct OpenRoot {
    std::string path;
    int fd;
};

// Why each found entry stays by the age rule (and, read on the way, the open files): one
// reason per entry of foundFolders and of foundFiles, None for those that go, AgeUnread for
// those not read yet. The scan's readers give the reasons of what they read while they held
// its folder open; the rest are read here.
struct AgeReasons {
    std::vector<KeepReason> folders;
    std::vector<KeepReason> files;
};
inline constexpr KeepReason AgeUnread = static_cast<KeepReason>(-1);

// Reads the reasons still AgeUnread in reasons (and those of entries past their ends), each
// entry with statx relative to its folder, opened from its watched folder one name at a time;
// the folders are shared out among a few threads, since one stat per entry would otherwise
// cost several times the listing itself.
void ReadAgeReasons(const KeepRule& rule, const std::vector<OpenRoot>& roots, const FoundPaths& foundFolders,
                    const FoundPaths& foundFiles, AgeReasons& reasons);

}  // namespace scratchwell
