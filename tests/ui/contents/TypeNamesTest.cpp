// SPDX-License-Identifier: GPL-3.0-or-later
#include "TypeNames.h"

#include <QMimeDatabase>
#include <QTest>
#include <algorithm>

using scratchwell::TypeNames;

// The cache must give exactly what the database gives for each name, whatever was looked
// up before it: names that share a suffix key, differ only in case, or fall under the
// database's literal and wildcard patterns.
class TypeNamesTest final : public QObject {
    Q_OBJECT

private slots:
    void matchesTheDatabase()
    {
        const QStringList names = {
            "a.txt",
            "B.TXT",
            "notes.Txt",
            "archive.tar.gz",
            "single.gz",
            "x.tar",
            "Makefile",
            "makefile",
            "Makefile.am",
            "README",
            "README.txt",
            "readme.md",
            "core",
            "core.txt",
            "backup~",
            "file.txt~",
            "a.C",
            "a.c",
            "a.cpp",
            "noext",
            "lib.so.1",
            "lib.so",
            "page.1",
            ".hidden",
            "trailingdot.",
            "photo.PNG",
            "photo.png",
            "weird.name.with.dots.log",
            "CMakeLists.txt",
            "meson.build",
            "000.vdr",
            "x.anim1",
            "data.json",
            "\u00e9t\u00e9.pdf",
            "bad\ufffd.txt",
            "MAKEFILE",
            "x,v",
            "50%",
            "SConscript.py",
            "lib.SO.2.3",
            "Readme",
            "notes.2",
            "music.anim9",
            "m.tmp",
            "s",
            "~",
            // Names under the other patterns that share or differ in their outcome.
            "README-1",
            "README-2",
            "readme-3",
            "README.md~",
            "README~",
            "Makefile.in",
            "makefile.in",
            "MAKEFILE.in",
            "Makefile.in~",
            "CORE",
            "core~",
            "lib.so.1.2",
            "LIB.SO.1",
            "x.anim1~",
            "a.1~",
            "SConscript.in",
            "sconscript.in",
            "ChangeLog",
            "changelog",
            "CHANGELOG.txt",
        };
        const QMimeDatabase database;
        TypeNames types;
        // Three times over, forwards and backwards: later rounds answer from the cache.
        for (int round = 0; round < 3; ++round) {
            QStringList order = names;
            if (round == 1) std::reverse(order.begin(), order.end());
            for (const QString& name : order) {
                const QString expected =
                    database.mimeTypeForFile(name, QMimeDatabase::MatchExtension).comment().toLower().left(80);
                QCOMPARE(types.ForFile(name), expected);
            }
        }
    }

    void foldersAreFolders()
    {
        const QMimeDatabase database;
        TypeNames types;
        QCOMPARE(types.ForFolder(), database.mimeTypeForName(QStringLiteral("inode/directory")).comment().toLower());
        QVERIFY(!types.ForFolder().isEmpty());
    }

    // German nouns keep their capital; the English names are lower-cased.
    void germanNamesAreNouns()
    {
        const QLocale saved;
        QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
        const QMimeDatabase database;
        const QString folder = database.mimeTypeForName(QStringLiteral("inode/directory")).comment();
        const QString text = database.mimeTypeForFile(QStringLiteral("a.txt"), QMimeDatabase::MatchExtension).comment();
        TypeNames types;
        const QString textType = types.ForFile(QStringLiteral("a.txt"));
        QLocale::setDefault(saved);
        if (folder == QStringLiteral("folder")) QSKIP("the MIME database has no German names here");
        QCOMPARE(types.ForFolder(), folder);
        QVERIFY2(types.ForFolder().front().isUpper(), qPrintable(types.ForFolder()));
        QCOMPARE(textType, text);
        TypeNames english;
        QCOMPARE(english.ForFolder(), QStringLiteral("folder"));
    }
};

QTEST_GUILESS_MAIN(TypeNamesTest)
#include "TypeNamesTest.moc"
