// SPDX-License-Identifier: GPL-3.0-or-later
// The pages: folder and exclusion lists, the sound page and the timing fields.
#include "OptionsHarness.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionSlider>
#include "SpinScrollBar.h"

using namespace scratchwell;
using namespace scratchwell::testing;
using Kind = fakes::FakeDialogs::Kind;

namespace {

// Returns the texts in row order, so a comparison with the result checks the order of a list as
// well as its entries.
QStringList items(const OptionsHarness& h, const char* list)
{
    QStringList out;
    auto* w = h.child<QListWidget>(list);
    for (int i = 0; i < w->count(); ++i) out << w->item(i)->text();
    return out;
}

// Counts over everything the fake dialogs have logged since the log was last cleared. A test that
// opens dialogs while setting up must clear the log first if it wants to count one click alone.
int shownOf(const OptionsHarness& h, Kind kind)
{
    int n = 0;
    for (const auto& s : h.fakes.dialogs.shown) n += s.kind == kind ? 1 : 0;
    return n;
}

}  // namespace

// Qt Test runs each private slot as a test, except that a slot named with the suffix _data fills
// the table for the slot it is named after. That test then runs once per row and fetches the
// columns by name, so a column name and its type must agree in both. Each run builds its own
// harness, so no row depends on what an earlier one left behind.
class frmOptionsPagesTest final : public QObject {
    Q_OBJECT

private slots:
    void addFolder_data();
    void addFolder();
    void addExclusion_data();
    void addExclusion();
    void areValid_data();
    void areValid();
    void listButtonStates_data();
    void listButtonStates();
    void listsIgnoreCaseInOrder_data();
    void listsIgnoreCaseInOrder();
    void enterPressesFocusedButton_data();
    void enterPressesFocusedButton();
    void soundPick_data();
    void soundPick();
    void soundPickerRemembersFileName();
    void soundTextAndBox();
    void playAndStop();
    void timingBounds_data();
    void timingBounds();
    void timingTyping_data();
    void timingTyping();
    void spinScrollBars_data();
    void spinScrollBars();
    void secondsSaved_data();
    void secondsSaved();
};

// A refused pick shows a message and opens the picker again within the same click. The picks of a
// row must therefore end with a folder that is accepted or with "", and messages holds one text
// for each refusal, in the order of the picks.
void frmOptionsPagesTest::addFolder_data()
{
    QTest::addColumn<QStringList>("listed");  // added first, each accepted
    QTest::addColumn<QStringList>("picks");   // one click on Add; "" cancels
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("messages");
    const QString dup = "This folder is already in the list!!";
    const QString rec = "You cannot add recursive folders!!";
    QTest::newRow("case kept, slash added")
        << QStringList{} << QStringList{"/a/Temp"} << QStringList{"/a/Temp/"} << QStringList{};
    QTest::newRow("cancel adds nothing") << QStringList{} << QStringList{""} << QStringList{} << QStringList{};
    // The pick has a slash at its end and the listed folder was added without one. They still
    // count as duplicates, because entries are held with the slash.
    QTest::newRow("duplicate, picker again")
        << QStringList{"/a/temp"} << QStringList{"/a/temp/", ""} << QStringList{"/a/temp/"} << QStringList{dup};
    QTest::newRow("below a listed folder")
        << QStringList{"/a/temp"} << QStringList{"/a/temp/sub", ""} << QStringList{"/a/temp/"} << QStringList{rec};
    QTest::newRow("above a listed folder")
        << QStringList{"/a/temp"} << QStringList{"/a", ""} << QStringList{"/a/temp/"} << QStringList{rec};
    // With a folder already listed, "/" gets the message about recursive folders. With an empty
    // list, further down, it gets the one about the root folder. The two rows together fix which
    // check comes first.
    QTest::newRow("root holds everything")
        << QStringList{"/a/temp"} << QStringList{"/", ""} << QStringList{"/a/temp/"} << QStringList{rec};
    // One click takes all three picks. "/a/temp" is a duplicate, "/a/temp/x" lies below it, and
    // "/a/temp2" fits and ends the click.
    QTest::newRow("refusals repeat until one fits")
        << QStringList{"/a/temp"} << QStringList{"/a/temp", "/a/temp/x", "/a/temp2"}
        << QStringList{"/a/temp/", "/a/temp2/"} << QStringList{dup, rec};
    // A comparison of bare beginnings would take "/a/temp2" for a folder inside "/a/temp". With
    // the closing slash, "/a/temp2/" does not begin with "/a/temp/".
    QTest::newRow("sibling with shared beginning")
        << QStringList{"/a/temp"} << QStringList{"/a/temp2"} << QStringList{"/a/temp/", "/a/temp2/"} << QStringList{};
    QTest::newRow("other case is another folder")
        << QStringList{"/a/temp"} << QStringList{"/a/TEMP"} << QStringList{"/a/TEMP/", "/a/temp/"} << QStringList{};
    // The path "/tmp/" occurs inside "/home/u/tmp/", but not at its start. Nesting has to be
    // judged from the beginning of the path, not by a search anywhere in it.
    QTest::newRow("a name inside another is no nesting")
        << QStringList{"/tmp"} << QStringList{"/home/u/tmp"} << QStringList{"/home/u/tmp/", "/tmp/"} << QStringList{};
    QTest::newRow("the two usual temporary folders")
        << QStringList{"/tmp"} << QStringList{"/var/tmp"} << QStringList{"/tmp/", "/var/tmp/"} << QStringList{};
    QTest::newRow("root folder refused") << QStringList{} << QStringList{"/", ""} << QStringList{}
                                         << QStringList{"You cannot add the root folder!!"};
    // "/usr" and "/etc/" show that a system folder is refused with or without the closing slash.
    // "/usr/share" shows that the refusal covers the folder itself and not what lies below it.
    QTest::newRow("system folder refused, one below it fits")
        << QStringList{} << QStringList{"/usr", "/etc/", "/usr/share"} << QStringList{"/usr/share/"}
        << QStringList{"You cannot add a system folder!!", "You cannot add a system folder!!"};
    // The home folder is read when the table is built, so the path in this row depends on the
    // account that runs the test.
    QTest::newRow("home folder refused") << QStringList{} << QStringList{QDir::homePath(), ""} << QStringList{}
                                         << QStringList{"You cannot add your home folder or a folder that holds it!!"};
    QTest::newRow("sorted") << QStringList{"/c", "/a"} << QStringList{"/b"} << QStringList{"/a/", "/b/", "/c/"}
                            << QStringList{};
}

void frmOptionsPagesTest::addFolder()
{
    QFETCH(QStringList, listed);
    QFETCH(QStringList, picks);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, messages);
    OptionsHarness h;
    h.openFirstRun();
    // The folders that must already be listed go in through the Add button too, one click each.
    // They pass the same checks as the picks, so a row must not list a folder that would be
    // refused.
    for (const QString& f : listed) {
        h.fakes.dialogs.folderAnswers << f;
        h.click("tbFolder_btnAdd");
    }
    // The setup clicks have logged their own pickers. Without this clearing, the count of pickers
    // below would include them and not match the number of picks.
    h.fakes.dialogs.shown.clear();
    // The setup may already have enabled OK, so its state is noted here. The check below then asks
    // only that a successful pick enables OK and that a refused or cancelled one leaves it as it
    // was.
    const bool okBefore = h.okEnabled();
    const bool removeBefore = h.enabled("tbFolder_btnRemove");
    for (const QString& p : picks) h.fakes.dialogs.folderAnswers << p;
    h.click("tbFolder_btnAdd");

    // An empty queue together with an equal number of pickers shows that the click asked exactly
    // as often as the row says. It neither stopped early nor went on after an accepted folder.
    QVERIFY(h.fakes.dialogs.folderAnswers.isEmpty());
    QCOMPARE(shownOf(h, Kind::Folder), picks.size());
    for (const auto& s : h.fakes.dialogs.shown)
        if (s.kind == Kind::Folder) QCOMPARE(s.title, QString("Select a folder:"));
    QCOMPARE(items(h, "tbFolder_FolderList"), expected);
    const auto shown = h.fakes.dialogs.messages();
    QCOMPARE(shown.size(), messages.size());
    for (int i = 0; i < shown.size(); ++i) {
        QCOMPARE(shown.at(i).text, messages.at(i));
        QCOMPARE(shown.at(i).title, QString("Scratchwell - Error:"));
        QCOMPARE(shown.at(i).icon, MessageIcon::Error);
        QCOMPARE(shown.at(i).buttons, MessageButtons::Ok);
    }
    // Each listed folder was accepted, so the list can only be longer than listed if this click
    // added something. In the row "duplicate, picker again" both sizes are 1, so added is false.
    const bool added = expected.size() > listed.size();
    QCOMPARE(h.okEnabled(), okBefore || added);
    QCOMPARE(h.enabled("tbFolder_btnClear"), !expected.isEmpty());
    // Adding selects no entry for removal, so Remove must keep the state it had before the click.
    QCOMPARE(h.enabled("tbFolder_btnRemove"), removeBefore);
}

// As with folders, a refusal asks again within the same click, while an accepted text or "" ends
// it. The messages follow the order of the refused answers.
void frmOptionsPagesTest::addExclusion_data()
{
    QTest::addColumn<QStringList>("answers");  // one click on Add; "" cancels
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("messages");
    const QString tooLong = "Extension is to long!!\nIt cannot be longer than 16 characters.";
    const QString star = "Just enter the extension!!\n\nValid:\t      tmp\nNot valid:\t    *.tmp";
    const QString bad = "A filename cannot contain one of the following characters:\n\t\\ / : * ? < > | \"";
    const QString dup = "This exclusion is already in the list!!";
    QTest::newRow("lower-cased") << QStringList{"BAK"} << QStringList{"bak"} << QStringList{};
    QTest::newRow("cancel") << QStringList{""} << QStringList{} << QStringList{};
    // This row takes two clicks. The first accepts "bak" and ends. The second lower-cases "BAK",
    // refuses it as a duplicate, asks again and is cancelled by "".
    QTest::newRow("duplicate after lower-casing")
        << QStringList{"bak", "BAK", ""} << QStringList{"bak"} << QStringList{dup};
    // An asterisk at the start gets its own hint about entering just the extension. In the next
    // row the asterisk stands inside the text, and the general message about forbidden characters
    // appears instead.
    QTest::newRow("asterisk first") << QStringList{"*.bak", ""} << QStringList{} << QStringList{star};
    QTest::newRow("asterisk inside") << QStringList{"b*k", ""} << QStringList{} << QStringList{bad};
    QTest::newRow("slash") << QStringList{"a/b", ""} << QStringList{} << QStringList{bad};
    QTest::newRow("quote") << QStringList{"a\"b", ""} << QStringList{} << QStringList{bad};
    QTest::newRow("dot kept") << QStringList{".bak"} << QStringList{".bak"} << QStringList{};
    QTest::newRow("leading space kept") << QStringList{" log"} << QStringList{" log"} << QStringList{};
    // This row and the next hold the limit from both sides: "a" to "p" is 16 characters and
    // accepted, "a" to "q" is 17 and refused.
    QTest::newRow("16 characters") << QStringList{"abcdefghijklmnop"} << QStringList{"abcdefghijklmnop"}
                                   << QStringList{};
    QTest::newRow("17 characters") << QStringList{"abcdefghijklmnopq", ""} << QStringList{} << QStringList{tooLong};
    // The text is 18 characters long and also starts with an asterisk. Only the length message is
    // expected, so the length has to be checked first and one refusal shows one message.
    QTest::newRow("too long wins over asterisk")
        << QStringList{"*abcdefghijklmnopq", ""} << QStringList{} << QStringList{tooLong};
    QTest::newRow("each refusal asks again")
        << QStringList{"*.tmp", "t?p", "TMP"} << QStringList{"tmp"} << QStringList{star, bad};
}

void frmOptionsPagesTest::addExclusion()
{
    QFETCH(QStringList, answers);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, messages);
    OptionsHarness h;
    h.openFirstRun();
    int clicks = 0;
    // Clicks Add until the answers are used up, since an accepted answer ends a click while others
    // may still be waiting. The answers are queued in the first pass, and the test on clicks lets
    // that pass happen while the queue is still empty. Every click must take at least one answer,
    // or the loop would not end.
    while (!h.fakes.dialogs.inputAnswers.isEmpty() || clicks == 0) {
        if (clicks == 0)
            for (const QString& a : answers) h.fakes.dialogs.inputAnswers << a;
        h.click("tbEx_btnAdd");
        ++clicks;
    }
    // Each answer, whether accepted, refused or a cancel, must have cost exactly one input box.
    QCOMPARE(shownOf(h, Kind::Input), answers.size());
    for (const auto& s : h.fakes.dialogs.shown) {
        if (s.kind != Kind::Input) continue;
        QCOMPARE(s.text, QString("Enter a file extension to exclude"));
        QCOMPARE(s.title, QString("Add Exclusion..."));
    }
    QCOMPARE(items(h, "tbEx_ExList"), expected);
    const auto shown = h.fakes.dialogs.messages();
    QCOMPARE(shown.size(), messages.size());
    for (int i = 0; i < shown.size(); ++i) {
        QCOMPARE(shown.at(i).text, messages.at(i));
        QCOMPARE(shown.at(i).title, QString("Scratchwell - Error:"));
        QCOMPARE(shown.at(i).icon, MessageIcon::Error);
        QCOMPARE(shown.at(i).buttons, MessageButtons::Ok);
    }
    // A first run opens without exclusions and with OK disabled, so a non-empty list at the end
    // means that something was added. That is why the same condition serves for OK and for Clear.
    QCOMPARE(h.okEnabled(), !expected.isEmpty());
    QCOMPARE(h.enabled("tbEx_btnClear"), !expected.isEmpty());
}

void frmOptionsPagesTest::areValid_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "tmp" << true;
    QTest::newRow("dot and space") << " .t mp" << true;
    // Each forbidden character is placed between two allowed ones, giving texts such as "a?b", so
    // it must be found away from the ends. The character also serves as the name of its row.
    for (const char* c : {"\\", "/", ":", "*", "?", "<", ">", "|", "\""})
        QTest::newRow(c) << QString("a%1b").arg(c) << false;
}

void frmOptionsPagesTest::areValid()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    // The check is a static function of the dialog class, so this test needs neither a harness nor
    // a window.
    QCOMPARE(frmOptions::AreValid(text), valid);
}

void frmOptionsPagesTest::listButtonStates_data()
{
    QTest::addColumn<QString>("page");
    QTest::newRow("folders") << "tbFolder";
    QTest::newRow("exclusions") << "tbEx";
}

// The button-state table, for both list pages, starting from a normal-mode load.
void frmOptionsPagesTest::listButtonStates()
{
    QFETCH(QString, page);
    OptionsHarness h;
    const bool folders = page == "tbFolder";
    h.storeFolders({h.folder("x"), h.folder("y")});
    h.storeExclusions({"x", "y"});
    h.openNormal();
    // QApplication::focusWidget() returns null while no window of the program is active. The focus
    // checks below would fail for that reason alone if the test did not wait here.
    h.dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(h.dialog.get()));
    auto* list = h.child<QListWidget>(page + (folders ? "_FolderList" : "_ExList"));
    const QString add = page + "_btnAdd", remove = page + "_btnRemove", clear = page + "_btnClear";
    h.showPageOf(list);
    // Packs the three states into one text in the order Add, Remove, Clear. "101" means that Add
    // and Clear are enabled and Remove is not.
    const auto states = [&] {
        return QString("%1%2%3").arg(h.enabled(add)).arg(h.enabled(remove)).arg(h.enabled(clear));
    };

    QCOMPARE(states(), QString("101"));  // loaded
    list->setCurrentRow(1);
    QCOMPARE(states(), QString("111"));  // selected
    // Selecting an entry is no change to the options, so OK stays disabled until something is
    // removed.
    QVERIFY(!h.okEnabled());
    h.click(remove);
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), folders ? h.folder("x") : QString("x"));
    // Remove needs a selected entry. Removing one leaves none selected, so the button goes off
    // although an entry is left, and the next row has to be selected before the next removal.
    QCOMPARE(states(), QString("101"));  // removed, one left
    QVERIFY(h.okEnabled());
    // The Remove button has just been disabled and cannot keep the focus. It is expected on the
    // list, where the next entry can be chosen.
    QCOMPARE(QApplication::focusWidget(), list);
    list->setCurrentRow(0);
    h.click(remove);
    QCOMPARE(states(), QString("100"));  // removed the last
    if (folders) h.fakes.dialogs.folderAnswers << h.folder("z");
    else
        h.fakes.dialogs.inputAnswers << "z";
    h.click(add);
    // The new entry is not selected by being added, so Remove stays off while Clear comes back.
    QCOMPARE(states(), QString("101"));  // added: Remove unchanged
    list->setCurrentRow(0);
    h.click(clear);
    QCOMPARE(list->count(), 0);
    QCOMPARE(states(), QString("100"));  // cleared
    // After Clear both other buttons are off, so the focus is expected on Add, the one button of
    // the three still enabled.
    QCOMPARE(QApplication::focusWidget(), h.child<QWidget>(add));

    // Clear on the empty list right after a load (every folder removed at load) marks a change.
    OptionsHarness empty;
    empty.storeFolders({empty.folder("gone", false)});
    empty.fakes.dialogs.messageAnswers << MessageAnswer::Yes;
    empty.openNormal();
    // On the exclusions page the list is empty simply because none were stored. Both pages must
    // nevertheless show Clear enabled after the load.
    QCOMPARE(empty.child<QListWidget>(page + (folders ? "_FolderList" : "_ExList"))->count(), 0);
    empty.showPageOf(empty.child<QWidget>(clear));
    QVERIFY(empty.enabled(clear));
    QVERIFY(!empty.okEnabled());
    empty.click(clear);
    QVERIFY(!empty.enabled(clear));
    QVERIFY(empty.okEnabled());
}

void frmOptionsPagesTest::listsIgnoreCaseInOrder_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QStringList>("added");
    QTest::addColumn<QStringList>("expected");
    // Ordering by bytes would put "/B/" before "/a/". Without case the order is a, B, c, and "Ä"
    // follows them because its code lies beyond the plain letters.
    QTest::newRow("folders") << "tbFolder_FolderList" << QStringList{"/B/", "/c/"} << QStringList{"/a", "/Ä"}
                             << QStringList{"/a/", "/B/", "/c/", "/Ä/"};
    // Entries equal but for case stand in the order of their bytes: "A" (0x41) before "a".
    QTest::newRow("folders equal but for case")
        << "tbFolder_FolderList" << QStringList{"/x/", "/X/"} << QStringList{} << QStringList{"/X/", "/x/"};
    // "Bak" comes from the stored settings and keeps its capital, although a text entered through
    // Add would be lower-cased. It must still sort between "a~" and "c".
    QTest::newRow("exclusions") << "tbEx_ExList" << QStringList{"log", "Bak"} << QStringList{"a~", "c"}
                                << QStringList{"a~", "Bak", "c", "log"};
}

// The lists order without case; the entries keep theirs, and are saved in that order.
void frmOptionsPagesTest::listsIgnoreCaseInOrder()
{
    QFETCH(QString, list);
    QFETCH(QStringList, stored);
    QFETCH(QStringList, added);
    QFETCH(QStringList, expected);
    // The page is told from the beginning of the list's name, so the list names in the table must
    // keep the prefix "tbFolder" for folders.
    const bool folders = list.startsWith("tbFolder");
    OptionsHarness h;
    if (folders) {
        h.storeFolders(stored);
        h.storeOption(keys::Validate, "0");
        h.fakes.dialogs.messageAnswers << MessageAnswer::No << MessageAnswer::No << MessageAnswer::No
                                       << MessageAnswer::No << MessageAnswer::No;  // keep the missing ones
    } else {
        // The exclusions row stores one folder as well, so that the dialog opens in normal mode
        // with a folder list that is not empty.
        h.storeFolders({h.folder("w")});
        h.storeExclusions(stored);
    }
    h.openNormal();
    for (const QString& entry : added) {
        if (folders) h.fakes.dialogs.folderAnswers << entry;
        else
            h.fakes.dialogs.inputAnswers << entry;
        h.click(folders ? "tbFolder_btnAdd" : "tbEx_btnAdd");
    }
    QCOMPARE(items(h, qPrintable(list)), expected);
    if (!folders) return;
    // OK needs a change before it can be pressed. The row with folders equal but for case adds
    // nothing, so toggling this box supplies the change.
    h.click("tbFolder_chkValidate");
    h.click("btnOK");
    QStringList saved;
    // The saved folders are numbered from 1. Reading them back by number shows that the order in
    // the settings is the order on the screen.
    for (int n = 1; n <= expected.size(); ++n)
        saved << h.fakes.settings.value(keys::Options, keys::numbered(keys::TempFolder, n));
    QCOMPARE(saved, expected);
}

// The second column names the effect of the key in words that the test works out from the state of
// the dialog and the fakes. A new row needs an effect that the chain of conditions in the test can
// tell from the others.
void frmOptionsPagesTest::enterPressesFocusedButton_data()
{
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QString>("expected");  // what the key did
    QTest::newRow("Add folder") << "tbFolder_btnAdd"
                                << "folder picker";
    QTest::newRow("Remove folder") << "tbFolder_btnRemove"
                                   << "folder removed";
    QTest::newRow("Clear folders") << "tbFolder_btnClear"
                                   << "folders cleared";
    QTest::newRow("Add exclusion") << "tbEx_btnAdd"
                                   << "input box";
    QTest::newRow("Remove exclusion") << "tbEx_btnRemove"
                                      << "exclusion removed";
    QTest::newRow("Clear exclusions") << "tbEx_btnClear"
                                      << "exclusions cleared";
    QTest::newRow("Pick") << "tbSound_btnSelect"
                          << "file dialog";
    QTest::newRow("Play") << "tbSound_btnPlay"
                          << "play:/snd/ding.wav";
    QTest::newRow("Stop") << "tbSound_btnStop"
                          << "stop";
    QTest::newRow("Cancel") << "btnCancel"
                            << "rejected";
    QTest::newRow("list, after a button had the focus") << "tbFolder_FolderList"
                                                        << "accepted";
    QTest::newRow("text box") << "tbTime_txtShortSec"
                              << "accepted";
}

// Enter on a focused command button presses that button; elsewhere it presses OK.
void frmOptionsPagesTest::enterPressesFocusedButton()
{
    QFETCH(QString, focused);
    QFETCH(QString, expected);
    OptionsHarness h;
    // Two entries in each list keep the outcomes apart: Remove leaves one, Clear leaves none, and
    // an untouched list still has two.
    h.storeFolders({h.folder("v"), h.folder("w")});
    h.storeExclusions({"bak", "tmp"});
    // The sound must be on and name a file, or Play and Stop would be disabled and could not take
    // the focus.
    h.storeOption(keys::SoundEnabled, "1");
    h.storeOption(keys::SoundFile, "/snd/ding.wav");
    h.openNormal();
    h.dialog->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(h.dialog.get()));
    h.click("tbFolder_chkValidate");  // a change, so that OK is enabled
    // Remove is enabled only with an entry selected, so a row is chosen in both lists before the
    // focus moves to the button under test.
    h.child<QListWidget>("tbFolder_FolderList")->setCurrentRow(0);
    h.child<QListWidget>("tbEx_ExList")->setCurrentRow(0);

    auto* target = h.child<QWidget>(focused);
    h.showPageOf(target);
    if (!qobject_cast<QPushButton*>(target)) {
        // A button had the focus first: when it leaves, OK must be the default again.
        h.child<QWidget>("tbFolder_btnAdd")->setFocus(Qt::TabFocusReason);
        h.showPageOf(target);
    }
    target->setFocus(Qt::TabFocusReason);
    // Makes sure that the focus really arrived. Otherwise the key would go to another widget and
    // the row would judge the wrong one.
    QCOMPARE(QApplication::focusWidget(), target);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);

    QString did;
    // A closed dialog is recognised first, then an opened picker or box, then a sound request, and
    // last a changed list. The size of the result matters only once the dialog is hidden, because
    // an open dialog also reports a result. If nothing matches, the text stays empty and the
    // comparison fails.
    if (h.dialog->result() == QDialog::Accepted && !h.dialog->isVisible()) did = "accepted";
    else if (!h.dialog->isVisible())
        did = "rejected";
    else if (shownOf(h, Kind::Folder) == 1)
        did = "folder picker";
    else if (shownOf(h, Kind::Input) == 1)
        did = "input box";
    else if (shownOf(h, Kind::OpenFile) == 1)
        did = "file dialog";
    else if (!h.fakes.sound.requests.isEmpty())
        did = h.fakes.sound.requests.join(',');
    else if (items(h, "tbFolder_FolderList").size() == 1)
        did = "folder removed";
    else if (items(h, "tbFolder_FolderList").isEmpty())
        did = "folders cleared";
    else if (items(h, "tbEx_ExList").size() == 1)
        did = "exclusion removed";
    else if (items(h, "tbEx_ExList").isEmpty())
        did = "exclusions cleared";
    QCOMPARE(did, expected);
}

// Only a name ending in ".wav", in either case, is taken as a sound. "/m/wav" shows that the
// letters without the dot are not enough. A refused file still replaces the text with a marker,
// and that counts as a change, so OK is expected enabled there too.
void frmOptionsPagesTest::soundPick_data()
{
    QTest::addColumn<QString>("picked");  // "" cancels
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("playStop");
    QTest::addColumn<bool>("ok");
    QTest::newRow("wave keeps its case") << "/Media/Ding.WAV"
                                         << "/Media/Ding.WAV" << true << true;
    QTest::newRow("lower-case wav") << "/m/a.wav"
                                    << "/m/a.wav" << true << true;
    QTest::newRow("mp3 through All Files") << "/m/song.mp3"
                                           << "<Not a soundfile>" << false << true;
    QTest::newRow("no extension") << "/m/wav"
                                  << "<Not a soundfile>" << false << true;
    QTest::newRow("cancelled") << ""
                               << "<None>" << false << false;
}

void frmOptionsPagesTest::soundPick()
{
    QFETCH(QString, picked);
    QFETCH(QString, text);
    QFETCH(bool, playStop);
    QFETCH(bool, ok);
    OptionsHarness h;
    h.openFirstRun();
    h.click("tbSound_chkSound");
    h.dialog->findChild<QPushButton*>("btnOK")->setEnabled(false);  // judge the pick alone
    // For the cancelled row no answer is queued, and the row expects text, buttons and OK to stay
    // as they were.
    if (!picked.isEmpty()) h.fakes.dialogs.fileAnswers << std::optional<QString>(picked);
    h.click("tbSound_btnSelect");

    const auto& request = h.fakes.dialogs.shown.last().fileRequest;
    QCOMPARE(h.fakes.dialogs.shown.last().kind, Kind::OpenFile);
    QCOMPARE(request.title, QString("Select a sound..."));
    QCOMPARE(request.filters, (QStringList{"Sound Files (*.wav)", "All Files (*)"}));
    // The filter index counts from 0, so the picker starts on the wave files and not on all files.
    QCOMPARE(request.selectedFilter, 0);
    QCOMPARE(request.defaultSuffix, QString("wav"));
    // The text is still "<None>", which names no file, and nothing has been picked yet. The picker
    // therefore opens without a name.
    QCOMPARE(request.fileName, QString());
    QCOMPARE(h.child<QLineEdit>("tbSound_txtSound")->text(), text);
    QCOMPARE(h.enabled("tbSound_btnPlay"), playStop);
    QCOMPARE(h.enabled("tbSound_btnStop"), playStop);
    QCOMPARE(h.okEnabled(), ok);
}

// The picker opens on the sound text when it names a file, else on the last pick.
void frmOptionsPagesTest::soundPickerRemembersFileName()
{
    OptionsHarness h;
    h.openFirstRun();
    h.click("tbSound_chkSound");
    // Three answers for three clicks: a file that is no sound, a wave file, and a cancel. The
    // first pick is refused as a sound but must still be remembered for the next opening.
    h.fakes.dialogs.fileAnswers << std::optional<QString>("/m/a.mp3") << std::optional<QString>("/m/b.wav")
                                << std::nullopt;
    h.click("tbSound_btnSelect");
    h.click("tbSound_btnSelect");
    h.child<QLineEdit>("tbSound_txtSound")->setText("/m/typed.wav");
    h.click("tbSound_btnSelect");
    QStringList openedOn;
    // Takes every logged dialog as a file request. A message box shown on the way would add an
    // entry and make the comparison fail.
    for (const auto& s : h.fakes.dialogs.shown) openedOn << s.fileRequest.fileName;
    // First there is nothing to open on. Then the text is only a marker, so the last pick
    // "/m/a.mp3" is used. At the third click the typed path wins over the last pick "/m/b.wav".
    QCOMPARE(openedOn, (QStringList{"", "/m/a.mp3", "/m/typed.wav"}));
    QCOMPARE(h.child<QLineEdit>("tbSound_txtSound")->text(), QString("/m/typed.wav"));  // cancelled
}

void frmOptionsPagesTest::soundTextAndBox()
{
    OptionsHarness h;
    h.openFirstRun();
    // The six digits stand for the check box, the frame, the text, Pick, Play and Stop, in that
    // order.
    const auto states = [&] {
        QString s;
        for (const char* n : {"tbSound_chkSound", "tbSound_Frame1", "tbSound_txtSound", "tbSound_btnSelect",
                              "tbSound_btnPlay", "tbSound_btnStop"})
            s += h.enabled(n) ? '1' : '0';
        return s;
    };
    h.showPageOf(h.child<QWidget>("tbSound_chkSound"));
    QCOMPARE(states(), QString("100000"));  // design: the box alone
    h.click("tbSound_chkSound");
    QCOMPARE(states(), QString("111100"));  // checked with "<None>": no Play, no Stop
    auto* text = h.child<QLineEdit>("tbSound_txtSound");
    text->setText("/m/a.wav");
    QCOMPARE(states(), QString("111111"));
    // OK was enabled by the earlier changes. It is switched off by hand so that the check below
    // shows whether emptying the text enables it again.
    h.dialog->findChild<QPushButton*>("btnOK")->setEnabled(false);
    text->selectAll();
    QTest::keyClick(text, Qt::Key_Delete);  // emptied: becomes "<None>", Play and Stop stay
    QCOMPARE(text->text(), QString("<None>"));
    QCOMPARE(states(), QString("111111"));
    QVERIFY(h.okEnabled());
    h.click("tbSound_chkSound");
    QCOMPARE(states(), QString("100000"));
    // Play and Stop are worked out anew when the box is checked. The text is "<None>" by now, so
    // they come back disabled, although they had stayed enabled when the text was emptied.
    h.click("tbSound_chkSound");
    QCOMPARE(states(), QString("111100"));
}

void frmOptionsPagesTest::playAndStop()
{
    OptionsHarness h;
    h.openFirstRun();
    h.click("tbSound_chkSound");
    h.child<QLineEdit>("tbSound_txtSound")->setText("/Media/Ding.wav");
    h.click("tbSound_btnPlay");
    h.click("tbSound_btnStop");
    h.child<QLineEdit>("tbSound_txtSound")->setText("<Not a soundfile>");
    QVERIFY(h.enabled("tbSound_btnPlay"));  // a marker text leaves Play enabled, and it plays nothing
    h.click("tbSound_btnPlay");
    // Three button clicks but only two requests: the Play on the marker text must not reach the
    // sound player at all.
    QCOMPARE(h.fakes.sound.requests, (QStringList{"play:/Media/Ding.wav", "stop"}));
}

// Each row sets a text and expects both the text and the scroll bar to end within the bounds: 1 to
// 65 for the seconds and 1 to 32760 for the count. An empty count becomes 10, unlike an empty
// seconds field, which becomes 1.
void frmOptionsPagesTest::timingBounds_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("value");
    const auto row = [](const char* name, const char* box, const char* text, const char* shown, int value) {
        QTest::newRow(name) << QString(box) << QString(text) << QString(shown) << value;
    };
    row("short 66", "tbTime_txtShortSec", "66", "65", 65);
    row("short empty", "tbTime_txtShortSec", "", "1", 1);
    row("short 0", "tbTime_txtShortSec", "0", "1", 1);
    // The text stands for 7 while the bar stands elsewhere, so the bar moves and the text is
    // rewritten without the zero. In the next row "010" stands for the 10 the bar already has, so
    // nothing is rewritten.
    row("short 07 rewritten", "tbTime_txtShortSec", "07", "7", 7);
    row("short 010 same value kept", "tbTime_txtShortSec", "010", "010", 10);
    // The number does not fit into 32 bits. It must end at the upper bound and not wrap round to
    // some small or negative value.
    row("short too many digits", "tbTime_txtShortSec", "99999999999", "65", 65);
    row("short 1", "tbTime_txtShortSec", "1", "1", 1);
    row("short 65", "tbTime_txtShortSec", "65", "65", 65);
    row("long 70", "tbTime_txtLongSec", "70", "65", 65);
    row("long empty", "tbTime_txtLongSec", "", "1", 1);
    row("long 40", "tbTime_txtLongSec", "40", "40", 40);
    row("count empty", "tbTime_txtNumFiles", "", "10", 10);
    row("count 32761", "tbTime_txtNumFiles", "32761", "32760", 32760);
    row("count 99999 (beyond 16 bits)", "tbTime_txtNumFiles", "99999", "32760", 32760);
    row("count pasted text", "tbTime_txtNumFiles", "abc", "32760", 32760);
    row("count 0", "tbTime_txtNumFiles", "0", "1", 1);
    row("count 32760", "tbTime_txtNumFiles", "32760", "32760", 32760);
    row("count 1", "tbTime_txtNumFiles", "1", "1", 1);
}

void frmOptionsPagesTest::timingBounds()
{
    QFETCH(QString, box);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(int, value);
    OptionsHarness h;
    h.openFirstRun();
    auto* edit = h.child<QLineEdit>(box);
    // setText() does not ask a validator, so a text such as "abc" gets into the field as a paste
    // would and the handling of the changed text has to deal with it.
    edit->setText(text);
    QCOMPARE(edit->text(), shown);
    const QString scroll = box == "tbTime_txtShortSec"  ? "tbTime_ShortScroll"
                           : box == "tbTime_txtLongSec" ? "tbTime_LongScroll"
                                                        : "tbTime_NumScroll";
    QCOMPARE(h.child<SpinScrollBar>(scroll)->number(), value);
    // OK is expected enabled in every row, even for "010", where neither the text nor the number
    // of the bar is corrected.
    QVERIFY(h.okEnabled());
}

// Here the characters go through the keyboard, so unsuitable ones can be refused before they enter
// the field. Digits are taken and then bounded: "6" and "7" make 67, which becomes 65, and "32760"
// with a "5" becomes 32760 again.
void frmOptionsPagesTest::timingTyping_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::newRow("7 after 6") << "tbTime_txtShortSec"
                               << "6"
                               << "7"
                               << "65";
    QTest::newRow("letters refused") << "tbTime_txtShortSec"
                                     << "12"
                                     << "a-."
                                     << "12";
    QTest::newRow("digit after 32760") << "tbTime_txtNumFiles"
                                       << "32760"
                                       << "5"
                                       << "32760";
    QTest::newRow("count 1 then 2") << "tbTime_txtNumFiles"
                                    << "1"
                                    << "2"
                                    << "12";
}

void frmOptionsPagesTest::timingTyping()
{
    QFETCH(QString, box);
    QFETCH(QString, start);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    OptionsHarness h;
    h.openFirstRun();
    auto* edit = h.child<QLineEdit>(box);
    h.showPageOf(edit);
    edit->setText(start);
    // The typed characters must follow the start text. With the cursor in front, "1" and then "2"
    // would give "21" and not "12".
    edit->setCursorPosition(static_cast<int>(edit->text().size()));
    QTest::keyClicks(edit, typed);
    QCOMPARE(edit->text(), shown);
}

// The arrows move the seconds by 1 and the count by 10, and a click on the track moves them by 10
// and 100. The rows at 65 and at 1 show that an arrow stops at the bound.
void frmOptionsPagesTest::spinScrollBars_data()
{
    QTest::addColumn<QString>("scroll");
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("part");  // QStyle::SubControl clicked
    QTest::addColumn<int>("expected");
    // The sub-controls are kept as plain int, the type of the table column, and are cast back
    // where the style is asked for the rectangle.
    const int up = QStyle::SC_ScrollBarSubLine, down = QStyle::SC_ScrollBarAddLine;
    const int above = QStyle::SC_ScrollBarSubPage, below = QStyle::SC_ScrollBarAddPage;
    QTest::newRow("short up at 10") << "tbTime_ShortScroll"
                                    << "tbTime_txtShortSec" << 10 << up << 11;
    QTest::newRow("short up at 65") << "tbTime_ShortScroll"
                                    << "tbTime_txtShortSec" << 65 << up << 65;
    QTest::newRow("short down at 1") << "tbTime_ShortScroll"
                                     << "tbTime_txtShortSec" << 1 << down << 1;
    QTest::newRow("short down at 10") << "tbTime_ShortScroll"
                                      << "tbTime_txtShortSec" << 10 << down << 9;
    QTest::newRow("short track above at 10") << "tbTime_ShortScroll"
                                             << "tbTime_txtShortSec" << 10 << above << 20;
    QTest::newRow("short track below at 30") << "tbTime_ShortScroll"
                                             << "tbTime_txtShortSec" << 30 << below << 20;
    QTest::newRow("long up at 30") << "tbTime_LongScroll"
                                   << "tbTime_txtLongSec" << 30 << up << 31;
    QTest::newRow("count up at 250") << "tbTime_NumScroll"
                                     << "tbTime_txtNumFiles" << 250 << up << 260;
    QTest::newRow("count down at 250") << "tbTime_NumScroll"
                                       << "tbTime_txtNumFiles" << 250 << down << 240;
    QTest::newRow("count track above at 250") << "tbTime_NumScroll"
                                              << "tbTime_txtNumFiles" << 250 << above << 350;
    QTest::newRow("count track below at 250") << "tbTime_NumScroll"
                                              << "tbTime_txtNumFiles" << 250 << below << 150;
}

// Clicks where the user clicks: the greatest value is at the top.
void frmOptionsPagesTest::spinScrollBars()
{
    QFETCH(QString, scroll);
    QFETCH(QString, box);
    QFETCH(int, start);
    QFETCH(int, part);
    QFETCH(int, expected);
    OptionsHarness h;
    h.openFirstRun();
    auto* bar = h.child<SpinScrollBar>(scroll);
    h.showPageOf(bar);
    bar->setFixedSize(20, 200);  // room for the arrows and the track in any style
    // Lets the new size take effect before the places of the arrows and the track are worked out.
    QCoreApplication::processEvents();
    h.child<QLineEdit>(box)->setText(QString::number(start));
    QCOMPARE(bar->number(), start);

    // QScrollBar fills such an option itself, but only in a protected function, so the test copies
    // the values from the bar. They must match the bar's own, or the rectangle found would not be
    // where the bar handles the click.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.subControls = QStyle::SC_All;
    option.orientation = Qt::Vertical;
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    option.state |= QStyle::State_Enabled;
    const QRect rect =
        bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, static_cast<QStyle::SubControl>(part), bar);
    // An empty rectangle would give a meaningless place to click. The track parts shrink to
    // nothing when the thumb stands at that end, so the rows that click the track start away from
    // the bounds.
    QVERIFY(!rect.isEmpty());
    // The parts above the thumb must be the ones above the middle for the test to mean "top".
    const bool upper = part == QStyle::SC_ScrollBarSubLine || part == QStyle::SC_ScrollBarSubPage;
    const QRect thumb = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    // Screen coordinates grow downwards, so a smaller y lies higher. The parts meant to raise the
    // number must lie above the thumb, the others below it.
    QCOMPARE(rect.center().y() < thumb.center().y(), upper);
    QTest::mouseClick(bar, Qt::LeftButton, {}, rect.center());
    QCOMPARE(bar->number(), expected);
    // The text must follow the bar. Together with the check of the start value above, this covers
    // the link between the two in both directions.
    QCOMPARE(h.child<QLineEdit>(box)->text(), QString::number(expected));
}

void frmOptionsPagesTest::secondsSaved_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("saved");
    // A text whose rounded value is the scroll bar's already stays as it is; else it is rewritten.
    QTest::newRow("10500 ms") << "10500"
                              << "10.5"
                              << "10000";
    // The bar stands at 10 before the load. 9.5 rounds to the even 10, so the text "9.5" stays,
    // yet 10 seconds are saved.
    QTest::newRow("9500 ms: half to even") << "9500"
                                           << "9.5"
                                           << "10000";
    // 11.5 rounds to 12, which is not the 10 of the bar. The bar moves and the text is rewritten
    // to "12".
    QTest::newRow("11500 ms: half to even") << "11500"
                                            << "12"
                                            << "12000";
    QTest::newRow("12700 ms") << "12700"
                              << "13"
                              << "13000";
    QTest::newRow("65 s") << "65000"
                          << "65"
                          << "65000";
    QTest::newRow("1 s") << "1000"
                         << "1"
                         << "1000";
    // The stored time is 100 seconds, above the bound of 65, so both the text and the saved value
    // come down to it.
    QTest::newRow("100 s bounded") << "100000"
                                   << "65"
                                   << "65000";
}

void frmOptionsPagesTest::secondsSaved()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(QString, saved);
    OptionsHarness h;
    h.storeFolders({h.folder("w")});
    h.storeOption(keys::ShortTimerConst, stored);
    h.openNormal();
    QCOMPARE(h.child<QLineEdit>("tbTime_txtShortSec")->text(), shown);
    // Rewriting or bounding the text during the load must not count as a change by the user.
    QVERIFY(!h.okEnabled());
    // An unrelated change, made only to enable OK. The time is then saved as the load left it,
    // without anyone editing it.
    h.click("tbBoot_chkBoot");
    h.click("btnOK");
    QCOMPARE(h.fakes.settings.value(keys::Options, keys::ShortTimerConst), saved);
    // This test stores no long time, but OK writes it too, as 30 seconds in milliseconds.
    QCOMPARE(h.fakes.settings.value(keys::Options, keys::LongTimerConst), QString("30000"));
}

// Supplies main() with a QApplication, which the widgets need. The class is declared in a source
// file and not in a header, so the generated moc code has to be included below it.
QTEST_MAIN(frmOptionsPagesTest)
#include "frmOptionsPagesTest.moc"
