// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListingFailures.h"
#include "WatchedFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

using namespace scratchwell;

namespace {

// Gives one line per failure in the order received, so comparing the vectors checks order and
// count as well as content. EACCES on "/w/closed/" with the listing flag set becomes "/w/closed/
// 13 listing".
std::vector<std::string> Lines(const std::vector<ClearFailure>& failures)
{
    std::vector<std::string> lines;
    for (const ClearFailure& f : failures)
        lines.push_back(f.path + " " + std::to_string(f.error) + (f.listing ? " listing" : ""));
    return lines;
}

}  // namespace

// What a folder the scan could not list (or not to its end) makes of a clear's failures.
TEST(ListingFailures, EachFolderThatCouldNotBeListedIsAFailureWithItsCause)
{
    struct Case {
        const char* what;
        std::vector<FolderScan::UnlistedFolder> unlisted;
        std::vector<ClearFailure> failures;
        std::vector<std::string> expected;
    };
    // Expected lines carry Linux errno numbers: EPERM 1, ENOENT 2, EIO 5, EACCES 13, ENOTEMPTY 39.
    // In the third case only the path that matches the unlisted folder changes from 39 to 13; its
    // parent keeps 39.
    const std::vector<Case> cases = {
        {"nothing unlisted", {}, {{"/w/a", EACCES}}, {"/w/a 13"}},
        {"an unreadable empty folder the clear removed", {{"/w/closed/", EACCES}}, {}, {}},
        {"a folder left not empty names the cause instead",
         {{"/w/closed/", EACCES}},
         {{"/w/closed/", ENOTEMPTY}, {"/w/", ENOTEMPTY}},
         {"/w/closed/ 13 listing", "/w/ 39"}},
        {"another removal error stays as it is", {{"/w/closed/", EIO}}, {{"/w/closed/", EPERM}}, {"/w/closed/ 1"}},
        {"the watched folder itself, never removed, fails of its own, first",
         {{"/w/", EIO}},
         {{"/w/x", ENOENT}},
         {"/w/ 5 listing", "/w/x 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The scanned folder is "/w/" in every case, which is what makes the last case's unlisted
        // "/w/" the watched folder itself.
        std::vector<ScannedFolder> scanned{{"/w/", {}, 0, false, c.unlisted}};
        EXPECT_EQ(Lines(WithListingFailures(c.failures, scanned)), c.expected);
    }
}

TEST(ListingFailures, AWatchedFolderRefusedComesFirstStill)
{
    std::vector<ScannedFolder> scanned{{"/gone/", {}, RefusedReplaced, false, {}},
                                       {"/w/", {}, 0, false, {{"/w/", EIO}}}};
    const std::vector<ClearFailure> failures{{"/gone/", RefusedReplaced}, {"/w/a", ENOENT}};
    // The new "/w/" failure must land between the two given ones: putting it at the very front
    // would displace the refusal, whose code prints as -5.
    EXPECT_EQ(Lines(WithListingFailures(failures, scanned)),
              (std::vector<std::string>{"/gone/ -5", "/w/ 5 listing", "/w/a 2"}));
}
