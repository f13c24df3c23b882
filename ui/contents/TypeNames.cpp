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
            const qsizetype close = pattern.indexOf(u']', i + 2);
            const QString body = pattern.mid(i + 1, close - i - 1);
            QString chars;
            if (!body.startsWith(u'!') && !body.startsWith(u'^')) {
                for (qsizetype k = 0; k < body.size(); ++k) {
                    if (k + 2 < body.size() && body.at(k + 1) == u'-') {
                        for (int x = body.at(k).unicode(); x <= body.at(k + 2).unicode(); ++x)
                            chars += QChar(static_cast<char16_t>(x)).toLower();
                        k += 2;
                    } else {
                        chars += body.at(k).toLower();
                    }
                }
            }
            result.push_back({chars.isEmpty() ? Token::AnyOne : Token::Class, chars});
            i = close;
        } else {
            result.push_back({Token::Literal, QString(c.toLower())});
        }
    }
    return result;
}

QString endChars(const Token& token)
{
    return token.kind == Token::Literal || token.kind == Token::Class ? token.chars : QString();
}

// Plain names, "prefix*" and "*suffix" are compared as text; the rest as wildcards.
template <typename Pattern>
void classify(const QString& pattern, Pattern& filter)
{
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
    return (keepCase ? comment : comment.toLower()).left(TypeNameLength);
}

// The database's names follow the program's language; where nouns are written with a capital
// (German), lower-casing them would misspell every one.
bool NounsCapitalised(const QLocale& locale)
{
    return locale.language() == QLocale::German || locale.language() == QLocale::Luxembourgish;
}

}  // namespace

TypeNames::TypeNames() : m_keepCase(NounsCapitalised(QLocale()))
{
    QStringList others;
    for (const QMimeType& type : m_database.allMimeTypes()) {
        for (const QString& pattern : type.globPatterns()) {
            if (isPlainSuffixPattern(pattern)) m_plainSuffixes.insert(pattern.mid(1).toLower());
            else {
                const QList<Token> parts = tokens(pattern);
                if (parts.isEmpty()) continue;
                OtherPattern filter;
                filter.first = endChars(parts.first());
                filter.last = endChars(parts.last());
                classify(pattern, filter);
                QString run;
                for (const Token& part : parts) {
                    if (part.kind == Token::Literal) {
                        run += part.chars;
                        if (run.size() > filter.literal.size()) filter.literal = run;
                    } else {
                        run.clear();
                    }
                }
                m_otherFilters.push_back(filter);
                others << QStringLiteral("(?:") +
                              QRegularExpression::wildcardToRegularExpression(
                                  pattern, QRegularExpression::UnanchoredWildcardConversion) +
                              QStringLiteral(")");
            }
        }
    }
    // An empty alternation would match everything; a pattern that never matches stands in.
    const QString alternation = others.isEmpty() ? QStringLiteral("(?!)") : others.join(u'|');
    m_otherPatterns.setPattern(QStringLiteral("\\A(?:") + alternation + QStringLiteral(")\\z"));
    m_otherPatterns.setPatternOptions(QRegularExpression::CaseInsensitiveOption |
                                      QRegularExpression::DontCaptureOption);
    m_otherPatterns.optimize();

    for (qsizetype i = 0; i < m_otherFilters.size() && i < 64; ++i) {
        const quint64 bit = quint64{1} << i;
        for (char16_t c = 0; c < 128; ++c) {
            if (m_otherFilters[i].first.isEmpty() || m_otherFilters[i].first.contains(QChar(c)))
                m_firstAllows[c] |= bit;
            if (m_otherFilters[i].last.isEmpty() || m_otherFilters[i].last.contains(QChar(c))) m_lastAllows[c] |= bit;
        }
    }

    m_folder = shortName(m_database.mimeTypeForName(QStringLiteral("inode/directory")).comment(), m_keepCase);
}

QString TypeNames::lookUp(const QString& fileName) const
{
    return shortName(m_database.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).comment(), m_keepCase);
}

quint64 TypeNames::allowing(QChar c, bool first) const
{
    const QChar lower = c.toLower();
    if (lower.unicode() < 128) return (first ? m_firstAllows : m_lastAllows)[lower.unicode()];
    quint64 mask = 0;
    for (qsizetype i = 0; i < m_otherFilters.size() && i < 64; ++i) {
        const QString& set = first ? m_otherFilters[i].first : m_otherFilters[i].last;
        if (set.isEmpty() || set.contains(lower)) mask |= quint64{1} << i;
    }
    return mask;
}

quint64 TypeNames::candidates(const QString& fileName) const
{
    if (fileName.isEmpty() || m_otherFilters.size() > 64) return ~quint64{0};
    quint64 candidates = allowing(fileName.front(), true) & allowing(fileName.back(), false);
    for (quint64 rest = candidates; rest != 0; rest &= rest - 1) {
        const int i = std::countr_zero(rest);
        const QString& literal = m_otherFilters[i].literal;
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
        if (m_otherPatterns.match(fileName).hasMatch()) return lookUp(fileName);
    } else {
        for (quint64 rest = possible; rest != 0; rest &= rest - 1) {
            const int i = std::countr_zero(rest);
            if (!matches(m_otherFilters[i], fileName, Qt::CaseInsensitive)) continue;
            anyCase |= quint64{1} << i;
            if (matches(m_otherFilters[i], fileName, Qt::CaseSensitive)) exactCase |= quint64{1} << i;
        }
    }

    // The leftmost dot that starts a known suffix gives the longest one; every other plain
    // pattern the name matches is a suffix of it, so names sharing it share the answer.
    // The key keeps its case because a few patterns are case-sensitive.
    QString key;
    for (qsizetype dot = fileName.indexOf(u'.'); dot >= 0; dot = fileName.indexOf(u'.', dot + 1)) {
        const QString suffix = fileName.mid(dot);
        if (m_plainSuffixes.contains(suffix.toLower())) {
            key = suffix;
            break;
        }
    }
    QHash<QString, QString>& cache = anyCase == 0 ? m_bySuffix : m_byOutcome;
    if (anyCase != 0) key = QString::number(anyCase, 16) + u':' + QString::number(exactCase, 16) + u':' + key;
    const auto cached = cache.constFind(key);
    if (cached != cache.constEnd()) return cached.value();
    const QString name = lookUp(fileName);
    cache.insert(key, name);
    return name;
}

}  // namespace scratchwell
