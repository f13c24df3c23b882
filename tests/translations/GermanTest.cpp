// SPDX-License-Identifier: GPL-3.0-or-later
#include "FakeDesktop.h"
#include "FakeServices.h"
#include "MiniCaption.h"
#include "ProgramTranslations.h"
#include "StatusWindowOpeners.h"
#include "codeMain.h"
#include "frmOptions.h"
#include "frmStatus.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QTabWidget>
#include <QtTest>

using namespace scratchwell;
using fakes::FakeServices;

namespace {

// Builds the status window, the options dialog and a message box on fake services, reads ten of
// their texts, and compares them with the English or German wording for a locale. ShowWindows
// gathers the texts into a Shown, and the tests choose the language by keeping a
// ProgramTranslations alive around that call. The windows are built anew on each call, so their
// texts follow the translation in force at that moment. The openers do nothing, since the menu
// entries are read and not chosen.
class NoOpeners final : public StatusWindowOpeners {
public:
    void ShowContents(StatusWindowAccess&) override {}
    void ShowOptions(StatusWindowAccess&) override {}
    void ShowAbout(StatusWindowAccess&) override {}
};

// What a user sees first of each kind: the status window's menu, the options dialog's
// caption, one of its messages, and a standard button of Qt's own.
struct Shown {
    QString menuItem;
    QString exitItem;
    QString caption;
    QString firstTab;
    QString message;
    QString messageTitle;
    QString yesButton;
    QString noSound;
    QString keptLines;  // after the tray tip
    QString sightNote;  // the Keep page's, in a sandbox
};

// Takes no locale: the caller must have its ProgramTranslations in place before the call. The
// texts are copied into the result, so they outlast the windows, which are gone on return.
Shown ShowWindows()
{
    FakeServices fake;
    codeMain state;
    NoOpeners openers;
    fakes::FakeDesktop desktop;
    desktop.placesWindows = false;  // the compositor places windows, as under Wayland
    Shown shown;
    {
        // The inner block ends the status window and then its refresher before the options dialog
        // is built on the same state.
        Refresher refresher(state);
        frmStatus status(state, refresher, fake.services, openers, desktop);
        status.Form_Load();
        shown.menuItem = status.mnuPopUp(0)->text();
        shown.exitItem = status.mnuPopUp(8)->text();
    }
    shown.keptLines = KeptCaptionText(2, 1);
    frmOptions options(state, fake.services, nullptr, nullptr, ProcessSight::OwnNamespace);
    // Keeps the first five words of the note, fields 0 to 4 between spaces, so the expected text
    // is "Scratchwell runs in a sandbox" whatever follows it.
    shown.sightNote = options.findChild<QLabel*>("tbKeep_lblSight")->text().section(' ', 0, 4);
    shown.caption = options.windowTitle();
    shown.firstTab = options.findChild<QTabWidget*>("tbsOptions")->tabText(0);
    shown.noSound = options.findChild<QLineEdit*>("tbSound_txtSound")->text();
    options.btnOK_Click();  // no folder yet: refused with a message
    // With no message recorded, both fields stay empty and the comparison of texts fails, where
    // last() on an empty list would not be valid.
    if (!fake.dialogs.messages().isEmpty()) {
        shown.message = fake.dialogs.messages().last().text;
        shown.messageTitle = fake.dialogs.messages().last().title;
    }
    // The box is never shown; its button has its caption as soon as it is created.
    QMessageBox box(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
    shown.yesButton = box.button(QMessageBox::Yes)->text();
    return shown;
}

}  // namespace

class GermanTest final : public QObject {
    Q_OBJECT

private slots:
    void languagesShowTheirTexts_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<bool>("translated");
        QTest::addColumn<QStringList>("texts");
        const QStringList english{"&Clear Folders",
                                  "&Exit",
                                  "Options",
                                  "Folders",
                                  "You must enter at least ONE Temporary Folder!!",
                                  "Scratchwell - Options error:",
                                  "&Yes",
                                  "\nKept in use: 2\nKept as changed lately: 1",
                                  "Scratchwell runs in a sandbox",
                                  "<None>"};
        const QStringList german{"Ordner &leeren",
                                 "B&eenden",
                                 "Optionen",
                                 "Ordner",
                                 "Sie müssen mindestens EINEN temporären Ordner angeben!!",
                                 "Scratchwell - Fehler in den Optionen:",
                                 "&Ja",
                                 "\nIn Benutzung, behalten: 2\nKürzlich geändert, behalten: 1",
                                 "Scratchwell läuft in einer Sandbox",
                                 "<Keine>"};
        QTest::newRow("C") << QLocale::c() << false << english;
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << false << english;
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << true << german;
        // Only the country differs from the row above, so the same German texts must serve both.
        QTest::newRow("Austrian German") << QLocale(QLocale::German, QLocale::Austria) << true << german;
    }

    void languagesShowTheirTexts()
    {
        QFETCH(QLocale, locale);
        QFETCH(bool, translated);
        QFETCH(QStringList, texts);
        // Must live until ShowWindows has returned.
        ProgramTranslations translations(locale);
        QCOMPARE(translations.programTranslated(), translated);
        QCOMPARE(translations.qtTranslated(), translated);
        const Shown shown = ShowWindows();
        // The order here is that of the lists in the data rows, not of the fields in Shown:
        // noSound comes last. A new text needs the same place in all three lists.
        QCOMPARE((QStringList{shown.menuItem, shown.exitItem, shown.caption, shown.firstTab, shown.message,
                              shown.messageTitle, shown.yesButton, shown.keptLines, shown.sightNote, shown.noSound}),
                 texts);
    }

    void translationsEndWithTheirObject()
    {
        {
            ProgramTranslations german(QLocale(QLocale::German, QLocale::Germany));
            QCOMPARE(ShowWindows().caption, QString("Optionen"));
        }
        // The German object ended with the block above, so a newly built dialog must be English
        // again; otherwise one row's language would leak into the next.
        QCOMPARE(ShowWindows().caption, QString("Options"));
    }
};

QTEST_MAIN(GermanTest)
#include "GermanTest.moc"
