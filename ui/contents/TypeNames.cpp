#include "TypeNames.h"

#include "TextHelpers.h"

#include <QStringList>

namespace scratchwell {

namespace {

// The type name field of the shell this list was designed for held 80 characters.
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

QString shortName(QString comment)
{
    TrimAtNull(comment);
    return comment.toLower().left(TypeNameLength);
}

}  // namespace

TypeNames::TypeNames()
{
    QStringList others;
    for (const QMimeType& type : m_database.allMimeTypes()) {
        for (const QString& pattern : type.globPatterns()) {
            if (isPlainSuffixPattern(pattern))
                m_plainSuffixes.insert(pattern.mid(1).toLower());
            else
                others << QStringLiteral("(?:") +
                              QRegularExpression::wildcardToRegularExpression(
                                  pattern, QRegularExpression::UnanchoredWildcardConversion) +
                              QStringLiteral(")");
        }
    }
    // An empty alternation would match everything; a pattern that never matches stands in.
    const QString alternation = others.isEmpty() ? QStringLiteral("(?!)") : others.join(u'|');
    m_otherPatterns.setPattern(QStringLiteral("\\A(?:") + alternation + QStringLiteral(")\\z"));
    m_otherPatterns.setPatternOptions(QRegularExpression::CaseInsensitiveOption |
                                      QRegularExpression::DontCaptureOption);
    m_otherPatterns.optimize();

    m_folder = shortName(m_database.mimeTypeForName(QStringLiteral("inode/directory")).comment());
}

QString TypeNames::lookUp(const QString& fileName) const
{
    return shortName(m_database.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension).comment());
}

QString TypeNames::ForFile(const QString& fileName)
{
    if (m_otherPatterns.match(fileName).hasMatch()) return lookUp(fileName);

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
    const auto cached = m_bySuffix.constFind(key);
    if (cached != m_bySuffix.constEnd()) return cached.value();
    const QString name = lookUp(fileName);
    m_bySuffix.insert(key, name);
    return name;
}

}  // namespace scratchwell
