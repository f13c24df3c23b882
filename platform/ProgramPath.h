// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace scratchwell {

// The running program's full path as the file system's bytes (a QString would lose the
// bytes of a path that is not UTF-8).
QByteArray ProgramFilePath();

// What a start-at-login entry should start for the program at programPath: its bare name when
// searching pathVariable (a PATH value) for that name finds this very file, as
// `command -v scratchwell` would for an installed program, so that an upgrade or a moved
// prefix keeps the entry working; else (a build tree, a copy elsewhere) the full path.
QByteArray AutostartProgram(const QByteArray& programPath, const QByteArray& pathVariable);

}  // namespace scratchwell
