// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace scratchwell {

// "Version 4.01.07": the major number as it is, minor and revision with at least two digits.
QString VersionText(int major, int minor, int patch);

// "64 Bit Version 4.01.07": the same, after the word size of the build in bits.
QString AboutVersionText(int wordBits, int major, int minor, int patch);

// The word size this program was built for: 64 on a 64-bit build.
constexpr int BuildWordBits()
{
    return static_cast<int>(sizeof(void*) * 8);
}

}  // namespace scratchwell
