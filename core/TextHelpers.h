// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <cstdint>

namespace scratchwell {

// "0 Byte", "#,### Bytes", or kB / MB with two decimals on decimal thresholds (1000, 1000000),
// in the user's locale; MB stays the largest unit. Negative sizes give empty text.
QString FormatSize(std::int64_t bytes);

// Positions are 1-based; 0 means not found (and a character text longer than one).
int LastIndexOf(const QString& text, const QString& character);

// The path up to and including its last "/", or the whole path when it has none.
QString FolderPart(const QString& path);
// The part after the last "/"; the whole path when that part is empty or there is no "/".
QString NamePart(const QString& path);

// The message for a failed attempt to open a file with its default program.
QString ShellErrorText(int code);

// True when path can be opened as a folder. Never changes the process's current folder.
bool FolderExists(const QString& path);

// Cuts text at its first NUL character and returns it.
QString& TrimAtNull(QString& text);

}  // namespace scratchwell
