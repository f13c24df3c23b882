#pragma once

#include <QHash>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSet>
#include <QString>

namespace scratchwell {

// Type names for the contents list, taken from the MIME database by name only (a file is
// never opened). A lookup in the database costs tens of microseconds, far too much for a
// hundred thousand rows, so results are cached under a key that provably gives the same
// answer: the longest suffix of the name that one of the database's plain "*.ext" patterns
// matches. Names that one of the few other patterns (literal names, "README*", "*~", ...)
// could match are always looked up.
class TypeNames final {
public:
    TypeNames();

    // The lower-cased type name of a file called fileName (no folder part needed).
    QString ForFile(const QString& fileName);
    // The lower-cased type name of a folder.
    const QString& ForFolder() const { return m_folder; }

private:
    QString lookUp(const QString& fileName) const;

    QMimeDatabase m_database;
    QSet<QString> m_plainSuffixes;        // ".ext" of every plain "*.ext" pattern, lower-cased
    QRegularExpression m_otherPatterns;   // every other pattern, case-insensitive
    QHash<QString, QString> m_bySuffix;
    QString m_folder;
};

}  // namespace scratchwell
