#include "FakeSettingsStore.h"
#include "LoadConfig.h"
#include "SettingsKeys.h"
#include "codeMain.h"

#include <gtest/gtest.h>

using scratchwell::codeMain;
using scratchwell::LoadConfig;
using scratchwell::fakes::FakeSettingsStore;
namespace keys = scratchwell::keys;

TEST(LoadConfig, EmptyStoreReturnsFalseAndKeepsStayOnTop)
{
    FakeSettingsStore store;
    codeMain state;
    state.StayOnTop = true;
    state.ShortTimerConst = 5;
    state.FoundFiles = {"/tmp/x"};
    EXPECT_FALSE(LoadConfig(state, store));
    EXPECT_TRUE(state.StayOnTop);
    EXPECT_EQ(state.ShortTimerConst, 0);
    EXPECT_TRUE(state.FoundFiles.empty());
    EXPECT_TRUE(state.TempFolder.isEmpty());
}

TEST(LoadConfig, LoadsExactlyCountFoldersAndIgnoresStaleKeys)
{
    FakeSettingsStore store;
    store.set(keys::Options, "FolderCount", "3");
    for (int n = 1; n <= 4; ++n) store.set(keys::Options, keys::numbered("TempFolder", n), QString("/t/%1/").arg(n));
    codeMain state;
    ASSERT_TRUE(LoadConfig(state, store));
    EXPECT_EQ(state.FolderCount, 3);
    EXPECT_EQ(state.TempFolder, (QStringList{"/t/1/", "/t/2/", "/t/3/"}));
    EXPECT_EQ(state.Validate, 1);
    EXPECT_EQ(state.ShortTimerConst, 10000);
    EXPECT_EQ(state.LongTimerConst, 30000);
    EXPECT_EQ(state.LongTimerFileCount, 250);
}
