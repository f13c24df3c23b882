// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramPath.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

using scratchwell::AutostartProgram;

namespace {

// Folders bin/, other/ and build/ below a scratch folder; build/scratchwell is "the program".
class AutostartProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        for (const char* folder : {"bin", "other", "build", "empty"})
            ASSERT_EQ(::mkdir(at(folder).constData(), 0755), 0);
        program_ = at("build/scratchwell");
        executable(program_);
    }

    QByteArray at(const QByteArray& relative) const { return QFile::encodeName(dir_.path()) + '/' + relative; }

    static void executable(const QByteArray& path, mode_t mode = 0755)
    {
        QFile file(QString::fromLocal8Bit(path));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        file.close();
        ASSERT_EQ(::chmod(path.constData(), mode), 0);
    }

    QTemporaryDir dir_;
    QByteArray program_;
};

TEST_F(AutostartProgramTest, TheBareNameOnlyWhenThePathFindsThisVeryFile)
{
    // The program reached through PATH: a link to it in bin/ is the same file.
    ASSERT_EQ(::symlink(program_.constData(), at("bin/scratchwell").constData()), 0);
    EXPECT_EQ(AutostartProgram(program_, at("empty") + ':' + at("bin")), "scratchwell");
    EXPECT_EQ(AutostartProgram(program_, at("build")), "scratchwell");

    // Not on PATH at all, or no PATH: the full path, as from a build tree.
    EXPECT_EQ(AutostartProgram(program_, at("empty")), program_);
    EXPECT_EQ(AutostartProgram(program_, QByteArray()), program_);

    // Another program of that name comes first on PATH: the entry must not start that one.
    executable(at("other/scratchwell"));
    EXPECT_EQ(AutostartProgram(program_, at("other") + ':' + at("bin")), program_);

    // A file of that name that cannot be run is passed over, as the shell passes it over.
    ASSERT_EQ(::chmod(at("other/scratchwell").constData(), 0644), 0);
    EXPECT_EQ(AutostartProgram(program_, at("other") + ':' + at("bin")), "scratchwell");
}

TEST_F(AutostartProgramTest, ACopyElsewhereIsAnotherFile)
{
    executable(at("bin/scratchwell"));  // same name and content, but an installed copy
    EXPECT_EQ(AutostartProgram(program_, at("bin")), program_);
}

}  // namespace
