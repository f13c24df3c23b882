#pragma once

#include <QString>

namespace scratchwell {

// Opens a file or folder with its default program, or a URL such as "mailto:".
// Results follow the shell's convention: above 32 is success; 2 when the path is gone,
// 31 when no program opens it (see ShellErrorText).
class Shell {
public:
    virtual ~Shell() = default;

    virtual int openPath(const QString& localPath) = 0;
    virtual int openUrl(const QString& url) = 0;
};

}  // namespace scratchwell
