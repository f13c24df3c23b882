// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExclusionMatcher.h"

#include <QString>
#include <QStringDecoder>
#include <algorithm>

namespace scratchwell {

namespace {

char AsciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

}  // namespace

ExclusionMatcher::ExclusionMatcher(const QStringList& exclusions)
{
    endings_.reserve(static_cast<std::size_t>(exclusions.size()));
    // Stored exclusions are lower case already; lowering again keeps a hand-edited upper-case
    // entry from silently protecting nothing.
    for (const QString& exclusion : exclusions) endings_.push_back(exclusion.toLower().toStdString());
}

bool ExclusionMatcher::excludes(std::string_view name) const
{
    if (endings_.empty()) return false;
    lowered_.assign(name);
    if (IsAscii(name)) {
        std::transform(lowered_.begin(), lowered_.end(), lowered_.begin(), AsciiLower);
    } else {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = decoder.decode(QByteArrayView(name.data(), static_cast<qsizetype>(name.size())));
        if (decoder.hasError()) std::transform(lowered_.begin(), lowered_.end(), lowered_.begin(), AsciiLower);
        else
            lowered_ = text.toLower().toStdString();
    }
    // A byte-wise ending of UTF-8 text that equals a whole UTF-8 text starts on a character
    // boundary, so this is the same as comparing the last characters.
    return std::any_of(endings_.begin(), endings_.end(),
                       [this](const std::string& ending) { return lowered_.ends_with(ending); });
}

}  // namespace scratchwell
