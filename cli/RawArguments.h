// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <optional>
#include <string>
#include <vector>

namespace scratchwell {

// The values of a long option exactly as the bytes of argv hold them ("--name VALUE" and
// "--name=VALUE", up to "--"), since decoded text cannot carry a name that is not UTF-8.
// Nothing when they do not line up with the values the parser found.
std::optional<std::vector<std::string>> RawOptionValues(int argc, char** argv, const std::string& name,
                                                        const QStringList& parsedValues);

// An absolute form of path: relative ones are taken from the current folder, as bytes.
std::optional<std::string> AbsolutePath(const std::string& path);

}  // namespace scratchwell
