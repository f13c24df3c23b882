// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

namespace scratchwell {

// Decides whether a file name ends with one of the excluded extensions, ignoring the name's
// letter case. Names are raw bytes: UTF-8 names are lowered as Unicode text, other names only
// in their ASCII letters.
class ExclusionMatcher final {
public:
    explicit ExclusionMatcher(const QStringList& exclusions);

    bool excludes(std::string_view name) const;
    bool empty() const { return endings_.empty(); }
    const std::vector<std::string>& endings() const { return endings_; }

private:
    std::vector<std::string> endings_;  // lower case, UTF-8
    mutable std::string lowered_;       // reused buffer
};

}  // namespace scratchwell
