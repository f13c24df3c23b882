// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeSettingsStore.h"
#include "LoadConfig.h"
#include "QtSettingsStore.h"
#include "SettingsKeys.h"
#include "codeMain.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <optional>
#include <utility>
#include <vector>

using scratchwell::codeMain;
using scratchwell::LoadConfig;
using scratchwell::WriteFolderList;
using scratchwell::fakes::FakeSettingsStore;
namespace keys = scratchwell::keys;

namespace {

using Entries = std::vector<std::pair<QString, QString>>;

// Checks how settings text becomes the fields of a codeMain, and how the folder list goes back
// into a store. Most tests seed a FakeSettingsStore through set, call LoadConfig and compare
// fields; set does not count as a write, so the store's writes list shows just what the tested
// code wrote. LoadConfig returns false when no usable folder count is stored, and the state is
// then reset instead of loaded. One test repeats the trip with QtSettingsStore, which needs its
// environment variable set before the store is made.
void fill(FakeSettingsStore& store, const QString& section, const Entries& entries)
{
    for (const auto& [key, value] : entries) store.set(section, key, value);
}

// A state that differs from every reset value, so a field LoadConfig forgets shows up.
codeMain dirtyState()
{
    // 7 is neither a reset value, nor a default, nor a value stored by the tests that start from
    // here, so a 7 left over means the field was skipped. StayOnTop is left out because its rule
    // differs: tests that depend on its starting value set it themselves.
    codeMain state;
    state.TempFolder = {"/old/"};
    state.FolderCount = 1;
    state.Validate = 7;
    state.SoundEnabled = 7;
    state.SoundFile = "/old.wav";
    state.ShortTimerConst = 7;
    state.LongTimerConst = 7;
    state.LongTimerFileCount = 7;
    state.Exclusion = {"old"};
    state.ExclusionCount = 1;
    state.Boot = 7;
    state.KeepOpenFiles = 7;
    state.KeepNewerThanMinutes = 7;
    state.FoundFolders = {"/old/a/"};
    state.FoundFiles = {"/old/a/b"};
    return state;
}

}  // namespace

// A missing count and a count of "0" must behave alike, so both run with StayOnTop starting as
// false and as true, four runs in all.
TEST(LoadConfig, EmptyOrZeroCountStoreResetsEverythingButStayOnTop)
{
    for (const std::optional<QString>& folderCount : {std::optional<QString>{}, std::optional<QString>{"0"}}) {
        for (const bool stayOnTop : {false, true}) {
            FakeSettingsStore store;
            // Everything but the count is present: none of it may be read.
            fill(store, keys::Options,
                 {{"TempFolder1", "/t/"},
                  {"Validate", "1"},
                  {"SoundEnabled", "1"},
                  {"SoundFile", "/s.wav"},
                  {"ShortTimerConst", "2000"},
                  {"ExclusionCount", "1"},
                  {"Exclusion1", "tmp"},
                  {"Boot", "1"},
                  {"KeepOpenFiles", "0"},
                  {"KeepNewerThanMinutes", "5"}});
            // The store holds the opposite of the state's value: with stayOnTop true it holds "0",
            // so reading the key by mistake would turn the field false and fail the check below.
            store.set(keys::StatusWindow, keys::StayOnTop, stayOnTop ? "0" : "1");
            if (folderCount) store.set(keys::Options, keys::FolderCount, *folderCount);

            codeMain state = dirtyState();
            state.StayOnTop = stayOnTop;
            EXPECT_FALSE(LoadConfig(state, store));
            EXPECT_EQ(state.StayOnTop, stayOnTop) << "StayOnTop is neither reset nor read";
            EXPECT_TRUE(state.TempFolder.isEmpty());
            EXPECT_EQ(state.FolderCount, 0);
            // Reset values are not the defaults of missing keys: without a folder count Validate
            // becomes 0 and the timers 0, while a configured store that lacks these keys gives 1,
            // 10000 and 30000.
            EXPECT_EQ(state.Validate, 0);
            EXPECT_EQ(state.SoundEnabled, 0);
            EXPECT_TRUE(state.SoundFile.isEmpty());
            EXPECT_EQ(state.ShortTimerConst, 0);
            EXPECT_EQ(state.LongTimerConst, 0);
            EXPECT_EQ(state.LongTimerFileCount, 0);
            EXPECT_TRUE(state.Exclusion.isEmpty());
            EXPECT_EQ(state.ExclusionCount, 0);
            EXPECT_EQ(state.Boot, 0);
            // The one number here that resets to 1. The store says "0" and the dirty state 7, so a
            // 1 can come from neither of them.
            EXPECT_EQ(state.KeepOpenFiles, 1) << "open files stay unless the user said otherwise";
            EXPECT_EQ(state.KeepNewerThanMinutes, 0);
            // Results of an earlier scan go too, since they belong to folders that are no longer
            // configured.
            EXPECT_TRUE(state.FoundFolders.empty());
            EXPECT_TRUE(state.FoundFiles.empty());
        }
    }
}

// Each stored value differs from the dirty state, so a field that keeps its old content fails its
// check.
TEST(LoadConfig, FullStoreLoadsEveryField)
{
    FakeSettingsStore store;
    fill(store, keys::Options,
         {{"FolderCount", "2"},
          {"TempFolder1", "/tmp/a b/"},
          {"TempFolder2", "/var/tmp/ü/"},
          {"Validate", "0"},
          {"SoundEnabled", "1"},
          {"SoundFile", "/snd/done.WAV"},
          {"ShortTimerConst", "65000"},
          {"LongTimerConst", "1000"},
          {"LongTimerFileCount", "32760"},
          {"ExclusionCount", "2"},
          {"Exclusion1", "log"},
          {"Exclusion2", "tmp"},
          {"Boot", "1"},
          {"KeepOpenFiles", "0"},
          {"KeepNewerThanMinutes", "90"}});
    // StayOnTop lives in the StatusWindow section, apart from the other keys, and so needs its own
    // call.
    store.set(keys::StatusWindow, keys::StayOnTop, "1");

    codeMain state = dirtyState();
    ASSERT_TRUE(LoadConfig(state, store));
    EXPECT_EQ(state.TempFolder, (QStringList{"/tmp/a b/", "/var/tmp/ü/"}));
    EXPECT_EQ(state.FolderCount, 2);
    EXPECT_EQ(state.Validate, 0);
    EXPECT_EQ(state.SoundEnabled, 1);
    EXPECT_EQ(state.SoundFile, "/snd/done.WAV");
    // 65000 is above 32767, the largest signed 16-bit number; squeezed into 16 bits it would read
    // as 65000 - 65536 = -536.
    EXPECT_EQ(state.ShortTimerConst, 65000) << "65 seconds must not wrap to a negative number";
    EXPECT_EQ(state.LongTimerConst, 1000);
    EXPECT_EQ(state.LongTimerFileCount, 32760);
    EXPECT_EQ(state.Exclusion, (QStringList{"log", "tmp"}));
    EXPECT_EQ(state.ExclusionCount, 2);
    EXPECT_EQ(state.Boot, 1);
    EXPECT_EQ(state.KeepOpenFiles, 0);
    EXPECT_EQ(state.KeepNewerThanMinutes, 90);
    EXPECT_TRUE(state.StayOnTop);
    // A successful load also drops the found lists, as the old results need not match the folders
    // just loaded.
    EXPECT_TRUE(state.FoundFolders.empty());
    EXPECT_TRUE(state.FoundFiles.empty());
    EXPECT_TRUE(store.writes.isEmpty()) << "loading never writes";
}

TEST(LoadConfig, MissingKeysAfterTheCountReadTheirDefaults)
{
    FakeSettingsStore store;
    fill(store, keys::Options, {{"FolderCount", "2"}, {"TempFolder1", "/a/"}});  // TempFolder2 missing
    codeMain state = dirtyState();
    state.StayOnTop = true;
    ASSERT_TRUE(LoadConfig(state, store));
    // The count decides the length of the list. The missing TempFolder2 becomes an empty entry, so
    // FolderCount and the list size stay equal and later entries would keep their positions.
    EXPECT_EQ(state.TempFolder, (QStringList{"/a/", ""}));
    EXPECT_EQ(state.Validate, 1);
    EXPECT_EQ(state.SoundEnabled, 0);
    // Sound is off by default, so the file key is not looked up and the field stays empty; the
    // "<None>" default appears only when sound is on.
    EXPECT_TRUE(state.SoundFile.isEmpty());
    EXPECT_EQ(state.ShortTimerConst, 10000);
    EXPECT_EQ(state.LongTimerConst, 30000);
    EXPECT_EQ(state.LongTimerFileCount, 250);
    EXPECT_EQ(state.ExclusionCount, 0);
    EXPECT_TRUE(state.Exclusion.isEmpty());
    EXPECT_EQ(state.Boot, 0);
    EXPECT_EQ(state.KeepOpenFiles, 1);
    EXPECT_EQ(state.KeepNewerThanMinutes, 0);
    // Unlike the run without a folder count, which leaves StayOnTop alone, a load that goes ahead
    // overwrites the earlier true.
    EXPECT_FALSE(state.StayOnTop) << "a missing StayOnTop reads as \"0\" once a folder is configured";
}

TEST(LoadConfig, ReadsExactlyCountEntriesAndIgnoresStaleOnes)
{
    FakeSettingsStore store;
    store.set(keys::Options, "FolderCount", "3");
    // Keys are numbered from 1 while the lists start at 0. Four folders are stored against a count
    // of 3, so TempFolder4 must not turn up. The section holds 8 keys, so the bound on counts
    // plays no part here.
    for (int n = 1; n <= 4; ++n) store.set(keys::Options, keys::numbered("TempFolder", n), QString("/t/%1/").arg(n));
    store.set(keys::Options, "ExclusionCount", "1");
    store.set(keys::Options, "Exclusion1", "bak");
    store.set(keys::Options, "Exclusion2", "stale");
    codeMain state;
    ASSERT_TRUE(LoadConfig(state, store));
    EXPECT_EQ(state.TempFolder, (QStringList{"/t/1/", "/t/2/", "/t/3/"}));
    EXPECT_EQ(state.Exclusion, (QStringList{"bak"}));
}

// The file is looked up after SoundEnabled has been turned into a number, so text that falls back
// to 0 leaves the file out as well.
TEST(LoadConfig, SoundFileIsReadOnlyWhenSoundIsEnabled)
{
    struct Case {
        const char* soundEnabled;  // nullptr: missing
        const char* soundFile;     // nullptr: missing
        int expectedEnabled;
        QString expectedFile;
    };
    // The number is kept as stored: "-1" enables sound and stays -1 rather than becoming 1. With
    // sound on and no file key, the file reads as "<None>", not as an empty string.
    const std::vector<Case> cases = {
        {"0", "/snd/a.wav", 0, ""},   {nullptr, "/snd/a.wav", 0, ""},         {"1", "/snd/a.wav", 1, "/snd/a.wav"},
        {"1", nullptr, 1, "<None>"},  {"-1", "/snd/b.wav", -1, "/snd/b.wav"},  // any non-zero number enables it
        {"yes", "/snd/c.wav", 0, ""},                                          // not a number: the default "0"
    };
    for (const Case& c : cases) {
        FakeSettingsStore store;
        fill(store, keys::Options, {{"FolderCount", "1"}, {"TempFolder1", "/t/"}});
        // A null pointer leaves the key out of the store altogether, which is a different case
        // from storing an empty string.
        if (c.soundEnabled) store.set(keys::Options, keys::SoundEnabled, c.soundEnabled);
        if (c.soundFile) store.set(keys::Options, keys::SoundFile, c.soundFile);
        // The dirty state holds "/old.wav", so the rows that expect an empty file also prove that
        // the old name was cleared.
        codeMain state = dirtyState();
        ASSERT_TRUE(LoadConfig(state, store));
        EXPECT_EQ(state.SoundEnabled, c.expectedEnabled) << (c.soundEnabled ? c.soundEnabled : "(missing)");
        EXPECT_EQ(state.SoundFile, c.expectedFile) << (c.soundEnabled ? c.soundEnabled : "(missing)");
    }
}

TEST(LoadConfig, StayOnTopReadsAsANonZeroNumber)
{
    struct Case {
        const char* stored;  // nullptr: missing
        bool expected;
    };
    // StayOnTop accepts fractions, so "2.5" is true, whereas the whole-number fields treat such
    // text as unreadable and take their default. Words, including "true", are no numbers and give
    // false.
    const std::vector<Case> cases = {
        {"1", true},    {"0", false},  {nullptr, false}, {"-1", true},    {" 1 ", true},
        {"0.0", false}, {"2.5", true}, {"", false},      {"true", false}, {"nan", false},
    };
    for (const Case& c : cases) {
        FakeSettingsStore store;
        fill(store, keys::Options, {{"FolderCount", "1"}, {"TempFolder1", "/t/"}});
        if (c.stored) store.set(keys::StatusWindow, keys::StayOnTop, c.stored);
        codeMain state;
        // Starting from the opposite of the expected value makes a row fail if LoadConfig leaves
        // the field untouched.
        state.StayOnTop = !c.expected;
        ASSERT_TRUE(LoadConfig(state, store));
        EXPECT_EQ(state.StayOnTop, c.expected) << (c.stored ? c.stored : "(missing)");
    }
}

// Text no writer of ours produces: counts are bounded, numbers fall back to their defaults.
TEST(LoadConfig, BadCountsAreBounded)
{
    // An unreadable or negative folder count acts like 0 and ends the load, while a bad exclusion
    // count only empties the exclusions. A count that is too large is cut to the number of keys in
    // the section.
    struct Case {
        QString folderCount;
        QString exclusionCount;
        int expectedFolders;  // -1: LoadConfig returns false
        int expectedExclusions;
    };
    // The section below holds 6 keys besides the two counts, 8 in all.
    const std::vector<Case> cases = {
        {"abc", "1", -1, 0},
        {"-3", "1", -1, 0},
        {"", "1", -1, 0},
        {"2x", "1", -1, 0},
        {"1.5", "1", -1, 0},
        {"2", "-1", 2, 0},
        {"2", "many", 2, 0},
        {"2", "99999", 2, 8},
        {"32767", "2", 8, 2},
        {"99999999999999999999", "2", -1, 0},  // beyond 64 bits: not a number
        {"9223372036854775807", "2", 8, 2},
        {" 2 ", " 1 ", 2, 1},  // spaces around a number are harmless
    };
    for (const Case& c : cases) {
        FakeSettingsStore store;
        fill(store, keys::Options,
             {{"FolderCount", c.folderCount},
              {"TempFolder1", "/a/"},
              {"TempFolder2", "/b/"},
              {"TempFolder3", "/c/"},
              {"ExclusionCount", c.exclusionCount},
              {"Exclusion1", "x"},
              {"Exclusion2", "y"},
              {"Boot", "0"}});
        codeMain state;
        // The bound has to apply before the count is narrowed to int: 9223372036854775807 cut to
        // 32 bits would become -1 and look like a bad count, but the row expects 8 folders.
        const bool loaded = LoadConfig(state, store);
        const std::string label = (c.folderCount + " / " + c.exclusionCount).toStdString();
        // No exclusions are checked for these rows, and their expectedExclusions is not used. The
        // fields checked must hold their reset values.
        if (c.expectedFolders < 0) {
            EXPECT_FALSE(loaded) << label;
            EXPECT_EQ(state.FolderCount, 0) << label;
            EXPECT_TRUE(state.TempFolder.isEmpty()) << label;
            continue;
        }
        ASSERT_TRUE(loaded) << label;
        EXPECT_EQ(state.FolderCount, c.expectedFolders) << label;
        // With a count of 32767 the list has 8 entries although only three folder keys exist; list
        // and count must agree even when the bound exceeds the real entries.
        EXPECT_EQ(state.TempFolder.size(), c.expectedFolders) << label;
        EXPECT_EQ(state.ExclusionCount, c.expectedExclusions) << label;
        EXPECT_EQ(state.Exclusion.size(), c.expectedExclusions) << label;
    }
}

TEST(LoadConfig, BadNumbersReadTheirDefaults)
{
    struct Case {
        QString key;
        QString stored;
        // A pointer to member lets each row name the field it checks, so one loop covers all these
        // keys. It fits int fields only.
        int codeMain::*field;
        int expected;
    };
    // Two kinds of excess differ: 3000000000 does not fit an int (at most 2147483647) and reads as
    // the default 250, while 600000 minutes does fit and is lowered to the limit of 525600.
    const std::vector<Case> cases = {
        {"Validate", "x", &codeMain::Validate, 1},
        {"Validate", "", &codeMain::Validate, 1},
        {"Validate", "0", &codeMain::Validate, 0},
        {"SoundEnabled", "on", &codeMain::SoundEnabled, 0},
        {"LongTimerFileCount", "lots", &codeMain::LongTimerFileCount, 250},
        {"LongTimerFileCount", "12.5", &codeMain::LongTimerFileCount, 250},
        {"LongTimerFileCount", "40000", &codeMain::LongTimerFileCount, 40000},     // no 16-bit limit
        {"LongTimerFileCount", "3000000000", &codeMain::LongTimerFileCount, 250},  // beyond the field
        {"LongTimerFileCount", "0", &codeMain::LongTimerFileCount, 0},
        {"Boot", "maybe", &codeMain::Boot, 0},
        {"Boot", "1", &codeMain::Boot, 1},
        {"KeepOpenFiles", "perhaps", &codeMain::KeepOpenFiles, 1},
        {"KeepOpenFiles", "0", &codeMain::KeepOpenFiles, 0},
        {"KeepNewerThanMinutes", "soon", &codeMain::KeepNewerThanMinutes, 0},
        {"KeepNewerThanMinutes", "-5", &codeMain::KeepNewerThanMinutes, 0},
        {"KeepNewerThanMinutes", "1440", &codeMain::KeepNewerThanMinutes, 1440},
        {"KeepNewerThanMinutes", "600000", &codeMain::KeepNewerThanMinutes, 525600},  // one year at most
    };
    for (const Case& c : cases) {
        FakeSettingsStore store;
        // The folder count and one folder are needed in each row, as LoadConfig would otherwise
        // return false before reading the key under test.
        fill(store, keys::Options, {{"FolderCount", "1"}, {"TempFolder1", "/t/"}, {c.key, c.stored}});
        codeMain state;
        ASSERT_TRUE(LoadConfig(state, store));
        EXPECT_EQ(state.*c.field, c.expected) << (c.key + "=" + c.stored).toStdString();
    }
}

TEST(LoadConfig, IntervalsThatDoNotParseOrAreNotPositiveReadTheirDefaults)
{
    // Both timers get the same text but have separate expectations, because their defaults differ:
    // 10000 for the short one and 30000 for the long one.
    struct Case {
        QString stored;
        std::int32_t expectedShort;
        std::int32_t expectedLong;
    };
    // A positive value below 1000 is raised to 1000, but zero and negative values take the default
    // instead: "1" gives 1000 for both timers, "0" gives 10000 and 30000.
    const std::vector<Case> cases = {
        {"65000", 65000, 65000},
        {"1000", 1000, 1000},
        {"999", 1000, 1000},  // below the dialog's one second
        {"1", 1000, 1000},
        {"2147483647", 2147483647, 2147483647},
        {"2147483648", 10000, 30000},  // beyond 32 bits
        {"0", 10000, 30000},           // a zero interval would spin
        {"-5000", 10000, 30000},
        {"ten", 10000, 30000},
        {"", 10000, 30000},
        {"5000ms", 10000, 30000},
    };
    for (const Case& c : cases) {
        FakeSettingsStore store;
        fill(store, keys::Options,
             {{"FolderCount", "1"},
              {"TempFolder1", "/t/"},
              {"ShortTimerConst", c.stored},
              {"LongTimerConst", c.stored}});
        codeMain state;
        ASSERT_TRUE(LoadConfig(state, store));
        EXPECT_EQ(state.ShortTimerConst, c.expectedShort) << c.stored.toStdString();
        EXPECT_EQ(state.LongTimerConst, c.expectedLong) << c.stored.toStdString();
    }
}

TEST(WriteFolderList, WritesCountThenEntriesAndLeavesHigherKeys)
{
    FakeSettingsStore store;
    // Seeded with set, so this older entry does not show up among the recorded writes compared
    // below.
    store.set(keys::Options, "TempFolder3", "/stale/");
    codeMain state;
    state.TempFolder = {"/a/", "/b c/"};
    state.FolderCount = 2;
    WriteFolderList(state, store);
    // The comparison covers order as well as content: the count comes first, then the entries from
    // 1 upwards, and nothing else is written or cleared.
    const QVector<FakeSettingsStore::Write> expected = {
        {keys::Options, "FolderCount", "2"},
        {keys::Options, "TempFolder1", "/a/"},
        {keys::Options, "TempFolder2", "/b c/"},
    };
    EXPECT_EQ(store.writes, expected);
    EXPECT_EQ(store.value(keys::Options, "TempFolder3"), "/stale/");

    // The leftover TempFolder3 does no harm on reading, because the count of 2 stops the load
    // after TempFolder2.
    codeMain reloaded;
    ASSERT_TRUE(LoadConfig(reloaded, store));
    EXPECT_EQ(reloaded.TempFolder, state.TempFolder);
}

// The real store in a temporary XDG_CONFIG_HOME (the only QSettings of this process, so the
// folder is set before QSettings first looks at it): what the options dialog writes, in its
// order, loads back unchanged, and the count bound counts the keys of the real file.
TEST(LoadConfig, RealStoreRoundTrip)
{
    // Declared before the store so that it is destroyed after it: the folder must exist for as
    // long as the store may still use its file.
    const QTemporaryDir configHome;
    ASSERT_TRUE(configHome.isValid());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(configHome.path()));
    scratchwell::QtSettingsStore store;
    // Stops the test before the first write if the settings file lies outside the temporary
    // folder, so that the user's own configuration is not changed.
    ASSERT_TRUE(store.fileName(keys::Application).startsWith(configHome.path()));
    const auto write = [&store](const QString& key, const QString& value) {
        store.write(keys::Application, keys::Options, key, value);
    };
    write("FolderCount", "2");
    // Commas, semicolons, equals signs and non-ASCII letters test the escaping: QSettings takes an
    // unquoted comma in an INI value as a list separator, which would break the path apart.
    write("TempFolder1", "/tmp/a,b c/");
    write("TempFolder2", "/tmp/ünï=x;y/");
    write("Validate", "1");
    write("SoundEnabled", "1");
    write("SoundFile", "/snd/a, b.wav");
    write("ShortTimerConst", "65000");
    write("LongTimerConst", "30000");
    write("LongTimerFileCount", "250");
    write("ExclusionCount", "1000");  // more than the section holds
    write("Exclusion1", "log");
    write("Boot", "0");
    store.write(keys::Application, keys::StatusWindow, keys::StayOnTop, "1");

    codeMain state;
    ASSERT_TRUE(LoadConfig(state, store));
    EXPECT_EQ(state.TempFolder, (QStringList{"/tmp/a,b c/", "/tmp/ünï=x;y/"}));
    EXPECT_EQ(state.SoundFile, "/snd/a, b.wav");
    EXPECT_EQ(state.ShortTimerConst, 65000);
    // The 12 are the keys written to Options, with FolderCount and ExclusionCount themselves
    // included. StayOnTop is in another section and does not count, or the bound would be 13.
    EXPECT_EQ(state.ExclusionCount, 12) << "bounded by the 12 keys of the section";
    // Only the first exclusion was written, so it is the only one with text to compare.
    EXPECT_EQ(state.Exclusion.value(0), "log");
    EXPECT_TRUE(state.StayOnTop);
}

// FolderCount, not the list's size, sets how many entries are written, so a count of 2 with one
// folder must still produce a second key.
TEST(WriteFolderList, CountAheadOfTheListWritesEmptyEntries)
{
    FakeSettingsStore store;
    codeMain state;
    state.TempFolder = {"/a/"};
    state.FolderCount = 2;  // never read past the list
    WriteFolderList(state, store);
    EXPECT_EQ(store.value(keys::Options, "TempFolder1"), "/a/");
    // Asking for the key itself shows that it was written; an empty value alone would not tell a
    // written entry from an absent one.
    EXPECT_TRUE(store.contains(keys::Options, "TempFolder2"));
    EXPECT_EQ(store.value(keys::Options, "TempFolder2"), "");
}
