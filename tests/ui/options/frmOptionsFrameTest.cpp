// SPDX-License-Identifier: GPL-3.0-or-later
// The dialog's frame: design state, both modes, the missing-folder check, OK's checks, the
// order of the saved keys, the autostart entry and which events count as a change.
#include "BusyPointer.h"
#include "OptionsHarness.h"
#include "XdgAutostartStore.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <functional>
#include "SpinScrollBar.h"

using namespace scratchwell;
using namespace scratchwell::testing;
using Write = fakes::FakeSettingsStore::Write;

namespace {

// Builds an expected settings write in the Options section, so that a test can list key and value
// pairs and compare them with what the fake store recorded.
Write option(const QString& key, const QString& value)
{
    return {keys::Options, key, value};
}

// One gesture of the change-tracking table. It runs on a dialog that openForChanges has already
// filled, where OK starts disabled.
struct ChangeCase {
    const char* name;
    // Gets the harness by reference and captures nothing, so the shared table carries no state
    // from one test row to the next.
    std::function<void(OptionsHarness&)> act;
    // Whether OK must be enabled after the gesture, since OK's state is how the tests read the
    // dialog's change mark.
    bool marksChange;
};

// Normal mode with one folder, one exclusion and a sound file, so every control can act.
void openForChanges(OptionsHarness& h)
{
    // folder() makes the directory on disk, so no question about a missing folder comes up while
    // opening. The same name is used again later as the duplicate that the dialog must refuse.
    h.storeFolders({h.folder(QStringLiteral("watched"))});
    h.storeExclusions({QStringLiteral("bak")});
    // With sound off, the Pick, Play and Stop buttons are disabled and the clicks in the sound
    // cases would do nothing.
    h.storeOption(keys::SoundEnabled, QStringLiteral("1"));
    h.storeOption(keys::SoundFile, QStringLiteral("/snd/ding.wav"));
    // Must come last: openNormal loads the stored settings into the state once, so anything stored
    // after it would not reach the controls.
    h.openNormal();
}

// Selects the top row of a list, which is what enables that list's Remove button. The page is
// brought into view first because pages out of view are disabled.
void selectFirst(OptionsHarness& h, const QString& list)
{
    auto* widget = h.child<QListWidget>(list);
    h.showPageOf(widget);
    widget->setCurrentRow(0);
}

// The table behind changeTracking and its data function. Being a local static it is built on the
// first call and then shared, so an index handed out by the data function still names the same
// case when the test runs.
const std::vector<ChangeCase>& changeCases()
{
    static const std::vector<ChangeCase> cases{
        {"folder add",
         [](OptionsHarness& h) {
             // The answer has to be queued before the click, because the dialog asks for the
             // folder while it handles the click. The cancelled case below queues nothing, which
             // stands for a user who closes the picker.
             h.fakes.dialogs.folderAnswers << h.folder("other");
             h.click("tbFolder_btnAdd");
         },
         true},
        {"folder add cancelled", [](OptionsHarness& h) { h.click("tbFolder_btnAdd"); }, false},
        {"folder add refused then cancelled",
         [](OptionsHarness& h) {
             // This is the folder that is already in the list, so it is refused. The queue is then
             // empty, the next question counts as cancelled, and the list ends as it began: no
             // change.
             h.fakes.dialogs.folderAnswers << h.folder("watched");
             h.click("tbFolder_btnAdd");
         },
         false},
        {"folder select", [](OptionsHarness& h) { selectFirst(h, "tbFolder_FolderList"); }, false},
        {"folder remove",
         [](OptionsHarness& h) {
             // Remove is disabled until a row is selected, so the click below would do nothing
             // without this step.
             selectFirst(h, "tbFolder_FolderList");
             h.click("tbFolder_btnRemove");
         },
         true},
        {"folder clear", [](OptionsHarness& h) { h.click("tbFolder_btnClear"); }, true},
        {"validate click", [](OptionsHarness& h) { h.click("tbFolder_chkValidate"); }, true},
        {"exclusion add",
         [](OptionsHarness& h) {
             h.fakes.dialogs.inputAnswers << "tmp";
             h.click("tbEx_btnAdd");
         },
         true},
        {"exclusion add cancelled", [](OptionsHarness& h) { h.click("tbEx_btnAdd"); }, false},
        {"exclusion add refused then cancelled",
         [](OptionsHarness& h) {
             // "bak" is already listed by openForChanges. As with the duplicate folder, the
             // refusal is followed by an empty answer queue and so by a cancel.
             h.fakes.dialogs.inputAnswers << "bak";
             h.click("tbEx_btnAdd");
         },
         false},
        {"exclusion select", [](OptionsHarness& h) { selectFirst(h, "tbEx_ExList"); }, false},
        {"exclusion remove",
         [](OptionsHarness& h) {
             selectFirst(h, "tbEx_ExList");
             h.click("tbEx_btnRemove");
         },
         true},
        {"exclusion clear", [](OptionsHarness& h) { h.click("tbEx_btnClear"); }, true},
        {"sound box click", [](OptionsHarness& h) { h.click("tbSound_chkSound"); }, true},
        {"sound text typed",
         [](OptionsHarness& h) {
             // Typing goes through real key events, which a disabled widget ignores, so the Sounds
             // page has to be in view first.
             auto* box = h.child<QLineEdit>("tbSound_txtSound");
             h.showPageOf(box);
             QTest::keyClicks(box, "x");
         },
         true},
        {"sound pick",
         [](OptionsHarness& h) {
             h.fakes.dialogs.fileAnswers << QString("/snd/b.wav");
             h.click("tbSound_btnSelect");
         },
         true},
        {"sound pick not wave",
         [](OptionsHarness& h) {
             // A file that is not a wave still counts as a change here. Whether the sound text is
             // acceptable is judged again when OK is pressed, see okChecks.
             h.fakes.dialogs.fileAnswers << QString("/snd/b.mp3");
             h.click("tbSound_btnSelect");
         },
         true},
        {"sound pick cancelled", [](OptionsHarness& h) { h.click("tbSound_btnSelect"); }, false},
        {"play", [](OptionsHarness& h) { h.click("tbSound_btnPlay"); }, false},
        {"stop", [](OptionsHarness& h) { h.click("tbSound_btnStop"); }, false},
        {"tab switch", [](OptionsHarness& h) { h.child<QTabWidget>("tbsOptions")->setCurrentIndex(4); }, false},
        {"short scroll",
         [](OptionsHarness& h) {
             // triggerAction moves the bar without a mouse event, so unlike the clicked controls
             // it does not need its page in view.
             h.child<SpinScrollBar>("tbTime_ShortScroll")->triggerAction(QScrollBar::SliderSingleStepAdd);
         },
         true},
        {"long scroll",
         [](OptionsHarness& h) {
             // A page step down marks a change only if the bar really moves, so the long time
             // loaded by default has to lie above the bar's minimum.
             h.child<SpinScrollBar>("tbTime_LongScroll")->triggerAction(QScrollBar::SliderPageStepSub);
         },
         true},
        {"file count scroll",
         [](OptionsHarness& h) {
             h.child<SpinScrollBar>("tbTime_NumScroll")->triggerAction(QScrollBar::SliderSingleStepAdd);
         },
         true},
        {"short text", [](OptionsHarness& h) { h.child<QLineEdit>("tbTime_txtShortSec")->setText("12"); }, true},
        {"long text", [](OptionsHarness& h) { h.child<QLineEdit>("tbTime_txtLongSec")->setText("40"); }, true},
        {"file count text", [](OptionsHarness& h) { h.child<QLineEdit>("tbTime_txtNumFiles")->setText("300"); }, true},
        {"boot click", [](OptionsHarness& h) { h.click("tbBoot_chkBoot"); }, true},
        {"keep open click", [](OptionsHarness& h) { h.click("tbKeep_chkOpen"); }, true},
        {"keep minutes step",
         [](OptionsHarness& h) {
             // No minutes are stored by openForChanges, so the box starts at 0, shown as "off",
             // and a step up gives it a new value.
             auto* box = h.child<QSpinBox>("tbKeep_txtMinutes");
             h.showPageOf(box);
             box->stepUp();
         },
         true},
        {"keep minutes typed",
         [](OptionsHarness& h) {
             auto* box = h.child<QSpinBox>("tbKeep_txtMinutes");
             h.showPageOf(box);
             // At 0 the box shows the word "off". Selecting it all lets the typed digits replace
             // the word instead of being added to it.
             box->selectAll();
             QTest::keyClicks(box, "15");
         },
         true},
        {"keep tab switch", [](OptionsHarness& h) { h.child<QTabWidget>("tbsOptions")->setCurrentIndex(5); }, false},
    };
    return cases;
}

}  // namespace

// Tests of the options dialog run against fakes. Each test builds its own OptionsHarness, so
// settings, queued answers and recorded calls do not leak from one row to the next. What does
// outlive a row belongs to the whole process, such as PATH, and the test that alters it puts it
// back. A slot with the suffix _data supplies the rows of the slot it is named after, and QFETCH
// reads them by column name, so names and types must agree in both.
class frmOptionsFrameTest final : public QObject {
    Q_OBJECT

private slots:
    void designControls_data();
    void designControls();
    void tabsAndPages();
    void fonts();
    void firstRunDesignValues();
    void firstRunExitEndsWithoutWrites_data();
    void firstRunExitEndsWithoutWrites();
    void firstRunCloseBoxSavesNothing();
    void normalModeFillsFromState();
    void validateShowsStoredValue_data();
    void validateShowsStoredValue();
    void missingFoldersAskedAndRemovedOneByOne();
    void removingEveryFolderLeavesOkRefused();
    void stayOnTopLiftedWhileOpen_data();
    void stayOnTopLiftedWhileOpen();
    void okChecks_data();
    void okChecks();
    void saveWritesKeysInOrder();
    void shrinkingListLeavesStaleKeys();
    void autostartOnOk_data();
    void autostartOnOk();
    void autostartOfTheProgramOnPath_data();
    void autostartOfTheProgramOnPath();
    void autostartOnRealConfigFolder();
    void autostartFailureIsTold_data();
    void autostartFailureIsTold();
    void autostartFolderIsAFile();
    void changeTracking_data();
    void changeTracking();
    void execReturns_data();
    void execReturns();
    void keepPage_data();
    void keepPage();
    void keepPageSaysWhenOpenFilesCannotBeSeen_data();
    void keepPageSaysWhenOpenFilesCannotBeSeen();
};

void frmOptionsFrameTest::designControls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("toolTip");
    // The state expected while the control's own page is in view. isEnabled() also takes the
    // parents into account, so on a page out of view every control would read as disabled.
    QTest::addColumn<bool>("enabledInPage");

    // The control's object name doubles as the row's label, so a failing row names the control at
    // fault.
    const auto row = [](const char* name, const char* caption, const char* tip, bool enabled) {
        QTest::newRow(name) << QString(name) << QString(caption) << QString(tip) << enabled;
    };
    // OK starts disabled because nothing has been changed yet.
    row("btnOK", "&OK", "Save changes", false);
    // "E&xit" is the caption of first-run mode; normalModeFillsFromState expects "&Cancel" on the
    // same button.
    row("btnCancel", "E&xit", "Discard changes", true);
    row("tbFolder_btnAdd", "&Add", "Add folder to list", true);
    // Remove and Clear have nothing to act on while the list is empty. The exclusion buttons
    // further down follow the same rule.
    row("tbFolder_btnRemove", "&Remove", "Remove selected folder from list", false);
    row("tbFolder_btnClear", "&Clear", "Clear entire list", false);
    row("tbFolder_chkValidate", "Validate", "Whether Scratchwell should check if specified folders exist on startup",
        true);
    row("tbEx_btnAdd", "&Add", "Add exclusion to list", true);
    row("tbEx_btnRemove", "&Remove", "Remove selected exclusion from list", false);
    row("tbEx_btnClear", "&Clear", "Clear entire list", false);
    row("tbSound_chkSound", "&Enable sound effects", "", true);
    // Pick, Play and Stop depend on the sound box above, which is unchecked in the design state.
    row("tbSound_btnSelect", "P&ick...", "Browse for a soundfile", false);
    row("tbSound_btnPlay", "&Play", "Play selected sound", false);
    row("tbSound_btnStop", "&Stop", "Stop playing sound", false);
    row("tbBoot_chkBoot", "Run Scratchwell every time you start your computer",
        "Wheter Scratchwell should run when Windows start", true);
}

// First-run mode is the design state (but for Exit).
void frmOptionsFrameTest::designControls()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, toolTip);
    QFETCH(bool, enabledInPage);
    OptionsHarness h;
    h.openFirstRun();
    auto* button = h.child<QAbstractButton>(name);
    // Needed before isEnabled() is read. For a control with no Index property on itself or a
    // parent, the search runs out of parents and the current tab stays.
    h.showPageOf(button);
    QCOMPARE(button->text(), caption);
    QCOMPARE(button->toolTip(), toolTip);
    QCOMPARE(button->isEnabled(), enabledInPage);
}

// Checks that the tabs line up with their pages: caption, key, tip, object name and Index property
// must agree at each position.
void frmOptionsFrameTest::tabsAndPages()
{
    OptionsHarness h;
    h.openFirstRun();
    QCOMPARE(h.dialog->windowTitle(), QString("Options"));
    auto* tabs = h.child<QTabWidget>("tbsOptions");
    const QStringList captions{"Folders", "Sounds", "Timing", "Exclusions", "Boot", "Keep"};
    const QStringList tabKeys{"tbFolder", "tbSound", "tbTime", "tbEx", "tbBoot", "tbKeep"};
    const QStringList tips{"Folder options",     "Sound options",       "Timed events options",
                           "Exclusions options", "System Boot Options", "Files and folders still in use"};
    QCOMPARE(tabs->count(), 6);
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(tabs->tabText(i), captions.at(i));
        QCOMPARE(tabs->tabBar()->tabData(i).toString(), tabKeys.at(i));
        QCOMPARE(tabs->tabToolTip(i), tips.at(i));
        QCOMPARE(tabs->widget(i), h.child<QWidget>(QStringLiteral("picOptions%1").arg(i)));
        // The harness relies on this property: showPageOf climbs from a control to the first
        // parent with an Index and makes that the current tab. A page with the wrong number would
        // send clicks to a disabled page.
        QCOMPARE(tabs->widget(i)->property("Index").toInt(), i);
    }
    QCOMPARE(tabs->currentIndex(), 0);
    // Selects each tab in turn and looks at all six pages each time, so that a page left enabled
    // after the switch away from it is found as well.
    for (int selected = 0; selected < 6; ++selected) {
        tabs->setCurrentIndex(selected);
        for (int i = 0; i < 6; ++i) QCOMPARE(tabs->widget(i)->isEnabled(), i == selected);
    }
    // Going back from the last tab to the first must disable the others again, not just moving
    // forward.
    tabs->setCurrentIndex(0);
    for (int i = 1; i < 6; ++i) QVERIFY(!tabs->widget(i)->isEnabled());
    // The default button is the one that Enter presses in a dialog.
    QVERIFY(h.child<QPushButton>("btnOK")->isDefault());
}

// Checks the fonts asked for and the font really used. The sizes differ by level: 12 points on OK,
// 9.75 on the dialog and 8.25 on the pages and their lists.
void frmOptionsFrameTest::fonts()
{
    OptionsHarness h;
    h.openFirstRun();
    const QFont ok = h.child<QPushButton>("btnOK")->font();
    QCOMPARE(ok.family(), QString("Times New Roman"));
    QCOMPARE(ok.pointSizeF(), 12.0);
    QVERIFY(ok.bold());
    // Compared without regard to case, so the test does not depend on how Qt spells the stored
    // substitute.
    QVERIFY(QFont::substitutes("Times New Roman").contains("Liberation Serif", Qt::CaseInsensitive));
    // QFont keeps the family asked for, while QFontInfo reports the one that was found. This line
    // therefore needs Liberation Serif installed on the machine and no real Times New Roman, which
    // would be taken first.
    QCOMPARE(QFontInfo(ok).family(), QString("Liberation Serif"));
    QCOMPARE(h.dialog->font().pointSizeF(), 9.75);
    QCOMPARE(h.child<QWidget>("picOptions0")->font().pointSizeF(), 8.25);
    QCOMPARE(h.child<QListWidget>("tbFolder_FolderList")->font().pointSizeF(), 8.25);
}

void frmOptionsFrameTest::firstRunDesignValues()
{
    OptionsHarness h;
    h.state.Validate = 0;  // first-run mode ignores the state
    h.openFirstRun();
    QCOMPARE(h.child<QListWidget>("tbFolder_FolderList")->count(), 0);
    QCOMPARE(h.child<QListWidget>("tbEx_ExList")->count(), 0);
    QVERIFY(h.child<QCheckBox>("tbFolder_chkValidate")->isChecked());
    QVERIFY(!h.child<QCheckBox>("tbSound_chkSound")->isChecked());
    QCOMPARE(h.child<QLineEdit>("tbSound_txtSound")->text(), QString("<None>"));
    QCOMPARE(h.child<QLineEdit>("tbTime_txtShortSec")->text(), QString("10"));
    QCOMPARE(h.child<QLineEdit>("tbTime_txtLongSec")->text(), QString("30"));
    QCOMPARE(h.child<QLineEdit>("tbTime_txtNumFiles")->text(), QString("250"));
    // Each time has a text box and a bar that must show the same number; the bars are checked
    // apart from the texts because either could be filled without the other.
    QCOMPARE(h.child<SpinScrollBar>("tbTime_ShortScroll")->number(), 10);
    QCOMPARE(h.child<SpinScrollBar>("tbTime_LongScroll")->number(), 30);
    QCOMPARE(h.child<SpinScrollBar>("tbTime_NumScroll")->number(), 250);
    QVERIFY(!h.child<QCheckBox>("tbBoot_chkBoot")->isChecked());
    QVERIFY(h.child<QCheckBox>("tbKeep_chkOpen")->isChecked());
    QCOMPARE(h.child<QSpinBox>("tbKeep_txtMinutes")->value(), 0);
    // The number 0 and the word "off" are the same setting: value() gives the number and text()
    // what the user sees.
    QCOMPARE(h.child<QSpinBox>("tbKeep_txtMinutes")->text(), QString("off"));
    // With the page in view, a disabled frame below can only come from the unchecked sound box and
    // not from the page being out of view.
    h.showPageOf(h.child<QWidget>("tbSound_Frame1"));
    QVERIFY(!h.enabled("tbSound_Frame1"));
    QVERIFY(!h.enabled("tbSound_txtSound"));
    QVERIFY(!h.okEnabled());
    QVERIFY(h.fakes.dialogs.shown.isEmpty());
    // Opening in first-run mode leaves the status window alone.
    QVERIFY(h.status.topMost.isEmpty());
}

void frmOptionsFrameTest::firstRunExitEndsWithoutWrites_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Exit button") << false;
    QTest::newRow("Escape") << true;
}

void frmOptionsFrameTest::firstRunExitEndsWithoutWrites()
{
    QFETCH(bool, escape);
    OptionsHarness h;
    // With this flag on, normal mode would lower and later raise the status window. Setting it
    // gives the check for no such calls below something to catch.
    h.state.StayOnTop = true;
    h.openFirstRun();
    // Adds a folder so that there is an unsaved change which leaving must throw away.
    h.fakes.dialogs.folderAnswers << h.folder("a");
    h.click("tbFolder_btnAdd");
    QVERIFY(h.okEnabled());
    if (escape) QTest::keyClick(h.dialog.get(), Qt::Key_Escape);
    else
        h.click("btnCancel");
    // The fake counts the request to end the program instead of ending it, so the test can go on
    // and look at what was left behind.
    QCOMPARE(h.fakes.programEnd.ends, 1);
    QVERIFY(h.dialog->ExitChosen());
    QVERIFY(h.fakes.settings.writes.isEmpty());
    QVERIFY(h.fakes.autostart.calls.isEmpty());
    QVERIFY(h.status.topMost.isEmpty());  // no unload handling runs
    QVERIFY(!h.dialog->isVisible());
}

// Closing by the window's close box is not the same as Exit: both reject the dialog and save
// nothing, but here the program is not ended and ExitChosen stays false.
void frmOptionsFrameTest::firstRunCloseBoxSavesNothing()
{
    OptionsHarness h;
    h.openFirstRun();
    h.fakes.dialogs.folderAnswers << h.folder("a");
    h.click("tbFolder_btnAdd");
    QVERIFY(h.dialog->close());
    QCOMPARE(h.dialog->result(), int(QDialog::Rejected));
    QCOMPARE(h.fakes.programEnd.ends, 0);
    QVERIFY(!h.dialog->ExitChosen());
    QVERIFY(h.fakes.settings.writes.isEmpty());
    // The first run counts as over even though nothing was saved. After Exit the flag stays true,
    // as execReturns checks.
    QVERIFY(!h.state.FirstRun);
}

void frmOptionsFrameTest::normalModeFillsFromState()
{
    OptionsHarness h;
    const QString b = h.folder("b"), a = h.folder("a");
    // Stored in the order b, a on purpose, and the exclusions as tmp, bak: the lists must come out
    // sorted, not in stored order.
    h.storeFolders({b, a});
    h.storeExclusions({"tmp", "bak"});
    h.storeOption(keys::SoundEnabled, "1");
    h.storeOption(keys::SoundFile, "/Media/Ding.WAV");
    h.storeOption(keys::ShortTimerConst, "10500");
    h.storeOption(keys::LongTimerConst, "65000");
    h.storeOption(keys::LongTimerFileCount, "300");
    h.storeOption(keys::Boot, "1");
    // The pointer is made busy beforehand, so the check after opening shows that the dialog itself
    // sets it back.
    SetBusyPointer(true);
    h.openNormal();
    QVERIFY(!IsBusyPointer());
    QCOMPARE(h.child<QPushButton>("btnCancel")->text(), QString("&Cancel"));
    auto items = [&](const char* list) {
        QStringList out;
        auto* w = h.child<QListWidget>(list);
        for (int i = 0; i < w->count(); ++i) out << w->item(i)->text();
        return out;
    };
    QCOMPARE(items("tbFolder_FolderList"), (QStringList{a, b}));
    QCOMPARE(items("tbEx_ExList"), (QStringList{"bak", "tmp"}));
    h.showPageOf(h.child<QWidget>("tbFolder_btnClear"));
    QVERIFY(h.enabled("tbFolder_btnClear"));
    QVERIFY(!h.enabled("tbFolder_btnRemove"));
    QVERIFY(h.child<QCheckBox>("tbSound_chkSound")->isChecked());
    QCOMPARE(h.child<QLineEdit>("tbSound_txtSound")->text(), QString("/Media/Ding.WAV"));
    h.showPageOf(h.child<QWidget>("tbSound_btnPlay"));
    QVERIFY(h.enabled("tbSound_btnPlay"));
    QVERIFY(h.enabled("tbSound_btnStop"));
    QVERIFY(h.enabled("tbSound_btnSelect"));
    // 10500 milliseconds read as 10.5 seconds in the text, while the bar below holds whole seconds
    // and stands at 10. The long time, 65000, divides evenly and gives 65 in both.
    QCOMPARE(h.child<QLineEdit>("tbTime_txtShortSec")->text(), QString("10.5"));
    QCOMPARE(h.child<SpinScrollBar>("tbTime_ShortScroll")->number(), 10);
    QCOMPARE(h.child<QLineEdit>("tbTime_txtLongSec")->text(), QString("65"));
    QCOMPARE(h.child<SpinScrollBar>("tbTime_LongScroll")->number(), 65);
    QCOMPARE(h.child<QLineEdit>("tbTime_txtNumFiles")->text(), QString("300"));
    QCOMPARE(h.child<SpinScrollBar>("tbTime_NumScroll")->number(), 300);
    h.showPageOf(h.child<QWidget>("tbEx_btnClear"));
    QVERIFY(h.enabled("tbEx_btnClear"));
    QVERIFY(h.child<QCheckBox>("tbBoot_chkBoot")->isChecked());
    // Filling the controls from the state must not count as a change, nor write anything.
    QVERIFY(!h.okEnabled());
    QVERIFY(h.fakes.settings.writes.isEmpty());
}

void frmOptionsFrameTest::validateShowsStoredValue_data()
{
    QTest::addColumn<bool>("firstRun");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("checked");
    QTest::newRow("normal, stored 0") << false << "0" << false;
    QTest::newRow("normal, stored 1") << false << "1" << true;
    // An empty text stands for a key that is not stored at all, which is not the same as a stored
    // empty value.
    QTest::newRow("normal, missing (default 1)") << false << "" << true;
    // First-run mode shows its design value, checked, even though 0 is stored and loaded.
    QTest::newRow("first run") << true << "0" << true;
}

// An OK for any other change must write back the stored Validate, not a forced "1".
void frmOptionsFrameTest::validateShowsStoredValue()
{
    QFETCH(bool, firstRun);
    QFETCH(QString, stored);
    QFETCH(bool, checked);
    OptionsHarness h;
    const QString watched = h.folder("w");
    h.storeFolders({watched});
    if (!stored.isEmpty()) h.storeOption(keys::Validate, stored);
    if (firstRun) {
        // openFirstRun does not load the settings, so it is done here. That way the state holds
        // the stored 0 and the test shows that the dialog ignores it.
        LoadConfig(h.state, h.fakes.settings);
        h.openFirstRun();
        // OK refuses an empty folder list, and the first run starts with one.
        h.fakes.dialogs.folderAnswers << watched;
        h.click("tbFolder_btnAdd");
    } else {
        h.openNormal();
    }
    QCOMPARE(h.child<QCheckBox>("tbFolder_chkValidate")->isChecked(), checked);
    // In the first run, adding the folder has already enabled OK; in normal mode nothing has been
    // changed so far.
    QVERIFY(!h.okEnabled() || firstRun);
    // A change that has nothing to do with Validate, just to enable OK, so that the value saved
    // below is the one the box was filled with.
    h.click("tbBoot_chkBoot");
    h.click("btnOK");
    QCOMPARE(h.fakes.settings.value(keys::Options, keys::Validate), QString(checked ? "1" : "0"));
}

void frmOptionsFrameTest::missingFoldersAskedAndRemovedOneByOne()
{
    OptionsHarness h;
    const QString a = h.folder("A", false), b = h.folder("B", false);
    h.storeFolders({a, b});
    // Answers for three questions about two missing folders: keep A, remove B, keep A. After a
    // removal the check starts again from the first folder, which is why A is asked about twice.
    h.fakes.dialogs.messageAnswers << MessageAnswer::No << MessageAnswer::Yes << MessageAnswer::No;
    h.openNormal();

    const auto question = [](QString folder) {
        // The stored path ends with "/", but the question shows it without.
        folder.chop(1);
        return folder +
               "\n\nThis folder no longer exist.\nDo you want to remove it from the specified temporary folders?";
    };
    const auto shown = h.fakes.dialogs.messages();
    QCOMPARE(shown.size(), 3);
    const QStringList asked{question(a), question(b), question(a)};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(shown.at(i).text, asked.at(i));
        QCOMPARE(shown.at(i).title, QString("Scratchwell - Important:"));
        QCOMPARE(shown.at(i).icon, MessageIcon::Information);
        QCOMPARE(shown.at(i).buttons, MessageButtons::YesNo);
    }
    QVERIFY(!shown.at(0).text.contains("//"));
    // Stored at once, before the dialog shows; the former last key stays.
    QCOMPARE(h.fakes.settings.writes, (QVector<Write>{option("FolderCount", "1"), option("TempFolder1", a)}));
    // A removal deletes no key. FolderCount is now 1, so the old TempFolder2 is left over but no
    // longer read as part of the list.
    QCOMPARE(h.fakes.settings.value(keys::Options, "TempFolder2"), b);
    QCOMPARE(h.state.FolderCount, 1);
    QCOMPARE(h.state.TempFolder, QStringList{a});
    auto* list = h.child<QListWidget>("tbFolder_FolderList");
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), a);
    // The removal is already stored, so it is not a pending change for OK.
    QVERIFY(!h.okEnabled());

    // Cancel does not undo the removal.
    h.click("btnCancel");
    // Still the two writes made while opening: Cancel adds none and takes none back.
    QCOMPARE(h.fakes.settings.writes.size(), 2);
    QCOMPARE(h.fakes.settings.value(keys::Options, "FolderCount"), QString("1"));
}

void frmOptionsFrameTest::removingEveryFolderLeavesOkRefused()
{
    OptionsHarness h;
    h.storeFolders({h.folder("gone", false)});
    // One answer is enough: after the Yes no folder is left to ask about.
    h.fakes.dialogs.messageAnswers << MessageAnswer::Yes;
    h.openNormal();
    QCOMPARE(h.child<QListWidget>("tbFolder_FolderList")->count(), 0);
    QCOMPARE(h.fakes.settings.writes, (QVector<Write>{option("FolderCount", "0")}));
    // The removal does not enable OK, so another change is needed before OK can be clicked and
    // refuse the empty list.
    h.click("tbBoot_chkBoot");
    h.click("btnOK");
    // The last message is taken because the question about the missing folder comes before it.
    QCOMPARE(h.messageTexts().last(),
             QString("Scratchwell - Options error:|You must enter at least ONE Temporary Folder!!"));
    QVERIFY(h.dialog->isVisible());
}

void frmOptionsFrameTest::stayOnTopLiftedWhileOpen_data()
{
    QTest::addColumn<bool>("stayOnTop");
    QTest::addColumn<QString>("closeBy");
    // Four ways of closing, each with the option on and off, give eight rows. The status window
    // has to be restored by whichever way the dialog goes.
    for (const char* by : {"ok", "cancel", "escape", "close box"}) {
        QTest::newRow(qPrintable(QString("on, ") + by)) << true << QString(by);
        QTest::newRow(qPrintable(QString("off, ") + by)) << false << QString(by);
    }
}

void frmOptionsFrameTest::stayOnTopLiftedWhileOpen()
{
    QFETCH(bool, stayOnTop);
    QFETCH(QString, closeBy);
    OptionsHarness h;
    h.storeFolders({h.folder("w")});
    // This option lives in the status window's section, not in Options. It is stored before
    // openNormal so that it reaches the state.
    h.fakes.settings.set(keys::StatusWindow, keys::StayOnTop, stayOnTop ? "1" : "0");
    h.openNormal();
    // The status window is told to stop staying on top just when it was doing so; with the option
    // off it gets no call at all.
    QCOMPARE(h.status.topMost, stayOnTop ? QVector<bool>{false} : QVector<bool>{});
    if (closeBy == "ok") {
        // OK is disabled until something changes, so this click has to come first.
        h.click("tbBoot_chkBoot");
        h.click("btnOK");
        QCOMPARE(h.dialog->result(), int(QDialog::Accepted));
    } else if (closeBy == "cancel") {
        h.click("btnCancel");
    } else if (closeBy == "escape") {
        QTest::keyClick(h.dialog.get(), Qt::Key_Escape);
    } else {
        h.dialog->close();
    }
    QVERIFY(!h.dialog->isVisible());
    // One call to lower it on opening and one to raise it on closing, in that order.
    QCOMPARE(h.status.topMost, stayOnTop ? (QVector<bool>{false, true}) : QVector<bool>{});
    h.dialog.reset();  // discarding the closed dialog does not restore twice
    QCOMPARE(h.status.topMost.size(), stayOnTop ? 2 : 0);
    // Each way of closing except OK must leave the settings untouched.
    if (closeBy != "ok") QVERIFY(h.fakes.settings.writes.isEmpty());
}

void frmOptionsFrameTest::okChecks_data()
{
    QTest::addColumn<bool>("withFolder");
    QTest::addColumn<bool>("sound");
    QTest::addColumn<QString>("soundText");
    QTest::addColumn<QString>("message");  // empty: accepted

    const QString noFolder = "You must enter at least ONE Temporary Folder!!";
    const QString invalid =
        "You must choose a valid soundfile if you want to play a sound whenerasing temporary folders!!";
    const QString notWave = "The soundfile MUST be in wave format (*.wav)!!";
    // Both checks would fail in this row. The expected message is the one about the folder, which
    // fixes the order: folders first, then sound.
    QTest::newRow("no folder, bad sound too") << false << true << "<None>" << noFolder;
    QTest::newRow("sound on, <None>") << true << true << "<None>" << invalid;
    QTest::newRow("sound on, <Not a soundfile>") << true << true << "<Not a soundfile>" << invalid;
    QTest::newRow("sound on, mp3") << true << true << "/m/a.mp3" << notWave;
    // Ends in the letters "wav" but has no dot before them, so it is not taken for the extension.
    QTest::newRow("sound on, no extension") << true << true << "/m/wav" << notWave;
    // The extension is compared without regard to case.
    QTest::newRow("sound on, upper-case WAV") << true << true << "/m/A.WAV"
                                              << "";
    // With sound off the text is not checked, so a placeholder or an mp3 is accepted and stored as
    // it stands.
    QTest::newRow("sound off, <None>") << true << false << "<None>"
                                       << "";
    QTest::newRow("sound off, mp3") << true << false << "/m/a.mp3"
                                    << "";
}

void frmOptionsFrameTest::okChecks()
{
    QFETCH(bool, withFolder);
    QFETCH(bool, sound);
    QFETCH(QString, soundText);
    QFETCH(QString, message);
    OptionsHarness h;
    h.openFirstRun();
    if (withFolder) {
        h.fakes.dialogs.folderAnswers << h.folder("w");
        h.click("tbFolder_btnAdd");
    }
    // The sound box is switched on in each row, also where sound ends up off. The click counts as
    // a change, so OK is enabled even in the row without a folder.
    h.click("tbSound_chkSound");
    h.child<QLineEdit>("tbSound_txtSound")->setText(soundText);
    // Switched off again after the text is set. The text must survive that, since the accepted
    // rows expect it in the settings.
    if (!sound) h.click("tbSound_chkSound");
    h.click("btnOK");
    if (message.isEmpty()) {
        QVERIFY(h.fakes.dialogs.messages().isEmpty());
        QCOMPARE(h.dialog->result(), int(QDialog::Accepted));
        QVERIFY(!h.dialog->isVisible());
        QVERIFY(!h.state.FirstRun);
        QCOMPARE(h.fakes.settings.value(keys::Options, keys::SoundFile), soundText);
        return;
    }
    const auto shown = h.fakes.dialogs.messages();
    // One message even when several things are wrong: the checks stop at the first that fails.
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).text, message);
    QCOMPARE(shown.at(0).title, QString("Scratchwell - Options error:"));
    QCOMPARE(shown.at(0).icon, MessageIcon::Error);
    QCOMPARE(shown.at(0).buttons, MessageButtons::Ok);
    // All checks come before the first write, so a refused OK leaves no half-saved settings. The
    // dialog stays open and the first run is not over.
    QVERIFY(h.fakes.settings.writes.isEmpty());
    QVERIFY(h.dialog->isVisible());
    QVERIFY(h.state.FirstRun);
}

// Makes a change on each of the six pages or loads a value for it, presses OK once and compares
// the whole list of writes. The store keeps them in the order made, so a key that moves, is
// missing or is written twice fails the test.
void frmOptionsFrameTest::saveWritesKeysInOrder()
{
    OptionsHarness h;
    const QString b = h.folder("b"), a = h.folder("a"), c = h.folder("c");
    h.storeFolders({b, a});
    // Half a second over a whole number, to show what saving does with it: the text loads as 10.5,
    // but 10000 is written back, because whole seconds are saved.
    h.storeOption(keys::ShortTimerConst, "10500");
    h.storeOption(keys::LongTimerConst, "65000");
    h.storeOption(keys::LongTimerFileCount, "250");
    h.storeOption(keys::Validate, "1");
    h.openNormal();
    h.fakes.dialogs.folderAnswers << c;
    h.click("tbFolder_btnAdd");
    // Two answers for the two clicks below, one each. "TMP" is saved as "tmp" and comes after
    // "bak", so entries are turned to lower case and sorted.
    h.fakes.dialogs.inputAnswers << "TMP"
                                 << "bak";
    h.click("tbEx_btnAdd");
    h.click("tbEx_btnAdd");
    // Pick is disabled while sound is off, so the box is clicked first.
    h.click("tbSound_chkSound");
    h.fakes.dialogs.fileAnswers << QString("/Snd/Ding.wav");
    h.click("tbSound_btnSelect");
    h.child<QLineEdit>("tbTime_txtNumFiles")->setText("0250");  // same number as the bar: kept as typed
    h.click("tbBoot_chkBoot");
    h.click("tbKeep_chkOpen");
    h.child<QSpinBox>("tbKeep_txtMinutes")->setValue(45);
    h.click("btnOK");

    const QVector<Write> expected{
        option("FolderCount", "3"),
        option("TempFolder1", a),
        option("TempFolder2", b),
        option("TempFolder3", c),
        option("Validate", "1"),
        option("SoundEnabled", "1"),
        option("SoundFile", "/Snd/Ding.wav"),
        option("ShortTimerConst", "10000"),
        option("LongTimerConst", "65000"),
        option("LongTimerFileCount", "0250"),
        option("ExclusionCount", "2"),
        option("Exclusion1", "bak"),
        option("Exclusion2", "tmp"),
        option("Boot", "1"),
        option("KeepOpenFiles", "0"),
        option("KeepNewerThanMinutes", "45"),
    };
    QCOMPARE(h.fakes.settings.writes, expected);
    // The shared state holds what was saved.
    QCOMPARE(h.state.FolderCount, 3);
    QCOMPARE(h.state.SoundFile, QString("/Snd/Ding.wav"));
    QCOMPARE(h.state.ShortTimerConst, 10000);
    // The setting keeps the text "0250" as typed, while the state holds the number it stands for.
    QCOMPARE(h.state.LongTimerFileCount, 250);
    QCOMPARE(h.state.Exclusion, (QStringList{"bak", "tmp"}));
    QCOMPARE(h.state.Boot, 1);
    QCOMPARE(h.state.KeepOpenFiles, 0);
    QCOMPARE(h.state.KeepNewerThanMinutes, 45);
    QCOMPARE(h.dialog->result(), int(QDialog::Accepted));
}

void frmOptionsFrameTest::shrinkingListLeavesStaleKeys()
{
    OptionsHarness h;
    QStringList five;
    // The names are already in sorted order, so row numbers in the list match the key numbers: row
    // 3 is TempFolder4.
    for (const char* n : {"1", "2", "3", "4", "5"}) five << h.folder(n);
    h.storeFolders(five);
    h.storeExclusions({"a", "b"});
    h.openNormal();
    for (int i = 0; i < 2; ++i) {
        auto* list = h.child<QListWidget>("tbFolder_FolderList");
        h.showPageOf(list);
        // The count is read again on each pass: row 4 goes first, then row 3, which leaves folders
        // 1 to 3.
        list->setCurrentRow(list->count() - 1);
        h.click("tbFolder_btnRemove");
    }
    h.click("tbEx_btnClear");
    h.click("btnOK");
    QCOMPARE(h.fakes.settings.value(keys::Options, "FolderCount"), QString("3"));
    // Keys beyond the new count are not deleted and keep their old values. It is the count that
    // says how many are valid, so FolderCount has to be saved with every change of the list.
    QCOMPARE(h.fakes.settings.value(keys::Options, "TempFolder4"), five.at(3));
    QCOMPARE(h.fakes.settings.value(keys::Options, "TempFolder5"), five.at(4));
    QCOMPARE(h.fakes.settings.value(keys::Options, "ExclusionCount"), QString("0"));
    QCOMPARE(h.fakes.settings.value(keys::Options, "Exclusion1"), QString("a"));
    // The state, unlike the settings, holds just the folders that remain.
    QCOMPARE(h.state.TempFolder, five.mid(0, 3));
    QCOMPARE(h.state.ExclusionCount, 0);
    for (const Write& w : h.fakes.settings.writes) QCOMPARE(w.section, keys::Options);
}

void frmOptionsFrameTest::autostartOnOk_data()
{
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QStringList>("calls");
    // The tests' own program stands in for the installed one. The full path is expected, so the
    // folder it runs from must not be on PATH; with that, the entry would hold the bare name.
    const QString write = "write:" + QCoreApplication::applicationFilePath();
    // An existing entry is removed before the new one is written, so an old path from an earlier
    // place does not stay. The rows with no entry expect no removal.
    QTest::newRow("checked, entry exists") << true << "/old/place/scratchwell" << QStringList{"remove", write};
    QTest::newRow("checked, no entry") << true << "" << QStringList{write};
    QTest::newRow("unchecked, entry exists") << false << "/old/place/scratchwell" << QStringList{"remove"};
    QTest::newRow("unchecked, no entry") << false << "" << QStringList{};
}

void frmOptionsFrameTest::autostartOnOk()
{
    QFETCH(bool, checked);
    QFETCH(QString, existing);
    QFETCH(QStringList, calls);
    OptionsHarness h;
    h.storeFolders({h.folder("w")});
    h.storeOption(keys::Boot, checked ? "1" : "0");
    // The fake's current entry, empty for none. The Boot setting is stored apart from it, so the
    // rows can let the two disagree.
    h.fakes.autostart.command = existing;
    h.openNormal();
    QCOMPARE(h.dialog->RegBootExist(), !existing.isEmpty());
    // The change is made elsewhere, not on the Boot box. The entry is brought into line on any
    // accepted OK, not just when that box was clicked.
    h.click("tbFolder_chkValidate");
    h.click("btnOK");
    QCOMPARE(h.fakes.autostart.calls, calls);
    QVERIFY(h.fakes.settings.writes.contains(option("Boot", checked ? "1" : "0")));
}

// Run as the program PATH finds, the entry starts it by name and the Boot page has no tip of
// its own; run from anywhere else (a build tree), the entry holds the full path and the tip
// says so.
void frmOptionsFrameTest::autostartOfTheProgramOnPath_data()
{
    QTest::addColumn<bool>("onPath");
    QTest::newRow("the program found on PATH") << true;
    QTest::newRow("a program from a build tree") << false;
}

void frmOptionsFrameTest::autostartOfTheProgramOnPath()
{
    QFETCH(bool, onPath);
    // PATH belongs to the whole process, so the old value is kept here and put back after each
    // use.
    const QByteArray savedPath = qgetenv("PATH");
    const QString program = QCoreApplication::applicationFilePath();
    QTemporaryDir elsewhere;
    // PATH is cut down to one folder: the one that holds this program, or an empty temporary one
    // where no program can be found.
    qputenv("PATH", QFile::encodeName(onPath ? QFileInfo(program).absolutePath() : elsewhere.path()));
    OptionsHarness h;
    h.storeFolders({h.folder("w")});
    h.openNormal();
    // Put back before the checks, because a failing QCOMPARE or QVERIFY returns from the function
    // at once and would leave the altered PATH to later tests.
    qputenv("PATH", savedPath);
    auto* frame = h.child<QWidget>("tbBoot_Frame1");
    h.showPageOf(frame);
    if (onPath) {
        QCOMPARE(frame->toolTip(), QString());
    } else {
        QVERIFY2(frame->toolTip().contains("build tree"), qPrintable(frame->toolTip()));
        QVERIFY2(frame->toolTip().contains(program), qPrintable(frame->toolTip()));
    }
    // The tip of the box stays the same in both cases; it is the frame around it that carries the
    // extra one.
    QCOMPARE(h.child<QAbstractButton>("tbBoot_chkBoot")->toolTip(),
             QString("Wheter Scratchwell should run when Windows start"));
    h.click("tbBoot_chkBoot");
    // Set again for OK, so that a search made at that moment finds the same as one made while
    // opening.
    qputenv("PATH", QFile::encodeName(onPath ? QFileInfo(program).absolutePath() : elsewhere.path()));
    h.click("btnOK");
    qputenv("PATH", savedPath);
    const QString name = QFileInfo(program).fileName();
    // On PATH the entry holds the bare file name, otherwise the full path.
    QCOMPARE(h.fakes.autostart.calls, QStringList{"write:" + (onPath ? name : program)});
}

// Box checked, OK twice after the program "moved"; then unchecked: the entry goes.
void frmOptionsFrameTest::autostartOnRealConfigFolder()
{
    QTemporaryDir config;
    XdgAutostartStore autostart(config.path());
    OptionsHarness h;
    // The fakes again, except for the autostart store, which works on real files below the
    // temporary folder.
    Services services{h.fakes.settings, h.fakes.dialogs, h.fakes.sound, h.fakes.shell, autostart, h.fakes.programEnd};
    h.storeFolders({h.folder("w")});
    // An entry from another place, with a space in its path, which the first OK has to replace.
    autostart.writeCommand("/old place/scratchwell");
    // Loaded once for all the dialogs below. They share this state, so the second round starts
    // from what the first one saved.
    LoadConfig(h.state, h.fakes.settings);

    for (int round = 0; round < 2; ++round) {
        frmOptions dialog(h.state, services, &h.status);
        dialog.show();
        auto* boot = dialog.findChild<QCheckBox*>("tbBoot_chkBoot");
        dialog.findChild<QTabWidget*>("tbsOptions")->setCurrentIndex(4);
        // The box follows the Boot setting and not the entry, so it is unchecked in round 0 in
        // spite of the old entry. In round 1 it is checked, and clicking it would take the entry
        // away.
        if (boot->isChecked()) {  // some other change, so that OK is enabled
            // Validate is on the first page, which is disabled while the Boot page is in view.
            dialog.findChild<QTabWidget*>("tbsOptions")->setCurrentIndex(0);
            clickButton(dialog.findChild<QCheckBox*>("tbFolder_chkValidate"));
        } else {
            clickButton(boot);
        }
        QTest::mouseClick(dialog.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
        QVERIFY2(dialog.result() == QDialog::Accepted, qPrintable(QString::number(round)));
        QCOMPARE(autostart.readCommand(), QCoreApplication::applicationFilePath());
        QFile entry(config.path() + "/autostart/org.scratchwell.Scratchwell.desktop");
        QVERIFY(entry.open(QIODevice::ReadOnly));
        // Looks at the file itself, as readCommand would not show a wrong quoting that it undoes
        // in the same way.
        QVERIFY(entry.readAll().contains(
            "\nExec=" + XdgAutostartStore::quoteExec(QCoreApplication::applicationFilePath()).toUtf8() + "\n"));
    }
    QCOMPARE(h.state.Boot, 1);

    frmOptions dialog(h.state, services, &h.status);
    dialog.show();
    dialog.findChild<QTabWidget*>("tbsOptions")->setCurrentIndex(4);
    clickButton(dialog.findChild<QCheckBox*>("tbBoot_chkBoot"));
    QTest::mouseClick(dialog.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    QVERIFY(!QFile::exists(config.path() + "/autostart/org.scratchwell.Scratchwell.desktop"));
    // The dialog's own answer must follow the removal too, not stay as it was on opening.
    QVERIFY(!dialog.RegBootExist());
}

void frmOptionsFrameTest::autostartFailureIsTold_data()
{
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QString>("existing");
    QTest::addColumn<QString>("writeFailure");
    QTest::addColumn<QString>("removeFailure");
    QTest::addColumn<QString>("boot");  // stored
    QTest::addColumn<QString>("text");  // the message's first line
    const QString add = "Scratchwell could not be set to start when you log in.";
    const QString keep = "Scratchwell could not be kept from starting when you log in.";
    // No entry before and none after, so Boot is stored as 0 although the box is checked.
    QTest::newRow("write fails") << true << ""
                                 << "Permission denied"
                                 << ""
                                 << "0" << add;
    // The old entry cannot be removed and is still there, so the program still has an entry and
    // Boot stays 1, but the user is told that the new one was not set.
    QTest::newRow("old entry stays") << true << "/old/scratchwell"
                                     << ""
                                     << "Permission denied"
                                     << "1" << add;
    // The box is unchecked, yet the entry remains, so Boot is stored as 1 to match it.
    QTest::newRow("remove fails") << false << "/old/scratchwell"
                                  << ""
                                  << "Permission denied"
                                  << "1" << keep;
}

// An entry that cannot be written or removed is told, and "Boot" stores what is.
void frmOptionsFrameTest::autostartFailureIsTold()
{
    QFETCH(bool, checked);
    QFETCH(QString, existing);
    QFETCH(QString, writeFailure);
    QFETCH(QString, removeFailure);
    QFETCH(QString, boot);
    QFETCH(QString, text);
    OptionsHarness h;
    h.storeFolders({h.folder("w")});
    h.storeOption(keys::Boot, checked ? "1" : "0");
    h.fakes.autostart.command = existing;
    h.fakes.autostart.writeFailure = writeFailure;
    h.fakes.autostart.removeFailure = removeFailure;
    h.openNormal();
    h.click("tbFolder_chkValidate");
    h.click("btnOK");
    // Settings and state must agree on what is really there, which may differ from the box.
    QCOMPARE(h.fakes.settings.value(keys::Options, "Boot"), boot);
    QCOMPARE(h.state.Boot, boot.toInt());
    const auto messages = h.fakes.dialogs.messages();
    // A failed removal is told once; no second message follows about the entry that was to be
    // written next.
    QCOMPARE(messages.size(), 1);
    // The message has the sentence, the path of the entry, an empty line and then the reason given
    // by the store.
    QCOMPARE(messages[0].text, text + "\n" + h.fakes.autostart.entryPath() + "\n\nPermission denied");
    QCOMPARE(messages[0].title, QString("Scratchwell - Error:"));
    QCOMPARE(messages[0].icon, MessageIcon::Error);
    QCOMPARE(messages[0].buttons, MessageButtons::Ok);
    QCOMPARE(h.dialog->result(), int(QDialog::Accepted));  // the rest is saved
}

// The real entry store over a config folder whose "autostart" is a plain file.
void frmOptionsFrameTest::autostartFolderIsAFile()
{
    QTemporaryDir config;
    // An empty file takes the name that the store needs for its folder, so no entry can be made
    // below it.
    QFile plain(config.path() + "/autostart");
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();
    XdgAutostartStore autostart(config.path());
    OptionsHarness h;
    Services services{h.fakes.settings, h.fakes.dialogs, h.fakes.sound, h.fakes.shell, autostart, h.fakes.programEnd};
    h.storeFolders({h.folder("w")});
    LoadConfig(h.state, h.fakes.settings);
    frmOptions dialog(h.state, services, &h.status);
    dialog.show();
    dialog.findChild<QTabWidget*>("tbsOptions")->setCurrentIndex(4);
    clickButton(dialog.findChild<QCheckBox*>("tbBoot_chkBoot"));
    QTest::mouseClick(dialog.findChild<QPushButton*>("btnOK"), Qt::LeftButton);
    const auto messages = h.fakes.dialogs.messages();
    QCOMPARE(messages.size(), 1);
    // The reason is the system's own text for "not a directory", taken from strerror so that the
    // test holds in any language.
    QCOMPARE(messages[0].text, "Scratchwell could not be set to start when you log in.\n" + config.path() +
                                   "/autostart/org.scratchwell.Scratchwell.desktop\n\n" +
                                   QString::fromLocal8Bit(std::strerror(ENOTDIR)));
    // The box was checked, but no entry came to be, so 0 is stored.
    QCOMPARE(h.fakes.settings.value(keys::Options, "Boot"), QString("0"));
    QCOMPARE(h.state.Boot, 0);
}

void frmOptionsFrameTest::changeTracking_data()
{
    QTest::addColumn<int>("index");
    // The rows carry an index instead of the case itself, because a test column needs a type that
    // Qt's meta-type system knows and ChangeCase is not registered with it.
    for (std::size_t i = 0; i < changeCases().size(); ++i)
        QTest::newRow(changeCases().at(i).name) << static_cast<int>(i);
}

void frmOptionsFrameTest::changeTracking()
{
    QFETCH(int, index);
    const ChangeCase& c = changeCases().at(static_cast<std::size_t>(index));
    OptionsHarness h;
    openForChanges(h);
    QVERIFY(!h.okEnabled());  // filling the controls is no change
    c.act(h);
    // Each row gets a new dialog and one gesture, so OK's state here is the result of that gesture
    // alone.
    QCOMPARE(h.okEnabled(), c.marksChange);
}

void frmOptionsFrameTest::execReturns_data()
{
    QTest::addColumn<bool>("firstRun");
    QTest::addColumn<QString>("closeBy");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("exitChosen");
    // Exit and the close box give the same result, Rejected. ExitChosen is what tells a caller
    // that the program is to end.
    QTest::newRow("first run, Exit") << true << "btnCancel" << int(QDialog::Rejected) << true;
    QTest::newRow("first run, close box") << true << "close" << int(QDialog::Rejected) << false;
    QTest::newRow("first run, OK") << true << "btnOK" << int(QDialog::Accepted) << false;
    QTest::newRow("normal, Cancel") << false << "btnCancel" << int(QDialog::Rejected) << false;
    QTest::newRow("normal, OK") << false << "btnOK" << int(QDialog::Accepted) << false;
}

// The openers construct the dialog and call exec(); what it returns tells them how it closed.
void frmOptionsFrameTest::execReturns()
{
    QFETCH(bool, firstRun);
    QFETCH(QString, closeBy);
    QFETCH(int, result);
    QFETCH(bool, exitChosen);
    OptionsHarness h;
    const QString watched = h.folder("w");
    h.storeFolders({watched});
    LoadConfig(h.state, h.fakes.settings);
    // Set after loading, as the harness does, so that the row's value is the one the dialog sees.
    h.state.FirstRun = firstRun;
    frmOptions dialog(h.state, h.fakes.services, &h.status);
    // exec() does not return until the dialog closes, so the user's steps are queued beforehand.
    // The timer fires once the dialog's own event loop is running.
    QTimer::singleShot(0, &dialog, [&] {
        if (firstRun) {
            // The first run ignores the loaded folder and starts with an empty list, which OK
            // would refuse.
            h.fakes.dialogs.folderAnswers << watched;
            // No tab is selected first: the folder page is the one in view when the dialog opens.
            clickButton(dialog.findChild<QPushButton*>("tbFolder_btnAdd"));
        } else {
            clickButton(dialog.findChild<QCheckBox*>("tbFolder_chkValidate"));
        }
        if (closeBy == "close") dialog.close();
        else
            clickButton(dialog.findChild<QPushButton*>(closeBy));
    });
    QCOMPARE(dialog.exec(), result);
    QCOMPARE(dialog.ExitChosen(), exitChosen);
    QCOMPARE(h.fakes.programEnd.ends, exitChosen ? 1 : 0);
    QCOMPARE(h.fakes.settings.writes.isEmpty(), result != QDialog::Accepted);
    // The flag is left on by Exit in the first run and by nothing else here. The normal rows start
    // with it off.
    QCOMPARE(h.state.FirstRun, exitChosen);
}

void frmOptionsFrameTest::keepPage_data()
{
    QTest::addColumn<QString>("storedOpen");
    QTest::addColumn<QString>("storedMinutes");
    QTest::addColumn<bool>("shownOpen");
    QTest::addColumn<QString>("shownMinutes");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("savedMinutes");
    QTest::newRow("defaults, minutes typed") << ""
                                             << "" << true << "off"
                                             << "90"
                                             << "90";
    // Typing 0 turns the limit off; the settings get "0", not the word shown in the box.
    QTest::newRow("stored, typed 0 is off") << "0"
                                            << "1440" << false << "1440"
                                            << "0"
                                            << "0";
    // The limit is 365 days of 1440 minutes, which gives 525600. A larger stored number is cut to
    // that when it is read.
    QTest::newRow("beyond a year reads as a year") << "1"
                                                   << "999999" << true << "525600"
                                                   << "30"
                                                   << "30";
}

// The page of our own: filled from the state, 0 shown as "off", written after the other keys.
void frmOptionsFrameTest::keepPage()
{
    QFETCH(QString, storedOpen);
    QFETCH(QString, storedMinutes);
    QFETCH(bool, shownOpen);
    QFETCH(QString, shownMinutes);
    QFETCH(QString, typed);
    QFETCH(QString, savedMinutes);
    OptionsHarness h;
    h.storeFolders({h.folder("w")});
    // An empty column leaves the key out, so the row shows the default for a missing key.
    if (!storedOpen.isEmpty()) h.storeOption(keys::KeepOpenFiles, storedOpen);
    if (!storedMinutes.isEmpty()) h.storeOption(keys::KeepNewerThanMinutes, storedMinutes);
    h.openNormal();
    auto* open = h.child<QCheckBox>("tbKeep_chkOpen");
    auto* minutes = h.child<QSpinBox>("tbKeep_txtMinutes");
    QCOMPARE(open->isChecked(), shownOpen);
    QCOMPARE(minutes->text(), shownMinutes);
    QVERIFY(!open->toolTip().isEmpty());
    QVERIFY(!minutes->toolTip().isEmpty());
    // Also holds for the row whose stored minutes were cut to a year: the correction by itself is
    // not a change to save.
    QVERIFY(!h.okEnabled());

    h.showPageOf(minutes);
    QVERIFY(minutes->isEnabled());
    minutes->setFocus();
    // The box may show "off" or an older number, and the typed digits have to replace all of it.
    minutes->selectAll();
    QTest::keyClicks(minutes, typed);
    QCOMPARE(minutes->value(), savedMinutes.toInt());
    QVERIFY(h.okEnabled());
    h.click("btnOK");
    const QVector<Write>& writes = h.fakes.settings.writes;
    // Takes the last two writes, which fixes both their order and their place after all other
    // keys.
    QCOMPARE(writes.mid(writes.size() - 2), (QVector<Write>{option("KeepOpenFiles", shownOpen ? "1" : "0"),
                                                            option("KeepNewerThanMinutes", savedMinutes)}));
    QCOMPARE(h.state.KeepNewerThanMinutes, savedMinutes.toInt());
}

void frmOptionsFrameTest::keepPageSaysWhenOpenFilesCannotBeSeen_data()
{
    QTest::addColumn<ProcessSight>("sight");
    QTest::addColumn<QString>("says");  // empty: nothing is said
    // The one case with nothing to tell. The three others are different reasons why files held
    // open by programs can go unseen, each with its own wording.
    QTest::newRow("every process") << ProcessSight::All << QString();
    QTest::newRow("a sandbox") << ProcessSight::OwnNamespace << QString("cannot see the programs outside it");
    QTest::newRow("hidepid") << ProcessSight::OtherUsersHidden << QString("hides the programs of other users");
    QTest::newRow("no /proc") << ProcessSight::None << QString("/proc cannot be read");
}

void frmOptionsFrameTest::keepPageSaysWhenOpenFilesCannotBeSeen()
{
    QFETCH(ProcessSight, sight);
    QFETCH(QString, says);
    OptionsHarness h;
    h.storeFolders({h.folder("w")});
    // Has to be set before opening, because the harness hands it to the dialog's constructor. It
    // replaces what the machine would report, so the test runs the same everywhere.
    h.sight = sight;
    h.openNormal();
    auto* note = h.child<QLabel>("tbKeep_lblSight");
    // isVisible() is false for a label on a page out of view, which would hide whether the label
    // itself was shown.
    h.showPageOf(note);
    QCOMPARE(note->isVisible(), !says.isEmpty());
    if (!says.isEmpty()) {
        QVERIFY2(note->text().contains(says), qPrintable(note->text()));
        // Whatever the reason, the note has to say what follows from it for the user's files.
        QVERIFY(note->text().contains("NOT kept"));
        // Whole on the page, under the box it qualifies.
        auto* open = h.child<QCheckBox>("tbKeep_chkOpen");
        // Both positions are relative to the parent widget, so the comparison holds as long as
        // note and box share one.
        QVERIFY(note->geometry().top() >= open->geometry().bottom());
        QVERIFY(note->parentWidget()->rect().contains(note->geometry()));
        // The text wraps, so the height it needs depends on the width it got. A lower label would
        // cut off its last lines.
        QVERIFY(note->height() >= note->heightForWidth(note->width()));
    }
    QVERIFY(!h.okEnabled());  // nothing to save for it
}

// Supplies main() with an application object and runs the slots of the class. As the class is
// declared in a .cpp file, its generated moc code has to be included below.
QTEST_MAIN(frmOptionsFrameTest)
#include "frmOptionsFrameTest.moc"
