// SPDX-License-Identifier: GPL-3.0-or-later
#include "TypeNames.h"

#include "TextHelpers.h"

#include <QLocale>
#include <QStringList>
#include <bit>

namespace scratchwell {

namespace {

// Type names stay short enough for their column.
constexpr qsizetype TypeNameLength = 80;

// Accepts "*.txt" and "*.tar.gz", but not "*." (too short) or "*.[ch]". The scan starts at 1 to
// pass over the leading star; another star or wildcard sends the pattern to the slower group.
bool isPlainSuffixPattern(const QString& pattern)
{
    if (!pattern.startsWith(QStringLiteral("*.")) || pattern.size() < 3) return false;
    for (qsizetype i = 1; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'*' || c == u'?' || c == u'[' || c == u']' || c == u'\\') return false;
    }
    return true;
}

// The glob pattern as tokens: a literal character, "*", "?" or the characters of a class
// (empty for a negated class, which allows nearly anything).
struct Token {
    enum Kind { Literal, AnyRun, AnyOne, Class } kind;
    QString chars;
};

QList<Token> tokens(const QString& pattern)
{
    QList<Token> result;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == u'*') {
            result.push_back({Token::AnyRun, {}});
        } else if (c == u'?') {
            result.push_back({Token::AnyOne, {}});
        } else if (c == u'[' && pattern.indexOf(u']', i + 2) > 0) {
            // Searching from two past the bracket means a class has at least one character, and a
            // "]" standing first is a member. A "[" that is never closed becomes a literal.
            const qsizetype close = pattern.indexOf(u']', i + 2);
            const QString body = pattern.mid(i + 1, close - i - 1);
            QString chars;
            if (!body.startsWith(u'!') && !body.startsWith(u'^')) {
                for (qsizetype k = 0; k < body.size(); ++k) {
                    // "0-9" expands to all ten digits, and the extra step of 2 moves past the
                    // range. A dash at the end of the class has nothing after it and is taken as
                    // itself.
                    if (k + 2 < body.size() && body.at(k + 1) == u'-') {
                        for (int x = body.at(k).unicode(); x <= body.at(k + 2).unicode(); ++x)
                            chars += QChar(static_cast<char16_t>(x)).toLower();
                        k += 2;
                    } else {
                        chars += body.at(k).toLower();
                    }
                }
            }
            // No characters, as for a negated class or a reversed range, means no restriction can
            // be stated, so the token allows any one character.
            result.push_back({chars.isEmpty() ? Token::AnyOne : Token::Class, chars});
            i = close;
        } else {
            result.push_back({Token::Literal, QString(c.toLower())});
        }
    }
    return result;
}

// An empty result means any character is allowed at that end, which is how the first and last sets
// are read later.
QString endChars(const Token& token)
{
    return token.kind == Token::Literal || token.kind == Token::Class ? token.chars : QString();
}

// Plain names, "prefix*" and "*suffix" are compared as text; the rest as wildcards.
template <typename Pattern>
void classify(const QString& pattern, Pattern& filter)
{
    // The pattern counts as a plain prefix or suffix only if the part without its star has no
    // wildcard left: "README*" becomes the prefix "README", while "*" alone is too short and goes
    // to the regular expressions.
    auto wild = [](QStringView text) {
        return text.contains(u'*') || text.contains(u'?') || text.contains(u'[') || text.contains(u'\\');
    };
    if (!wild(pattern)) {
        filter.kind = Pattern::Exact;
        filter.text = pattern;
    } else if (pattern.size() > 1 && pattern.endsWith(u'*') && !wild(QStringView(pattern).chopped(1))) {
        filter.kind = Pattern::Prefix;
        filter.text = pattern.chopped(1);
    } else if (pattern.size() > 1 && pattern.startsWith(u'*') && !wild(QStringView(pattern).mid(1))) {
        filter.kind = Pattern::Suffix;
        filter.text = pattern.mid(1);
    } else {
        filter.kind = Pattern::Wildcard;
        const QString anchored = QRegularExpression::wildcardToRegularExpression(pattern);
        // Both case rules are compiled once here, since ForFile asks for each of them separately.
        filter.anyCase = QRegularExpression(
            anchored, QRegularExpression::CaseInsensitiveOption | QRegularExpression::DontCaptureOption);
        filter.exactCase = QRegularExpression(anchored, QRegularExpression::DontCaptureOption);
        filter.anyCase.optimize();
        filter.exactCase.optimize();
    }
}

QString shortName(QString comment, bool keepCase)
{
    TrimAtNull(comment);
    // Lower-casing comes before the cut because it can change the length of a string.
    return (keepCase ? comment : comment.toLower()).left(TypeNameLength);
}

// The database's names follow the program's language; where nouns are written with a capital
// (German), lower-casing them would misspell every one.
bool NounsCapitalised(const QLocale& locale)
{
    return locale.language() == QLocale::German || locale.language() == QLocale::Luxembourgish;
}

}  // namespace

// Splits the database's patterns into two groups: plain suffixes go into a set for direct lookup,
// and the rest become filters whose position in otherFilters_ is their bit number in each mask.
// That order must not change afterwards, because the tables and cache keys depend on it.
TypeNames::TypeNames() : keepCase_(NounsCapitalised(QLocale()))
{
    QStringList others;
    for (const QMimeType& type : database_.allMimeTypes()) {
        for (const QString& pattern : type.globPatterns()) {
            if (isPlainSuffixPattern(pattern)) plainSuffixes_.insert(pattern.mid(1).toLower());
            else {
                const QList<Token> parts = tokens(pattern);
                // An empty pattern has no first or last token to read.
                if (parts.isEmpty()) continue;
                OtherPattern filter;
                filter.first = endChars(parts.first());
                filter.last = endChars(parts.last());
                classify(pattern, filter);
                QString run;
                for (const Token& part : parts) {
                    // A wildcard or class ends the run, so "a*bcd" keeps "bcd". A name that lacks
                    // this text cannot match the pattern.
                    if (part.kind == Token::Literal) {
                        run += part.chars;
                        if (run.size() > filter.literal.size()) filter.literal = run;
                    } else {
                        run.clear();
                    }
                }
                otherFilters_.push_back(filter);
                // Converted without anchors of its own, because the joined expression is anchored
                // once around all alternatives.
                others << QStringLiteral("(?:") +
                              QRegularExpression::wildcardToRegularExpression(
                                  pattern, QRegularExpression::UnanchoredWildcardConversion) +
                              QStringLiteral(")");
            }
        }
    }
    // An empty alternation would match everything; a pattern that never matches stands in.
    const QString alternation = others.isEmpty() ? QStringLiteral("(?!)") : others.join(u'|');
    otherPatterns_.setPattern(QStringLiteral("\\A(?:") + alternation + QStringLiteral(")\\z"));
    otherPatterns_.setPatternOptions(QRegularExpression::CaseInsensitiveOption | QRegularExpression::DontCaptureOption);
    otherPatterns_.optimize();

    // A mask has 64 bits, and a shift by 64 would be undefined. Filter 3 with the first character
    // "m" sets bit 3, value 8, in the entry for "m" alone; a filter with an empty set sets its bit
    // in every entry.
    for (qsizetype i = 0; i < otherFilters_.size() && i < 64; ++i) {
        const quint64 bit = quint64{1} << i;
        for (char16_t c = 0; c < 128; ++c) {
            if (otherFilters_[i].first.isEmpty() || otherFilters_[i].first.contains(QChar(c))) firstAllows_[c] |= bit;
            if (otherFilters_[i].last.isEmpty() || otherFilters_[i].last.contains(QChar(c))) lastAllows_[c] |= bit;
        }
    }

    folder_ = shortName(database_.mimeTypeForName(QStringLiteral("inode/directory")).comment(), keepCase_);
}

QString TypeNames::lookUp(const QString& fileName) const
{
    return shortName(database_.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).comment(), keepCase_);
}

quint64 TypeNames::allowing(QChar c, bool first) const
{
    const QChar lower = c.toLower();
    if (lower.unicode() < 128) return (first ? firstAllows_ : lastAllows_)[lower.unicode()];
    // The tables end at 127, so other characters are tested against each filter directly, by the
    // same rule.
    quint64 mask = 0;
    for (qsizetype i = 0; i < otherFilters_.size() && i < 64; ++i) {
        const QString& set = first ? otherFilters_[i].first : otherFilters_[i].last;
        if (set.isEmpty() || set.contains(lower)) mask |= quint64{1} << i;
    }
    return mask;
}

quint64 TypeNames::candidates(const QString& fileName) const
{
    // An empty name has no front or back to test, so it too is answered with all ones.
    if (fileName.isEmpty() || otherFilters_.size() > 64) return ~quint64{0};
    quint64 candidates = allowing(fileName.front(), true) & allowing(fileName.back(), false);
    // Clears the lowest set bit each round: 1010 visits bit 1, then bit 3, then stops. The loop
    // runs on a copy because candidates loses bits inside it.
    for (quint64 rest = candidates; rest != 0; rest &= rest - 1) {
        const int i = std::countr_zero(rest);
        const QString& literal = otherFilters_[i].literal;
        if (!literal.isEmpty() && !fileName.contains(literal, Qt::CaseInsensitive)) candidates &= ~(quint64{1} << i);
    }
    return candidates;
}

bool TypeNames::matches(const OtherPattern& pattern, const QString& fileName, Qt::CaseSensitivity cs)
{
    switch (pattern.kind) {
        case OtherPattern::Exact:
            return fileName.compare(pattern.text, cs) == 0;
        case OtherPattern::Prefix:
            return fileName.startsWith(pattern.text, cs);
        case OtherPattern::Suffix:
            return fileName.endsWith(pattern.text, cs);
        case OtherPattern::Wildcard:
            return (cs == Qt::CaseSensitive ? pattern.exactCase : pattern.anyCase).match(fileName).hasMatch();
    }
    return true;
}

QString TypeNames::ForFile(const QString& fileName)
{
    // Which other patterns match, in either case rule; unknown when there are too many of them.
    const quint64 possible = candidates(fileName);
    quint64 anyCase = 0;
    quint64 exactCase = 0;
    if (possible == ~quint64{0}) {
        // Only names that one of the other patterns matches skip the cache here. The rest leave
        // anyCase at 0 and are cached by suffix alone.
        if (otherPatterns_.match(fileName).hasMatch()) return lookUp(fileName);
    } else {
        for (quint64 rest = possible; rest != 0; rest &= rest - 1) {
            const int i = std::countr_zero(rest);
            if (!matches(otherFilters_[i], fileName, Qt::CaseInsensitive)) continue;
            anyCase |= quint64{1} << i;
            // Tested only after the match without case, so the bits of exactCase are always among
            // those of anyCase.
            if (matches(otherFilters_[i], fileName, Qt::CaseSensitive)) exactCase |= quint64{1} << i;
        }
    }

    // The leftmost dot that starts a known suffix gives the longest one; every other plain
    // pattern the name matches is a suffix of it, so names sharing it share the answer.
    // The key keeps its case because a few patterns are case-sensitive.
    QString key;
    // For "backup.2024.tar.gz", ".2024.tar.gz" is not in the set but ".tar.gz" is, so that becomes
    // the key and ".gz" is not tried. Names without a known suffix leave the key empty and share
    // one entry.
    for (qsizetype dot = fileName.indexOf(u'.'); dot >= 0; dot = fileName.indexOf(u'.', dot + 1)) {
        const QString suffix = fileName.mid(dot);
        if (plainSuffixes_.contains(suffix.toLower())) {
            key = suffix;
            break;
        }
    }
    QHash<QString, QString>& cache = anyCase == 0 ? bySuffix_ : byOutcome_;
    // Filters 1 and 4 matching without case, and only 4 with it, give "12:10:.txt" for a name
    // ending in ".txt". Keeping both masks separates names that differ only in case, which the
    // database may answer differently.
    if (anyCase != 0) key = QString::number(anyCase, 16) + u':' + QString::number(exactCase, 16) + u':' + key;
    const auto cached = cache.constFind(key);
    if (cached != cache.constEnd()) return cached.value();
    const QString name = lookUp(fileName);
    cache.insert(key, name);
    return name;
}

}  // namespace scratchwell
