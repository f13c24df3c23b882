#pragma once

#include <QByteArray>

namespace scratchwell {

// The running program's full path as the file system's bytes (a QString would lose the
// bytes of a path that is not UTF-8).
QByteArray ProgramFilePath();

}  // namespace scratchwell
