// SPDX-License-Identifier: GPL-3.0-or-later
#include "ShellQuote.h"
#include "TempTree.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <string>
#include <vector>

using namespace scratchwell;

namespace {

struct Case {
    std::string name;
    std::string quoted;  // for a line of output
};

// What each kind of name becomes; the quoted forms are those `ls --quoting-style=shell-escape`
// prints in a UTF-8 locale.
const std::vector<Case> Cases = {
    {"plain", "plain"},
    {"with space", "with space"},
    {"it's", "it's"},
    {"café.txt", "café.txt"},
    {"a\nb", "'a'$'\\n''b'"},
    {"\nb", "''$'\\n''b'"},
    {"a\n", "'a'$'\\n'"},
    {"a\n\nb", "'a'$'\\n\\n''b'"},
    {"x\n/home/victim/important", "'x'$'\\n''/home/victim/important'"},
    {"back\\slash", "'back\\slash'"},
    {"a'b\\", "'a'\\''b\\'"},
    {"'\n", "''\\'''$'\\n'"},
    {"\x1b[31mred", "''$'\\033''[31mred'"},
    {"tab\there\r", "'tab'$'\\t''here'$'\\r'"},
    {"bell\a\b\v\f", "'bell'$'\\a\\b\\v\\f'"},
    {"del\x7f", "'del'$'\\177'"},
    {"\xff", "''$'\\377'"},
    {"caf\xc3\xa9\t", "'café'$'\\t'"},
    {"\xc2\x85z", "''$'\\302\\205''z'"},       // U+0085, a C1 control
    {"\xc3(", "''$'\\303''('"},                // a lead byte without its follower
    {"\xe0\x80\xaf", "''$'\\340\\200\\257'"},  // overlong "/"
    {"\xed\xa0\x80", "''$'\\355\\240\\200'"},  // a UTF-16 surrogate
};

}  // namespace

TEST(ShellQuote, EachKindOfName)
{
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShellQuoted(c.name), c.quoted);
        EXPECT_EQ(NeedsShellEscape(c.name), c.quoted != c.name);
    }
}

TEST(ShellQuote, AlwaysQuotesForMessages)
{
    EXPECT_EQ(ShellQuoted("/tmp/plain", true), "'/tmp/plain'");
    EXPECT_EQ(ShellQuoted("/tmp/it's", true), "'/tmp/it'\\''s'");
    EXPECT_EQ(ShellQuoted("/tmp/a\nb", true), "'/tmp/a'$'\\n''b'");
}

// Real files: the shell reads every quoted form back into the very name, and ls prints the
// same form (names with a quote aside: ls gets some of those wrong).
class ShellQuoteOnDisk : public TempTree {};

TEST_F(ShellQuoteOnDisk, ShellReadsItBackAndLsAgrees)
{
    std::vector<std::string> names;
    for (const Case& c : Cases)
        if (c.quoted != c.name && c.name.find('/') == std::string::npos) names.push_back(c.name);
    names.push_back("\nit's\n");  // where ls itself prints a form that reads back wrong
    for (const std::string& name : names) {
        const int fd = ::open(at(name).c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0) << name;
        ::close(fd);
    }
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::string quoted = ShellQuoted(name);
        QProcess shell;
        shell.start("bash", {"-c", QString::fromUtf8("printf %s " + quoted)});
        ASSERT_TRUE(shell.waitForFinished(30000));
        EXPECT_EQ(shell.readAllStandardOutput().toStdString(), name);
    }

    QProcess ls;
    ls.setWorkingDirectory(QString::fromStdString(at("")));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("LC_ALL", "C.UTF-8");
    ls.setProcessEnvironment(environment);
    ls.start("ls", {"-1", "--quoting-style=shell-escape"});
    ASSERT_TRUE(ls.waitForFinished(30000));
    const QList<QByteArray> printed = ls.readAllStandardOutput().split('\n');
    for (const std::string& name : names) {
        if (name.find('\'') != std::string::npos) continue;
        const QByteArray ours = QByteArray::fromStdString(ShellQuoted(name));
        EXPECT_TRUE(printed.contains(ours)) << ours.toStdString();
    }
}
