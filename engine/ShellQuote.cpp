// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShellQuote.h"

#include <cstdint>

namespace scratchwell {

namespace {

// The length of the UTF-8 sequence at the start of text, or 0 when it is none (a stray,
// overlong or surrogate byte run, or a code point above U+10FFFF).
std::size_t Utf8Length(std::string_view text)
{
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t code = 0;
    if (lead < 0x80) return 1;
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
        code = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        code = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        code = lead & 0x07;
    } else {
        return 0;
    }
    if (text.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0) != 0x80) return 0;
        code = (code << 6) | (byte(i) & 0x3f);
    }
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff) return 0;
    return length;
}

bool IsC1Control(std::string_view sequence)
{
    // U+0080 to U+009F: 0xc2 0x80 to 0xc2 0x9f.
    return sequence.size() == 2 && static_cast<unsigned char>(sequence[0]) == 0xc2 &&
           static_cast<unsigned char>(sequence[1]) <= 0x9f;
}

bool IsControlByte(unsigned char c)
{
    return c < 0x20 || c == 0x7f;
}

// Splits text into pieces: a printable character (returned with escape false) or a run of
// bytes to escape one by one (escape true).
template <typename Visit>
void ForEachPiece(std::string_view text, Visit visit)
{
    while (!text.empty()) {
        const std::size_t length = Utf8Length(text);
        const auto lead = static_cast<unsigned char>(text.front());
        if (length == 0) {
            visit(text.substr(0, 1), true);
            text.remove_prefix(1);
            continue;
        }
        const std::string_view sequence = text.substr(0, length);
        visit(sequence, (length == 1 && IsControlByte(lead)) || IsC1Control(sequence));
        text.remove_prefix(length);
    }
}

void AppendEscaped(std::string& out, unsigned char c)
{
    switch (c) {
        case '\a':
            out += "\\a";
            return;
        case '\b':
            out += "\\b";
            return;
        case '\t':
            out += "\\t";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\v':
            out += "\\v";
            return;
        case '\f':
            out += "\\f";
            return;
        case '\r':
            out += "\\r";
            return;
        default:
            out += '\\';
            out += static_cast<char>('0' + ((c >> 6) & 7));
            out += static_cast<char>('0' + ((c >> 3) & 7));
            out += static_cast<char>('0' + (c & 7));
    }
}

}  // namespace

bool NeedsShellEscape(std::string_view name)
{
    bool needs = false;
    ForEachPiece(name, [&needs](std::string_view piece, bool escape) { needs = needs || escape || piece == "\\"; });
    return needs;
}

std::string ShellQuoted(std::string_view name, bool always)
{
    if (!always && !NeedsShellEscape(name)) return std::string(name);
    std::string out = "'";
    bool inEscape = false;  // inside $'...'
    ForEachPiece(name, [&](std::string_view piece, bool escape) {
        if (escape) {
            if (!inEscape) out += "'$'";
            inEscape = true;
            for (const char c : piece) AppendEscaped(out, static_cast<unsigned char>(c));
            return;
        }
        if (piece == "'") {
            // Closes either kind of quote, gives the quote itself, and opens plain quotes.
            out += "'\\''";
            inEscape = false;
            return;
        }
        if (inEscape) out += "''";
        inEscape = false;
        out += piece;
    });
    out += '\'';
    return out;
}

}  // namespace scratchwell
