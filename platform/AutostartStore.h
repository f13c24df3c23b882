// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

namespace scratchwell {

// The run-at-logon entry: the command the desktop starts when the user logs in.
class AutostartStore {
public:
    virtual ~AutostartStore() = default;

    // The program path the entry starts, or empty text when there is no readable entry.
    virtual QString readCommand() const = 0;
    // Writes the entry so that it starts programPath (a full path as the file system's bytes).
    // Empty text when it was written, else the reason it was not, for the user.
    virtual QString writeCommand(const QByteArray& programPath) = 0;
    // Removes the entry (nothing to do when there is none); the result as writeCommand's.
    virtual QString remove() = 0;
    // Where the entry lives, for messages.
    virtual QString entryPath() const = 0;
    // True when the entry exists with a non-empty command.
    bool exists() const { return !readCommand().isEmpty(); }
};

}  // namespace scratchwell
