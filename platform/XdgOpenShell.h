// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Shell.h"

#include <chrono>

namespace scratchwell {

// Opens through xdg-open, so that its exit status tells whether the desktop found a program:
// 0 opened, 2 the file is missing, 3 or 4 no program could open it. Some desktops keep
// xdg-open running as long as the program it started; one still running after startedAfter
// counts as started. The path reaches xdg-open as its exact bytes.
class XdgOpenShell final : public Shell {
public:
    explicit XdgOpenShell(std::chrono::milliseconds startedAfter = std::chrono::seconds(5));

    void openPath(const QByteArray& localPath, QObject* context, Finished finished) override;
    void openUrl(const QString& url, QObject* context, Finished finished) override;

private:
    void run(const QByteArray& target, QObject* context, Finished finished);

    std::chrono::milliseconds startedAfter_;
};

}  // namespace scratchwell
