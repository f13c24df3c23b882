// SPDX-License-Identifier: GPL-3.0-or-later
#include "VisibleText.h"

#include <algorithm>

namespace scratchwell {

namespace {

bool isControl(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029;
}

}  // namespace

QString VisibleText(const QString& text)
{
    if (std::none_of(text.begin(), text.end(), isControl)) return text;  // nearly always
    QString out;
    out.reserve(text.size() + 8);
    for (QChar c : text) {
        if (!isControl(c)) {
            out += c;
            continue;
        }
        switch (c.unicode()) {
            case u'\n':
                out += QLatin1String("\\n");
                break;
            case u'\t':
                out += QLatin1String("\\t");
                break;
            case u'\r':
                out += QLatin1String("\\r");
                break;
            default: {
                const auto code = static_cast<uint>(c.unicode());
                out += code < 0x100 ? QStringLiteral("\\x%1").arg(code, 2, 16, QLatin1Char('0'))
                                    : QStringLiteral("\\u%1").arg(code, 4, 16, QLatin1Char('0'));
            }
        }
    }
    return out;
}

}  // namespace scratchwell
