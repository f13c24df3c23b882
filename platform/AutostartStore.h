#pragma once

#include <QString>

namespace scratchwell {

// The run-at-logon entry: the command the desktop starts when the user logs in.
class AutostartStore {
public:
    virtual ~AutostartStore() = default;

    // The program path the entry starts, or empty text when there is no readable entry.
    virtual QString readCommand() const = 0;
    // Writes the entry so that it starts programPath (a full path, any characters).
    virtual void writeCommand(const QString& programPath) = 0;
    // Removes the entry; nothing happens when there is none.
    virtual void remove() = 0;
    // True when the entry exists with a non-empty command.
    bool exists() const { return !readCommand().isEmpty(); }
};

}  // namespace scratchwell
