// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QList>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <array>

namespace scratchwell {

// Type names for the contents list, taken from the MIME database by name only (a file is
// never opened). A lookup in the database costs tens of microseconds, far too much for a
// hundred thousand rows, so results are cached under a key that provably gives the same
// answer: the longest suffix of the name that one of the database's plain "*.ext" patterns
// matches. Names that one of the few other patterns (literal names, "README*", "*~", ...)
// matches are cached under which of those patterns they match as well, so each distinct
// outcome is looked up once; with more than 64 such patterns they are looked up each time.
class TypeNames final {
public:
    TypeNames();

    // The type name of a file called fileName (no folder part needed), lower-cased unless the
    // language writes nouns with a capital.
    QString ForFile(const QString& fileName);
    // The type name of a folder, cased as ForFile's.
    const QString& ForFolder() const { return folder_; }

private:
    // What a name must have for one of the other patterns to match it, case aside: a first
    // and a last character from the given sets (empty: any) and the pattern's longest
    // literal run. Checking that is far cheaper than the regular expression, which then
    // only sees the few names that pass.
    struct OtherPattern {
        QString first;
        QString last;
        QString literal;
        // How the pattern itself is matched: most are a plain name, prefix or suffix.
        enum Kind { Exact, Prefix, Suffix, Wildcard } kind = Wildcard;
        QString text;                // the name, prefix or suffix without "*"
        QRegularExpression anyCase;  // Wildcard only
        QRegularExpression exactCase;
    };

    QString lookUp(const QString& fileName) const;
    // The other patterns that could match fileName (bits), or all ones when they cannot be
    // told apart (more than 64 of them).
    quint64 candidates(const QString& fileName) const;
    static bool matches(const OtherPattern& pattern, const QString& fileName, Qt::CaseSensitivity cs);
    // The filters (bits) whose first or last character set allows c.
    quint64 allowing(QChar c, bool first) const;

    QMimeDatabase database_;
    QSet<QString> plainSuffixes_;       // ".ext" of every plain "*.ext" pattern, lower-cased
    QRegularExpression otherPatterns_;  // every other pattern, case-insensitive
    QList<OtherPattern> otherFilters_;
    std::array<quint64, 128> firstAllows_{};  // by lower-case ASCII character
    std::array<quint64, 128> lastAllows_{};
    QHash<QString, QString> bySuffix_;
    QHash<QString, QString> byOutcome_;  // names an other pattern matches
    bool keepCase_;                      // before folder_, which the constructor fills
    QString folder_;
};

}  // namespace scratchwell
