/*
 * Declares a shell whose two calls return their result code directly to the caller.
 */
#pragma once

#include "Shell.h"

namespace scratchwell {

// QDesktopServices::openUrl.
class QtShell final : public Shell {
public:
    int openPath(const QString& localPath) override;
    int openUrl(const QString& url) override;
};

}  // namespace scratchwell
