#include "FakeDialogs.h"
#include "FolderOps.h"
#include "MiniCaption.h"
#include "TempTree.h"
#include "codeMain.h"

#include <QFile>

using scratchwell::ClearFolders;
using scratchwell::codeMain;
using scratchwell::MessageButtons;
using scratchwell::MessageIcon;
using scratchwell::MiniCaptionText;
using scratchwell::ScanFolders;
using scratchwell::fakes::FakeDialogs;

namespace {

class FolderOpsTest : public TempTree {
protected:
    void watch(const QStringList& folders, const QStringList& exclusions = {})
    {
        state.TempFolder = folders;
        state.FolderCount = static_cast<int>(folders.size());
        state.Exclusion = exclusions;
        state.ExclusionCount = static_cast<int>(exclusions.size());
    }

    QString q(const std::string& path) const { return QFile::decodeName(QByteArray::fromStdString(at(path))); }

    codeMain state;
    FakeDialogs dialogs;
};

TEST_F(FolderOpsTest, ScanAddsTheTrailingSlashInPlaceAndNeverTurnsAnEmptyEntryIntoTheRoot)
{
    makeFolder("W");
    makeFolder("W/sub");
    makeFile("W/sub/f.txt");
    makeFile("W/g.log");
    watch({"", q("W"), "relative"}, {"log"});
    ScanFolders(state);
    EXPECT_EQ(state.TempFolder, (QStringList{"", q("W/"), "relative"}));
    EXPECT_EQ(state.FoundFolders, paths({"W/sub/"}));
    EXPECT_EQ(state.FoundFiles, paths({"W/sub/f.txt"}));
}

TEST_F(FolderOpsTest, OnlyTheCountedEntriesAreUsed)
{
    makeFolder("W");
    makeFolder("V");
    makeFile("W/a.tmp");
    makeFile("V/b");
    watch({q("W"), q("V")}, {"tmp", "b"});
    state.FolderCount = 1;
    state.ExclusionCount = 0;
    ScanFolders(state);
    EXPECT_EQ(state.FoundFiles, paths({"W/a.tmp"}));
}

TEST_F(FolderOpsTest, NothingFoundClearsWithoutAMessage)
{
    makeFolder("W");
    watch({q("W")});
    ScanFolders(state);
    EXPECT_TRUE(ClearFolders(state, dialogs, nullptr));
    EXPECT_TRUE(dialogs.shown.isEmpty());
}

TEST_F(FolderOpsTest, CompleteClearShowsNothingAndKeepsTheWatchedFolder)
{
    makeFolder("W");
    makeFolder("W/a");
    makeFile("W/a/f");
    watch({q("W")});
    ScanFolders(state);
    EXPECT_TRUE(ClearFolders(state, dialogs, nullptr));
    EXPECT_TRUE(dialogs.shown.isEmpty());
    EXPECT_TRUE(exists("W"));
    EXPECT_FALSE(exists("W/a"));
}

TEST_F(FolderOpsTest, FailuresAreReportedInOneInformationMessage)
{
    makeFolder("W");
    makeFolder("W/a");
    makeFile("W/a/keep.log");
    makeFile("W/a/f");
    makeFile("W/g");
    watch({q("W")}, {"log"});
    ScanFolders(state);
    ASSERT_EQ(::unlink(at("W/g").c_str()), 0);
    EXPECT_FALSE(ClearFolders(state, dialogs, nullptr));
    const auto messages = dialogs.messages();
    ASSERT_EQ(messages.size(), 1);
    const auto& shown = messages.front();
    EXPECT_EQ(shown.text.toStdString(),
              "Some files and/or folders could NOT be removed!!\n\nCauses: \nNo such file or directory\n"
              "Directory not empty");
    EXPECT_EQ(shown.title, "Scratchwell - Error:");
    EXPECT_EQ(shown.icon, MessageIcon::Information);
    EXPECT_EQ(shown.buttons, MessageButtons::Ok);
    EXPECT_TRUE(exists("W/a/keep.log"));
}

TEST_F(FolderOpsTest, AnEmptyWatchedEntryNeverClearsAnything)
{
    makeFolder("other");
    makeFile("other/f");
    watch({""});
    state.FoundFiles = paths({"other/f"});
    EXPECT_FALSE(ClearFolders(state, dialogs, nullptr));
    EXPECT_TRUE(exists("other/f"));
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_EQ(dialogs.messages().front().text, "One file or folder could NOT be removed!!\n\nCause: Invalid argument...");
}

TEST(MiniCaptionText, SummarisesTheCounts)
{
    struct Case {
        qsizetype files, folders;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{{12, 3, "12 file(s) in 3 folder(s)"},
                                           {5, 0, "5 file(s)"},
                                           {0, 2, " in 2 folder(s)"},
                                           {0, 0, "Folders empty"},
                                           {100000, 40000, "100000 file(s) in 40000 folder(s)"}})
        EXPECT_EQ(MiniCaptionText(c.files, c.folders).toStdString(), c.text);
}

}  // namespace
