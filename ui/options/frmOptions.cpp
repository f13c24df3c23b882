// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmOptions.h"

#include "AutostartStore.h"
#include "BusyPointer.h"
#include "CaselessListItem.h"
#include "Dialogs.h"
#include "LoadConfig.h"
#include "MissingFolders.h"
#include "ProgramEnd.h"
#include "ProgramPath.h"
#include "Services.h"
#include "SettingsKeys.h"
#include "SettingsStore.h"
#include "Sound.h"
#include "SpinScrollBar.h"
#include "StatusWindowAccess.h"
#include "WatchedFolder.h"
#include "WindowHelpers.h"
#include "codeMain.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <unistd.h>
#include <cfenv>
#include <cmath>
#include <limits>
#include <optional>

namespace scratchwell {

namespace {

// One folder inside the other, or the same, compared by whole names: "/tmp/" does not hold
// "/var/tmp/" nor "/tmp2/".
bool AreNested(QString a, QString b)
{
    // The slash must be on both names before the prefix test. "/tmp" and "/tmp2" become "/tmp/"
    // and "/tmp2/", and neither starts the other, while "/tmp/" does start "/tmp/a/". Equal names
    // count as nested too, so a caller that wants to tell them apart has to test equality first.
    if (!a.endsWith(u'/')) a += u'/';
    if (!b.endsWith(u'/')) b += u'/';
    return a.startsWith(b) || b.startsWith(a);
}

// Why a folder may never be watched, in the words of the dialog's other refusals, or nothing.
QString ForbiddenFolderText(const QString& path)
{
    // The folder is opened just to learn the refusal, so a descriptor that was obtained is closed
    // at once. The path goes through encodeName because the file system takes bytes, not UTF-16.
    const OpenedFolder opened = OpenWatchedFolder(QFile::encodeName(path).toStdString());
    if (opened.fd >= 0) ::close(opened.fd);
    switch (opened.refusal) {
        case RefusedRootFolder:
            return QCoreApplication::translate("scratchwell::frmOptions", "You cannot add the root folder!!");
        case RefusedHomeFolder:
            return QCoreApplication::translate("scratchwell::frmOptions",
                                               "You cannot add your home folder or a folder that holds it!!");
        case RefusedSystemFolder:
            return QCoreApplication::translate("scratchwell::frmOptions", "You cannot add a system folder!!");
        case RefusedLinkOwner:
            return QCoreApplication::translate("scratchwell::frmOptions",
                                               "You cannot add a folder reached through a link of another user!!");
        // Success and a refusal not listed above both give an empty text, which
        // tbFolder_btnAdd_Click takes as leave to add the folder.
        default:
            return {};
    }
}

// QT_TRANSLATE_NOOP marks the text for the translation files and leaves it as it is. The
// translation happens at the call, through tr(ErrorTitle), so the context named here must stay
// that of the class.
const char* const ErrorTitle = QT_TRANSLATE_NOOP("scratchwell::frmOptions", "Scratchwell - Error:");
const char* const OptionsErrorTitle = QT_TRANSLATE_NOOP("scratchwell::frmOptions", "Scratchwell - Options error:");

bool isMarker(const QString& soundText)
{
    // The sound box holds either a file or a marker such as "<None>" or "<Not a soundfile>". The
    // leading '<' is the whole test, so a translation of a marker has to keep it.
    return soundText.startsWith(u'<');
}

// A text as a 16-bit whole number; a fraction rounds to the nearest, halves to the even one.
std::optional<int> toWhole16(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    const double whole = std::nearbyint(value);  // the default rounding mode rounds halves to even
    // The range is checked on the rounded value and before the cast, because converting a double
    // that does not fit an int is undefined. 32767.4 rounds to 32767 and passes; 32767.5 rounds to
    // the even 32768 and gives nothing.
    if (whole < std::numeric_limits<std::int16_t>::min() || whole > std::numeric_limits<std::int16_t>::max())
        return std::nullopt;
    return static_cast<int>(whole);
}

QStringList entries(const QListWidget* list)
{
    QStringList result;
    for (int i = 0; i < list->count(); ++i) result << list->item(i)->text();
    return result;
}

// Entries take their place in the list's caseless order.
void addSorted(QListWidget* list, const QString& text)
{
    // The list takes ownership of the item. It is placed by sorting, which listPage switches on,
    // so the end of the list is not where it lands.
    list->addItem(new CaselessListItem(text));
}

void writeOption(SettingsStore& store, const QString& key, const QString& value)
{
    store.write(keys::Application, keys::Options, key, value);
}

QString checkText(const QCheckBox* box)
{
    // Form_Load reads these settings back as numbers and tests them against 0.
    return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

}  // namespace

frmOptions::frmOptions(codeMain& state, Services& services, StatusWindowAccess* status, QWidget* parent,
                       ProcessSight sight)
    : QDialog(parent), state_(state), services_(services), status_(status), sight_(sight)
{
    // The order matters. The signals need controls to connect to, and Form_Load needs the handlers
    // connected, since setting a timing text is what moves its scroll bar. Placing comes last
    // because the size depends on the finished contents.
    buildControls();
    connectHandlers();
    Form_Load();
    placeOnScreen();
}

frmOptions::~frmOptions()
{
    // A dialog discarded without being closed still gives the status window back its place.
    if (!unloaded_ && !exitChosen_) Form_Unload();
}

void frmOptions::connectHandlers()
{
    // Connected after the tabs were added, so the signal for the first tab is not heard here;
    // buildControls sets the pages' first enabled state itself.
    connect(tbsOptions, &QTabWidget::currentChanged, this, &frmOptions::tbsOptions_Click);
    connect(btnOK, &QPushButton::clicked, this, &frmOptions::btnOK_Click);
    connect(btnCancel, &QPushButton::clicked, this, &frmOptions::btnCancel_Click);

    connect(tbFolder_btnAdd, &QPushButton::clicked, this, &frmOptions::tbFolder_btnAdd_Click);
    connect(tbFolder_btnRemove, &QPushButton::clicked, this, &frmOptions::tbFolder_btnRemove_Click);
    connect(tbFolder_btnClear, &QPushButton::clicked, this, &frmOptions::tbFolder_btnClear_Click);
    connect(tbFolder_FolderList, &QListWidget::itemSelectionChanged, this, &frmOptions::tbFolder_FolderList_Click);
    connect(tbFolder_chkValidate, &QCheckBox::toggled, this, &frmOptions::tbFolder_chkValidate_Click);

    connect(tbEx_btnAdd, &QPushButton::clicked, this, &frmOptions::tbEx_btnAdd_Click);
    connect(tbEx_btnRemove, &QPushButton::clicked, this, &frmOptions::tbEx_btnRemove_Click);
    connect(tbEx_btnClear, &QPushButton::clicked, this, &frmOptions::tbEx_btnClear_Click);
    connect(tbEx_ExList, &QListWidget::itemSelectionChanged, this, &frmOptions::tbEx_ExList_Click);

    // toggled, like textChanged and valueChanged, also fires when the program sets the value, not
    // just for the user. Form_Load therefore runs through these handlers, and Loading keeps them
    // from counting as edits.
    connect(tbSound_chkSound, &QCheckBox::toggled, this, &frmOptions::tbSound_chkSound_Click);
    connect(tbSound_txtSound, &QLineEdit::textChanged, this, &frmOptions::tbSound_txtSound_Change);
    connect(tbSound_btnSelect, &QPushButton::clicked, this, &frmOptions::tbSound_btnSelect_Click);
    connect(tbSound_btnPlay, &QPushButton::clicked, this, &frmOptions::tbSound_btnPlay_Click);
    connect(tbSound_btnStop, &QPushButton::clicked, this, &frmOptions::tbSound_btnStop_Click);

    // Both signals are synchronous: a handler that changes a value runs that value's handler
    // before its next statement, which the bounds and Syncing rely on.
    connect(tbTime_ShortScroll, &QScrollBar::valueChanged, this, &frmOptions::tbTime_ShortScroll_Change);
    connect(tbTime_LongScroll, &QScrollBar::valueChanged, this, &frmOptions::tbTime_LongScroll_Change);
    connect(tbTime_NumScroll, &QScrollBar::valueChanged, this, &frmOptions::tbTime_NumScroll_Change);
    connect(tbTime_txtShortSec, &QLineEdit::textChanged, this, &frmOptions::tbTime_txtShortSec_Change);
    connect(tbTime_txtLongSec, &QLineEdit::textChanged, this, &frmOptions::tbTime_txtLongSec_Change);
    connect(tbTime_txtNumFiles, &QLineEdit::textChanged, this, &frmOptions::tbTime_txtNumFiles_Change);

    connect(tbBoot_chkBoot, &QCheckBox::toggled, this, &frmOptions::tbBoot_chkBoot_Click);

    connect(tbKeep_chkOpen, &QCheckBox::toggled, this, &frmOptions::tbKeep_chkOpen_Click);
    connect(tbKeep_txtMinutes, &QSpinBox::valueChanged, this, &frmOptions::tbKeep_txtMinutes_Change);
}

// ---- Frame ----

void frmOptions::Form_Load()
{
    // Kept as a copy because Cancel, closing and unloading must all follow the mode the dialog
    // opened in, while state_.FirstRun can change before the dialog is gone.
    firstRunMode_ = state_.FirstRun;
    // A first run loads nothing from state_: the controls keep what buildControls gave them, such
    // as 10 seconds, 250 files and 30 seconds. OK stays disabled until something is changed.
    if (firstRunMode_) {
        btnCancel->setText(tr("E&xit"));
        ApplySoundBoxState();
        return;
    }

    // Asked before the dialog shows, so the questions belong to the opener's window.
    while (AskToRemoveMissingFolder(state_, services_, parentWidget())) {
    }

    // A window that stays on top could cover this dialog. Form_Unload raises it again, so each way
    // out that skips the unload leaves it lowered.
    if (state_.StayOnTop && status_ != nullptr) status_->SetTopMost(false);

    // The setters below fire the change handlers. Without this flag MarkChange would enable OK
    // before the user had touched anything.
    Loading = true;

    // Just the entries in use are taken, as the stored list may be longer than that count. They
    // appear sorted, and the next OK writes them in the sorted order.
    for (const QString& folder : state_.TempFolder.mid(0, state_.FoldersInUse()))
        addSorted(tbFolder_FolderList, folder);
    tbFolder_btnClear->setEnabled(true);
    // The box shows what is stored, so an OK for another change keeps the stored choice.
    tbFolder_chkValidate->setChecked(state_.Validate != 0);

    tbSound_chkSound->setChecked(state_.SoundEnabled != 0);
    // Called directly because setChecked fires no signal when the box already has that state: with
    // sound off it stays unticked and the handler never runs.
    ApplySoundBoxState();
    // An empty stored name comes back as "<None>" through tbSound_txtSound_Change, so the test
    // below leaves Play and Stop disabled.
    if (state_.SoundEnabled != 0) tbSound_txtSound->setText(state_.SoundFile);
    if (!isMarker(tbSound_txtSound->text())) {
        tbSound_btnPlay->setEnabled(true);
        tbSound_btnStop->setEnabled(true);
    }

    // Stored in milliseconds, shown in seconds: 10000 gives "10" and 2500 gives "2.5". setText is
    // not held to the box's digits-only validator, so a fraction can arrive here; SecondsChanged
    // then rounds it for the scroll bar.
    tbTime_txtShortSec->setText(QString::number(state_.ShortTimerConst / 1000.0, 'g', QLocale::FloatingPointShortest));
    tbTime_txtLongSec->setText(QString::number(state_.LongTimerConst / 1000.0, 'g', QLocale::FloatingPointShortest));
    tbTime_txtNumFiles->setText(QString::number(state_.LongTimerFileCount));

    for (const QString& exclusion : state_.Exclusion.mid(0, state_.ExclusionsInUse()))
        addSorted(tbEx_ExList, exclusion);
    tbEx_btnClear->setEnabled(true);

    tbBoot_chkBoot->setChecked(state_.Boot != 0);

    tbKeep_chkOpen->setChecked(state_.KeepOpenFiles != 0);
    // The spin box clamps the value to its range, so a stored number beyond the maximum shows as
    // the maximum.
    tbKeep_txtMinutes->setValue(state_.KeepNewerThanMinutes);

    Loading = false;
    SetBusyPointer(false);
}

void frmOptions::tbsOptions_Click()
{
    const int selected = tbsOptions->currentIndex();
    // Works because a page's place in picOptions is also its tab index. Enabling a page does not
    // enable a control that was disabled by itself, so Remove or Play keep their own state across
    // tab changes.
    for (int i = 0; i < PageCount; ++i) picOptions.at(static_cast<std::size_t>(i))->setEnabled(i == selected);
}

void frmOptions::MarkChange()
{
    // OK is enabled here and not disabled again while the dialog lives; undoing an edit by hand
    // leaves it enabled.
    if (!Loading) btnOK->setEnabled(true);
}

void frmOptions::ShowError(const QString& text, const QString& title)
{
    services_.dialogs.messageBox(this, text, title, MessageIcon::Error, MessageButtons::Ok);
}

void frmOptions::btnOK_Click()
{
    const QString sound = tbSound_txtSound->text();
    // The checks run in this order and the first that fails ends the click, with the dialog open
    // and nothing written. An empty folder list is refused even when the change was on another
    // page.
    if (tbFolder_FolderList->count() == 0) {
        ShowError(tr("You must enter at least ONE Temporary Folder!!"), tr(OptionsErrorTitle));
        return;
    }
    if (tbSound_chkSound->isChecked() && isMarker(sound)) {
        ShowError(tr("You must choose a valid soundfile if you want to play a sound when"
                     "erasing temporary folders!!"),
                  tr(OptionsErrorTitle));
        return;
    }
    // The sound box can be typed in, so its text may never have passed the picker's own test. The
    // comparison ignores case: "/a/Ding.WAV" passes, "/a/ding.wave" does not.
    if (tbSound_chkSound->isChecked() && sound.right(4).toLower() != QStringLiteral(".wav")) {
        ShowError(tr("The soundfile MUST be in wave format (*.wav)!!"), tr(OptionsErrorTitle));
        return;
    }
    // Saving comes first, then state_ is read back from the store, so the running program works
    // with what was written. An autostart failure is reported inside SaveConfigSub and does not
    // keep the dialog open.
    SaveConfigSub();
    LoadConfig(state_, services_.settings);
    done(QDialog::Accepted);
}

void frmOptions::btnCancel_Click()
{
    // Nothing has to be undone here, since edits live in the controls until SaveConfigSub writes
    // them.
    if (!firstRunMode_) {
        done(QDialog::Rejected);
        return;
    }
    // Exit ends the program here and now: nothing is written, no unload runs.
    exitChosen_ = true;
    // exitChosen_ is set before this call so that, should it return, neither done() nor the
    // destructor runs Form_Unload. FirstRun then stays set.
    services_.programEnd.endNow();
    done(QDialog::Rejected);
}

void frmOptions::reject()
{
    // Escape presses Cancel (Exit in first-run mode).
    btnCancel_Click();
}

void frmOptions::closeEvent(QCloseEvent* event)
{
    // The close box closes without saving; in first-run mode it does not end the program.
    event->accept();
    // QDialog's own closeEvent is not called, because it goes through reject(), which is Exit in
    // first-run mode. A hidden dialog has already finished and must not finish twice.
    if (isVisible()) done(QDialog::Rejected);
}

void frmOptions::done(int result)
{
    // OK, Cancel, Escape and the close box all come through here. The flag is set before the
    // unload, which makes it run once at most, and the unload precedes QDialog::done so that
    // state_ is settled when exec() returns.
    if (!unloaded_ && !exitChosen_) {
        unloaded_ = true;
        Form_Unload();
    }
    QDialog::done(result);
}

void frmOptions::Form_Unload()
{
    if (state_.StayOnTop && status_ != nullptr) status_->SetTopMost(true);
    // Reached in first-run mode through OK or the close box, both of which end the first run; Exit
    // skips it.
    if (firstRunMode_) state_.FirstRun = false;
}

void frmOptions::SaveConfigSub()
{
    SettingsStore& store = services_.settings;
    const QStringList folders = entries(tbFolder_FolderList);
    // Entries are numbered from 1 while the list counts from 0, hence n - 1. Going from three
    // folders to two rewrites the count and the first two keys and does not touch the third.
    writeOption(store, keys::FolderCount, QString::number(folders.size()));
    for (int n = 1; n <= folders.size(); ++n)
        writeOption(store, keys::numbered(keys::TempFolder, n), folders.at(n - 1));
    writeOption(store, keys::Validate, checkText(tbFolder_chkValidate));
    writeOption(store, keys::SoundEnabled, checkText(tbSound_chkSound));
    // Written as shown, so with sound off this can be a marker. btnOK_Click has made sure that it
    // is none when sound is on.
    writeOption(store, keys::SoundFile, tbSound_txtSound->text());
    const auto milliseconds = [](const QLineEdit* box) {
        // Rounded to whole seconds first: "2.5" becomes 2 and is stored as 2000. An unreadable
        // text counts as 1 second. The product needs more than 16 bits, as 65 seconds are 65000.
        return QString::number(static_cast<std::int32_t>(toWhole16(box->text()).value_or(1)) * 1000);
    };
    writeOption(store, keys::ShortTimerConst, milliseconds(tbTime_txtShortSec));
    writeOption(store, keys::LongTimerConst, milliseconds(tbTime_txtLongSec));
    writeOption(store, keys::LongTimerFileCount, tbTime_txtNumFiles->text());
    const QStringList exclusions = entries(tbEx_ExList);
    writeOption(store, keys::ExclusionCount, QString::number(exclusions.size()));
    for (int n = 1; n <= exclusions.size(); ++n)
        writeOption(store, keys::numbered(keys::Exclusion, n), exclusions.at(n - 1));

    // Written afresh on every OK, so the entry follows the program's present location.
    // "Boot" tells what is: when the entry could not be changed, whether it is there.
    const bool wanted = tbBoot_chkBoot->isChecked();
    // Empty means that nothing has failed so far; otherwise it holds the system's reason.
    QString failure;
    if (wanted) {
        // An old entry is removed before the new one is written, and a failed removal skips the
        // writing, so the reason reported is that of the first step that failed.
        if (RegBootExist()) failure = RegBootRemove();
        if (failure.isEmpty()) failure = RegBootAdd();
    } else if (RegBootExist()) {
        failure = RegBootRemove();
    }
    // After a failure the entry itself is asked. If the old one was removed but the new one could
    // not be written, "0" is stored; if an unwanted one could not be removed, "1" is.
    const bool bootOn = failure.isEmpty() ? wanted : RegBootExist();
    writeOption(store, keys::Boot, bootOn ? QStringLiteral("1") : QStringLiteral("0"));
    writeOption(store, keys::KeepOpenFiles, checkText(tbKeep_chkOpen));
    writeOption(store, keys::KeepNewerThanMinutes, QString::number(tbKeep_txtMinutes->value()));
    // The message waits until the settings have all been written, so a failed autostart entry
    // costs none of them.
    if (failure.isEmpty()) return;
    const QString text = wanted ? tr("Scratchwell could not be set to start when you log in.")
                                : tr("Scratchwell could not be kept from starting when you log in.");
    ShowError(text + u'\n' + services_.autostart.entryPath() + QStringLiteral("\n\n") + failure, tr(ErrorTitle));
}

bool frmOptions::RegBootExist() const
{
    return services_.autostart.exists();
}

QString frmOptions::RegBootAdd()
{
    // buildBootPage makes the same AutostartProgram call to decide on its warning, so the two must
    // go on passing the same arguments.
    return services_.autostart.writeCommand(AutostartProgram(ProgramFilePath(), qgetenv("PATH")));
}

QString frmOptions::RegBootRemove()
{
    return services_.autostart.remove();
}

// ---- Folders and exclusions ----

void frmOptions::tbFolder_btnAdd_Click()
{
    // A refused folder opens the picker again, until the user cancels or picks one that fits.
    for (;;) {
        QString path = BrowseForFolder(services_.dialogs, this, tr("Select a folder:"));
        if (path.isEmpty()) return;
        // The slash goes on before the comparisons because the duplicate test below is exact:
        // without it "/var/tmp" would not equal a listed "/var/tmp/".
        if (!path.endsWith(u'/')) path += u'/';

        QString refusal;
        for (const QString& entry : entries(tbFolder_FolderList)) {
            // Equality is tested first, as AreNested is true for the same folder as well and would
            // give the less fitting message.
            if (entry == path) refusal = tr("This folder is already in the list!!");
            else if (AreNested(path, entry))
                refusal = tr("You cannot add recursive folders!!");
            if (!refusal.isEmpty()) break;
        }
        // This one opens the folder on disk, so it is asked after the list has raised no
        // objection.
        if (refusal.isEmpty()) refusal = ForbiddenFolderText(path);
        if (refusal.isEmpty()) {
            addSorted(tbFolder_FolderList, path);
            tbFolder_btnClear->setEnabled(true);
            MarkChange();
            return;
        }
        ShowError(refusal, tr(ErrorTitle));
    }
}

void frmOptions::tbEx_btnAdd_Click()
{
    for (;;) {
        // Lowercased before any test, so "TMP" is found as a duplicate of "tmp".
        const QString extension =
            services_.dialogs.inputBox(this, tr("Enter a file extension to exclude"), tr("Add Exclusion..."), QString())
                .toLower();
        // Cancel and an empty entry end the loop alike; it is the way out for a user whose entries
        // are refused.
        if (extension.isEmpty()) return;

        // The order picks the message. A leading '*' is also a forbidden character, so it has to
        // be tested before AreValid for "*.tmp" to get the hint about entering the bare extension.
        QString refusal;
        // Counted in code points, not in UTF-16 units, so a character that takes two units counts
        // once.
        if (extension.toUcs4().size() > 16)
            refusal = tr("Extension is to long!!\nIt cannot be longer than 16 characters.");
        else if (extension.startsWith(u'*'))
            refusal = tr("Just enter the extension!!\n\nValid:\t      tmp\nNot valid:\t    *.tmp");
        else if (!AreValid(extension))
            refusal =
                tr("A filename cannot contain one of the following characters:\n"
                   "\t\\ / : * ? < > | \"");
        else if (entries(tbEx_ExList).contains(extension))
            refusal = tr("This exclusion is already in the list!!");

        if (refusal.isEmpty()) {
            addSorted(tbEx_ExList, extension);
            tbEx_btnClear->setEnabled(true);
            MarkChange();
            return;
        }
        ShowError(refusal, tr(ErrorTitle));
    }
}

bool frmOptions::AreValid(const QString& text)
{
    // An empty text holds none of these and counts as valid; the caller has already dealt with it.
    static const QString forbidden = QStringLiteral("\\/:*?<>|\"");
    for (QChar c : text)
        if (forbidden.contains(c)) return false;
    return true;
}

void frmOptions::RemoveSelected(QListWidget* list, QPushButton* remove, QPushButton* clear)
{
    const QList<QListWidgetItem*> selected = list->selectedItems();
    // takeItem hands the item over to the caller, so it has to be deleted here.
    if (!selected.isEmpty()) delete list->takeItem(list->row(selected.constFirst()));
    // Nothing stays selected, so Remove cannot act on an entry the user did not pick.
    list->setCurrentItem(nullptr);
    list->clearSelection();
    // Taking an item out can move the selection to a neighbour, and the resulting signal makes
    // SelectInList enable Remove. Disabling it must therefore come after the selection is cleared.
    remove->setEnabled(false);
    if (list->count() == 0) clear->setEnabled(false);
    // Remove has just been disabled and cannot keep the focus.
    list->setFocus();
    MarkChange();
}

void frmOptions::ClearList(QListWidget* list, QPushButton* remove, QPushButton* clear, QPushButton* add)
{
    list->clear();
    clear->setEnabled(false);
    remove->setEnabled(false);
    // Add is the one button of the three still enabled, so the focus goes there.
    add->setFocus();
    MarkChange();
}

void frmOptions::SelectInList(QListWidget* list, QPushButton* remove, QPushButton* clear)
{
    // The signal also comes when a selection goes away. The buttons are then left alone:
    // RemoveSelected and ClearList disable them, and RemoveSelected copes with an empty selection.
    if (list->count() == 0 || list->selectedItems().isEmpty()) return;
    remove->setEnabled(true);
    clear->setEnabled(true);
}

void frmOptions::tbFolder_btnRemove_Click()
{
    RemoveSelected(tbFolder_FolderList, tbFolder_btnRemove, tbFolder_btnClear);
}

void frmOptions::tbFolder_btnClear_Click()
{
    ClearList(tbFolder_FolderList, tbFolder_btnRemove, tbFolder_btnClear, tbFolder_btnAdd);
}

void frmOptions::tbFolder_FolderList_Click()
{
    SelectInList(tbFolder_FolderList, tbFolder_btnRemove, tbFolder_btnClear);
}

void frmOptions::tbFolder_chkValidate_Click()
{
    MarkChange();
}

void frmOptions::tbEx_btnRemove_Click()
{
    RemoveSelected(tbEx_ExList, tbEx_btnRemove, tbEx_btnClear);
}

void frmOptions::tbEx_btnClear_Click()
{
    ClearList(tbEx_ExList, tbEx_btnRemove, tbEx_btnClear, tbEx_btnAdd);
}

void frmOptions::tbEx_ExList_Click()
{
    SelectInList(tbEx_ExList, tbEx_btnRemove, tbEx_btnClear);
}

// ---- Sound ----

void frmOptions::ApplySoundBoxState()
{
    const bool on = tbSound_chkSound->isChecked();
    tbSound_Frame1->setEnabled(on);
    tbSound_txtSound->setEnabled(on);
    tbSound_btnSelect->setEnabled(on);
    // Play and Stop need both the ticked box and a real file name. Unlike tbSound_txtSound_Change,
    // this also disables them.
    const bool file = on && !isMarker(tbSound_txtSound->text());
    tbSound_btnPlay->setEnabled(file);
    tbSound_btnStop->setEnabled(file);
}

void frmOptions::tbSound_chkSound_Click()
{
    ApplySoundBoxState();
    MarkChange();
}

void frmOptions::tbSound_txtSound_Change()
{
    // setText runs this handler again with "<None>" before the outer run goes on. Emptying the box
    // thus gives a marker, which btnOK_Click can recognize.
    if (tbSound_txtSound->text().isEmpty()) tbSound_txtSound->setText(tr("<None>"));
    // Play and Stop are only ever enabled here; a marker text leaves them as they were.
    if (!isMarker(tbSound_txtSound->text())) {
        tbSound_btnPlay->setEnabled(true);
        tbSound_btnStop->setEnabled(true);
    }
    MarkChange();
}

void frmOptions::tbSound_btnSelect_Click()
{
    // A marker is no place to start from, so the picker then opens on the file picked last, or on
    // nothing the first time.
    if (!isMarker(tbSound_txtSound->text())) pickFileName_ = tbSound_txtSound->text();
    OpenFileRequest request;
    request.title = tr("Select a sound...");
    request.filters = {tr("Sound Files (*.wav)"), tr("All Files (*)")};
    request.selectedFilter = 0;
    request.defaultSuffix = QStringLiteral("wav");
    request.fileName = pickFileName_;
    const std::optional<QString> picked = services_.dialogs.openFile(this, request);
    if (!picked || picked->isEmpty()) return;
    // Remembered before the type is checked, so after a wrong pick the picker opens on that file
    // again.
    pickFileName_ = *picked;

    // The "All Files" filter lets any file through, so the suffix is tested here.
    if (QFileInfo(*picked).suffix().compare(QStringLiteral("wav"), Qt::CaseInsensitive) != 0) {
        tbSound_txtSound->setText(tr("<Not a soundfile>"));
        return;
    }
    // The path keeps its case: on a case-sensitive file system another case names another file.
    tbSound_txtSound->setText(*picked);
    // Picking the file already shown changes no text and fires no signal, so the buttons and the
    // change mark are set here as well.
    tbSound_btnPlay->setEnabled(true);
    tbSound_btnStop->setEnabled(true);
    MarkChange();
}

void frmOptions::tbSound_btnPlay_Click()
{
    const QString sound = tbSound_txtSound->text();
    // The button can still be enabled while a marker is shown, as the change handler does not
    // disable it.
    if (!isMarker(sound)) services_.sound.play(sound);
}

void frmOptions::tbSound_btnStop_Click()
{
    services_.sound.stop();
}

// ---- Timing ----

void frmOptions::ScrollChanged(SpinScrollBar* scroll, QLineEdit* text)
{
    // setText runs the box's change handler at once, and Syncing makes that handler return without
    // parsing the number and setting the bar again. It skips MarkChange too, which is why that is
    // called below. A plain flag is enough because the handler returns before it can start another
    // change.
    Syncing = true;
    text->setText(QString::number(scroll->number()));
    Syncing = false;
    MarkChange();
}

void frmOptions::tbTime_ShortScroll_Change()
{
    ScrollChanged(tbTime_ShortScroll, tbTime_txtShortSec);
}

void frmOptions::tbTime_LongScroll_Change()
{
    ScrollChanged(tbTime_LongScroll, tbTime_txtLongSec);
}

void frmOptions::tbTime_NumScroll_Change()
{
    ScrollChanged(tbTime_NumScroll, tbTime_txtNumFiles);
}

// Each correction runs this handler again (textChanged is synchronous) before the steps go on;
// every step reads the text anew, so the outer run only confirms what the inner one did.
void frmOptions::SecondsChanged(QLineEdit* text, SpinScrollBar* scroll)
{
    if (Syncing) return;
    if (text->text().isEmpty()) text->setText(QStringLiteral("1"));
    const std::optional<int> typed = toWhole16(text->text());
    // Too many digits for the field counts as too large; anything else unreadable as too small.
    const bool tooLarge = typed ? *typed > 65 : text->text().toDouble() > 65.0;
    // "99" becomes "65" and "0" becomes "1". "70000" does not fit 16 bits, so toWhole16 gives
    // nothing, but as a double it exceeds 65 and becomes "65" as well.
    if (tooLarge) text->setText(QStringLiteral("65"));
    else if (!typed || *typed < 1)
        text->setText(QStringLiteral("1"));
    // When this moves the bar, ScrollChanged writes the number back under Syncing, and the
    // exchange ends there.
    scroll->setNumber(toWhole16(text->text()).value_or(1));
    MarkChange();
}

void frmOptions::tbTime_txtShortSec_Change()
{
    SecondsChanged(tbTime_txtShortSec, tbTime_ShortScroll);
}

void frmOptions::tbTime_txtLongSec_Change()
{
    SecondsChanged(tbTime_txtLongSec, tbTime_LongScroll);
}

void frmOptions::tbTime_txtNumFiles_Change()
{
    if (Syncing) return;
    // An emptied box falls back to 10 here, not to 1 as the seconds do.
    if (tbTime_txtNumFiles->text().isEmpty()) tbTime_txtNumFiles->setText(QStringLiteral("10"));
    const std::optional<int> count = toWhole16(tbTime_txtNumFiles->text());
    // Unlike in SecondsChanged, a text that cannot be read counts as too large: "40000" does not
    // fit 16 bits and becomes "32760". The bound is also the top of the scroll bar in
    // buildTimingPage, so the two change together.
    if (!count || *count > 32760) tbTime_txtNumFiles->setText(QStringLiteral("32760"));
    else if (*count < 1)
        tbTime_txtNumFiles->setText(QStringLiteral("1"));
    tbTime_NumScroll->setNumber(toWhole16(tbTime_txtNumFiles->text()).value_or(32760));
    MarkChange();
}

// ---- Boot ----

void frmOptions::tbBoot_chkBoot_Click()
{
    // Ticking the box touches no autostart entry yet; SaveConfigSub does that on OK.
    MarkChange();
}

// ---- Keep ----

void frmOptions::tbKeep_chkOpen_Click()
{
    MarkChange();
}

void frmOptions::tbKeep_txtMinutes_Change()
{
    // The spin box keeps its own range, so no correction is needed as for the timing boxes.
    MarkChange();
}

}  // namespace scratchwell
