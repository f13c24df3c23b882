// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QObject;

namespace scratchwell {

// Opens a file or folder with its default program, or a URL such as "mailto:".
// Results follow the shell's convention: above 32 is success; at most 32 is a failure whose
// text ShellErrorText gives (2 when the path is gone, 31 when no program opens it).
//
// Opening does not block: finished gets the result on this thread once it is known, or
// right away; it is not called when context is destroyed first.
class Shell {
public:
    using Finished = std::function<void(int result)>;

    virtual ~Shell() = default;

    // localPath is the path's bytes as the file system has them (names need not be UTF-8).
    virtual void openPath(const QByteArray& localPath, QObject* context, Finished finished) = 0;
    virtual void openUrl(const QString& url, QObject* context, Finished finished) = 0;
};

}  // namespace scratchwell
