#include "QtShell.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <unistd.h>

// A path that is gone answers 2 ("File Not Found") without asking the desktop to open anything.
TEST(QtShell, GonePathsAnswerFileNotFound)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString dangling = dir.path() + "/dangling";
    ASSERT_EQ(::symlink("missing", QFile::encodeName(dangling).constData()), 0);
    scratchwell::QtShell shell;
    for (const QString& path : {dir.path() + "/missing.txt", dir.path() + "/no/such/folder/", dangling, QString()})
        EXPECT_EQ(shell.openPath(path), 2) << path.toStdString();
}
