// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClearReport.h"

#include <gtest/gtest.h>

#include <cerrno>

using scratchwell::ClearFailure;
using scratchwell::ClearReportText;

namespace {

// Pins the exact wording of the text built from a list of failed removals: nothing for an empty
// list, a one-line cause for a single failure, and a line per failure otherwise, with equal causes
// repeated. The next test holds the same text to a line limit.
TEST(ClearReportText, OneCauseOnItsLineOrOneLinePerFailure)
{
    EXPECT_TRUE(ClearReportText({}).isEmpty());
    EXPECT_EQ(ClearReportText({{"/w/a", EACCES}}).toStdString(),
              "One file or folder could NOT be removed!!\n\nCause: Permission denied...");
    EXPECT_EQ(ClearReportText({{"/w/a", EACCES}, {"/w/b", EACCES}, {"/w/c/", ENOTEMPTY}}).toStdString(),
              "Some files and/or folders could NOT be removed!!\n\nCauses: \nPermission denied\nPermission denied\n"
              "Directory not empty");
}

TEST(ClearReportText, ALongReportIsCutToTheLinesThatFitAndSaysHowManyMoreFailed)
{
    const std::vector<ClearFailure> many(5000, ClearFailure{"/w/a", EACCES});
    struct Case {
        std::size_t maxLines;
        int causeLines;
        const char* ending;
    };
    // The heading, a blank line and "Causes: " take three lines, the closing count one: a limit of
    // 10 leaves 6 causes, and 5000 - 6 = 4,994. At 5003 everything fits, so no closing line
    // appears.
    for (const Case& c : {Case{10, 6, "...and 4,994 more failed."}, Case{5, 1, "...and 4,999 more failed."},
                          Case{1, 1, "...and 4,999 more failed."}, Case{5003, 5000, "Permission denied"}}) {
        const QStringList lines = ClearReportText(many, c.maxLines).split('\n');
        EXPECT_EQ(lines.count("Permission denied"), c.causeLines) << c.maxLines;
        EXPECT_EQ(lines.last().toStdString(), c.ending) << c.maxLines;
        EXPECT_EQ(lines.first(), "Some files and/or folders could NOT be removed!!");
        // A limit below 5 still yields five lines, since one cause is kept.
        if (c.maxLines >= 5) {
            EXPECT_LE(static_cast<std::size_t>(lines.size()), c.maxLines);
        }
    }
    // The one-failure text has nothing to cut.
    EXPECT_EQ(ClearReportText({{"/w/a", EACCES}}, 1).toStdString(),
              "One file or folder could NOT be removed!!\n\nCause: Permission denied...");
}

}  // namespace
