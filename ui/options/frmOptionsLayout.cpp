// SPDX-License-Identifier: GPL-3.0-or-later
// The controls of the options dialog and their layout. The design sizes (twips) are the
// minimum sizes; layouts let a control grow to what its text needs, so nothing is clipped
// with wider fonts or at high DPI.
#include "frmOptions.h"

#include "DesignUnits.h"
#include "ProgramPath.h"
#include "SpinScrollBar.h"
#include "TimingFieldAccessible.h"
#include "codeMain.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollBar>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <array>

namespace scratchwell {

namespace {

// Returns the pointer with its own type, so a control can be created, named and assigned in one
// expression.
template <typename W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// The button is made without a parent; the layout it is added to gives it one, and with it an
// owner. The size is a lower bound, so a longer translated caption can widen the button.
QPushButton* button(const char* name, const QString& caption, const QString& tip, QSize minimum)
{
    auto* b = named(new QPushButton(caption), name);
    b->setToolTip(tip);
    b->setMinimumSize(minimum);
    // Enter presses a command button that has the focus; elsewhere it presses the default.
    b->setAutoDefault(true);
    return b;
}

QLineEdit* digitsBox(const char* name, const QString& text, const QString& tip, QSize minimum,
                     const QString& widestText)
{
    auto* box = named(new QLineEdit(text), name);
    box->setToolTip(tip);
    // Digits only, with no length limit; the change handlers bound the value.
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), box));
    // Measured on a sample of the widest text expected, with 12 pixels to spare for the frame and
    // cursor.
    const int textWidth = box->fontMetrics().horizontalAdvance(widestText) + 12;
    // Fixed, so the box does not change width with its contents. The design width holds unless the
    // sample needs more.
    box->setFixedWidth(std::max(minimum.width(), textWidth));
    box->setMinimumHeight(minimum.height());
    return box;
}

// The start value has to agree with the text of the box beside it: no handler is connected yet
// that would bring the two together.
SpinScrollBar* spinScroll(const char* name, int top, int step, int page, int value, QSize minimum)
{
    auto* scroll = named(new SpinScrollBar(top, step, page, value), name);
    // As small as designed, beside its box; the style's own hint would make it a long bar.
    scroll->setFixedSize(minimum);
    return scroll;
}

QLabel* label(const char* name, const QString& caption, QWidget* buddy = nullptr)
{
    // The '&' in a caption works as a shortcut through the buddy, which gets the focus. Labels
    // that just follow a number have no buddy and no '&'.
    auto* l = named(new QLabel(caption), name);
    if (buddy != nullptr) l->setBuddy(buddy);
    return l;
}

// The list pages (folders and exclusions) share one arrangement.
QWidget* page(int index)
{
    // The page has no parent until addTab hands it to the tab widget.
    auto* p = new QWidget;
    p->setObjectName(QStringLiteral("picOptions%1").arg(index));
    p->setProperty("Index", index);
    // Set on the page so that its controls inherit it in place of the dialog's serif font.
    p->setFont(SansFont(8.25));
    p->setMinimumSize(DesignSize(4725, 2160));
    return p;
}

QGroupBox* frame(const char* name, const QString& caption, QWidget* pageWidget)
{
    auto* f = named(new QGroupBox(caption), name);
    f->setMinimumSize(DesignSize(4665, 2025));
    // Constructing the layout with the page installs it there, and a widget takes one layout, so
    // this is called once for a page. The sound page does without it, because its check box has to
    // sit above the frame.
    auto* outer = new QVBoxLayout(pageWidget);
    outer->setContentsMargins(0, PixelsY(60), 0, 0);
    outer->addWidget(f);
    return f;
}

// A page holding a sorted list with Add, Remove and Clear beside it (folders, exclusions).
struct ListPage {
    // These pointers own nothing. The widgets belong to the page once they are laid out, so the
    // struct can be dropped after its members are copied.
    QWidget* page;
    QGroupBox* frame;
    QListWidget* list;
    QPushButton* add;
    QPushButton* remove;
    QPushButton* clear;
    QVBoxLayout* side;  // the buttons' column; a page may add below them
};

struct ListPageTexts {
    // Filled by position in buildFolderPage and buildExclusionPage, so the order of the members
    // must match those lists. The plain strings are object names and stay untranslated; the
    // QString members arrive translated.
    const char* frameName;
    QString frameCaption;
    const char* listName;
    QString listTip;
    const char* addName;
    QString addTip;
    const char* removeName;
    QString removeTip;
    // Clear has no tip member, as listPage gives both pages the same one.
    const char* clearName;
};

ListPage listPage(int index, const ListPageTexts& texts)
{
    ListPage built{};
    built.page = page(index);
    built.frame = frame(texts.frameName, texts.frameCaption, built.page);

    built.list = named(new QListWidget, texts.listName);
    // addSorted relies on this: without it new entries would stay at the end in the order they
    // were added.
    built.list->setSortingEnabled(true);
    built.list->setToolTip(texts.listTip);
    // Named by its frame's caption, which a screen reader would not read with it.
    built.list->setAccessibleName(QString(texts.frameCaption).remove(QLatin1Char('&')));
    built.list->setMinimumSize(DesignSize(3375, 1620));
    const QSize buttonSize = DesignSize(1005, 375);
    built.add =
        button(texts.addName, QCoreApplication::translate("scratchwell::frmOptions", "&Add"), texts.addTip, buttonSize);
    built.remove = button(texts.removeName, QCoreApplication::translate("scratchwell::frmOptions", "&Remove"),
                          texts.removeTip, buttonSize);
    // Nothing is selected yet; SelectInList enables Remove with the first selection.
    built.remove->setEnabled(false);
    built.clear = button(texts.clearName, QCoreApplication::translate("scratchwell::frmOptions", "&Clear"),
                         QCoreApplication::translate("scratchwell::frmOptions", "Clear entire list"), buttonSize);
    // Enabled by Form_Load or when an entry is added, and disabled again when the list becomes
    // empty.
    built.clear->setEnabled(false);

    built.side = new QVBoxLayout;
    built.side->addWidget(built.add);
    built.side->addWidget(built.remove);
    built.side->addWidget(built.clear);
    // The stretch holds the three buttons at the top. What a page adds afterwards ends up at the
    // bottom of the column.
    built.side->addStretch(1);
    auto* row = new QHBoxLayout(built.frame);
    // The list gets the spare width, and the buttons keep theirs.
    row->addWidget(built.list, 1);
    row->addLayout(built.side);
    return built;
}

}  // namespace

void frmOptions::buildControls()
{
    setObjectName(QStringLiteral("frmOptions"));
    setWindowTitle(tr("Options"));
    // CustomizeWindowHint drops the default decorations, so just the ones named here remain:
    // title, system menu and close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setFont(SerifFont(9.75, false));

    tbsOptions = named(new QTabWidget, "tbsOptions");
    tbsOptions->setMinimumSize(DesignSize(4875, 2595));
    // Every tab stays in sight: the dialog grows to hold them all rather than scroll them.
    tbsOptions->setUsesScrollButtons(false);
    // Plain character pointers keep the table constexpr. The caption and the tip are marked here
    // and translated by tr() when the tab is added; the key is never translated.
    struct Tab {
        const char* caption;
        const char* key;
        const char* tip;
    };
    // The table leaves out the last page, which is added by hand after the loop; hence one entry
    // fewer than PageCount.
    static constexpr std::array<Tab, PageCount - 1> tabs{{
        {QT_TRANSLATE_NOOP("scratchwell::frmOptions", "Folders"), "tbFolder",
         QT_TRANSLATE_NOOP("scratchwell::frmOptions", "Folder options")},
        {QT_TRANSLATE_NOOP("scratchwell::frmOptions", "Sounds"), "tbSound",
         QT_TRANSLATE_NOOP("scratchwell::frmOptions", "Sound options")},
        {QT_TRANSLATE_NOOP("scratchwell::frmOptions", "Timing"), "tbTime",
         QT_TRANSLATE_NOOP("scratchwell::frmOptions", "Timed events options")},
        {QT_TRANSLATE_NOOP("scratchwell::frmOptions", "Exclusions"), "tbEx",
         QT_TRANSLATE_NOOP("scratchwell::frmOptions", "Exclusions options")},
        {QT_TRANSLATE_NOOP("scratchwell::frmOptions", "Boot"), "tbBoot",
         QT_TRANSLATE_NOOP("scratchwell::frmOptions", "System Boot Options")},
    }};
    // This order is the tab order, and each page's own number, 0 to 5, follows it.
    // tbsOptions_Click uses the tab index to find the page here, so moving a tab means moving its
    // page and changing its number too.
    picOptions = {buildFolderPage(),    buildSoundPage(), buildTimingPage(),
                  buildExclusionPage(), buildBootPage(),  buildKeepPage()};
    for (int i = 0; i < PageCount - 1; ++i) {
        const Tab& tab = tabs.at(static_cast<std::size_t>(i));
        tbsOptions->addTab(picOptions.at(static_cast<std::size_t>(i)), tr(tab.caption));
        tbsOptions->setTabToolTip(i, tr(tab.tip));
        // The key identifies a tab without depending on its translated caption.
        tbsOptions->tabBar()->setTabData(i, QString::fromLatin1(tab.key));
    }
    // Our own page comes last.
    const int keep = tbsOptions->addTab(picOptions.back(), tr("Keep"));
    tbsOptions->setTabToolTip(keep, tr("Files and folders still in use"));
    tbsOptions->tabBar()->setTabData(keep, QStringLiteral("tbKeep"));

    const QFont buttonFont = SerifFont(12, true);
    const QSize buttonSize = DesignSize(1875, 375);
    btnOK = button("btnOK", tr("&OK"), tr("Save changes"), buttonSize);
    btnOK->setFont(buttonFont);
    // Enter in a field presses OK, which has no effect while OK is disabled.
    btnOK->setDefault(true);
    // MarkChange enables it with the first edit.
    btnOK->setEnabled(false);
    btnCancel = button("btnCancel", tr("&Cancel"), tr("Discard changes"), buttonSize);
    btnCancel->setFont(buttonFont);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    // 3060 less 1080 less the button width of 1875 leaves a gap of 105 twips, so a new button
    // width has to be entered here as well.
    buttons->addSpacing(PixelsX(3060 - 1080 - 1875));
    buttons->addWidget(btnCancel);

    auto* root = new QVBoxLayout(this);
    // The dialog always has the size its layout asks for. The user cannot resize it, and it grows
    // by itself when a text needs more room.
    root->setSizeConstraint(QLayout::SetFixedSize);
    root->setContentsMargins(PixelsX(60), PixelsY(30), PixelsX(30), PixelsY(60));
    root->setSpacing(PixelsY(75));
    root->addWidget(tbsOptions);
    root->addLayout(buttons);

    // Only the page in view is enabled.
    for (int i = 1; i < PageCount; ++i) picOptions.at(static_cast<std::size_t>(i))->setEnabled(false);
}

QWidget* frmOptions::buildFolderPage()
{
    // The number 0 is the page's place in picOptions. The texts follow in the order of
    // ListPageTexts.
    const ListPage built =
        listPage(0, {"tbFolder_Frame1", tr("&Temporary folders"), "tbFolder_FolderList", tr("The current folders"),
                     "tbFolder_btnAdd", tr("Add folder to list"), "tbFolder_btnRemove",
                     tr("Remove selected folder from list"), "tbFolder_btnClear"});
    // The members are what the handlers and Form_Load work with, so each must be set before
    // connectHandlers runs.
    tbFolder_Frame1 = built.frame;
    tbFolder_FolderList = built.list;
    tbFolder_btnAdd = built.add;
    tbFolder_btnRemove = built.remove;
    tbFolder_btnClear = built.clear;

    tbFolder_chkValidate = named(new QCheckBox(tr("Validate")), "tbFolder_chkValidate");
    // The choice a first run starts with; in normal mode Form_Load replaces it by the stored one.
    tbFolder_chkValidate->setChecked(true);
    tbFolder_chkValidate->setToolTip(tr("Whether Scratchwell should check if specified folders exist on startup"));
    // Added after the stretch in listPage, so it stands at the bottom, apart from the buttons.
    built.side->addWidget(tbFolder_chkValidate);
    return built.page;
}

QWidget* frmOptions::buildExclusionPage()
{
    // The number 3 leaves 2 to the timing page, which stands between the sounds and the
    // exclusions.
    const ListPage built = listPage(
        3, {"tbEx_Frame1", tr("E&xclusions"), "tbEx_ExList", tr("The current exclusions"), "tbEx_btnAdd",
            tr("Add exclusion to list"), "tbEx_btnRemove", tr("Remove selected exclusion from list"), "tbEx_btnClear"});
    tbEx_Frame1 = built.frame;
    tbEx_ExList = built.list;
    tbEx_btnAdd = built.add;
    tbEx_btnRemove = built.remove;
    tbEx_btnClear = built.clear;
    return built.page;
}

QWidget* frmOptions::buildSoundPage()
{
    QWidget* p = page(1);
    // The check box sits on the page, not in the frame, so disabling the frame leaves it usable.
    tbSound_chkSound = named(new QCheckBox(tr("&Enable sound effects")), "tbSound_chkSound");
    tbSound_chkSound->setMinimumSize(DesignSize(1995, 285));
    tbSound_Frame1 = named(new QGroupBox, "tbSound_Frame1");
    // The check box takes 285 of the height above the frame, so the frame is 1740 where other
    // pages have 2025, and this page comes out no taller for it.
    tbSound_Frame1->setMinimumSize(DesignSize(4665, 2025 - 285));

    // The text must start as a marker: it goes with Play and Stop being disabled below, and it
    // makes OK refuse a ticked box for which no sound was chosen.
    tbSound_txtSound = named(new QLineEdit(tr("<None>")), "tbSound_txtSound");
    tbSound_txtSound->setToolTip(tr("The currently selected sound"));
    tbSound_txtSound->setMinimumSize(DesignSize(3255, 315));
    // Made after the box because the label needs it as its buddy.
    tbSound_lbl1 = label("tbSound_lbl1", tr("Sound&file:"), tbSound_txtSound);
    tbSound_btnSelect =
        button("tbSound_btnSelect", tr("P&ick..."), tr("Browse for a soundfile"), DesignSize(1095, 315));
    const QSize playSize = DesignSize(1155, 375);
    tbSound_btnPlay = button("tbSound_btnPlay", tr("&Play"), tr("Play selected sound"), playSize);
    tbSound_btnPlay->setEnabled(false);
    tbSound_btnStop = button("tbSound_btnStop", tr("&Stop"), tr("Stop playing sound"), playSize);
    tbSound_btnStop->setEnabled(false);

    auto* pickRow = new QHBoxLayout;
    pickRow->addWidget(tbSound_txtSound, 1);
    pickRow->addWidget(tbSound_btnSelect);
    auto* playRow = new QHBoxLayout;
    playRow->addSpacing(PixelsX(960 - 120));
    playRow->addWidget(tbSound_btnPlay);
    playRow->addWidget(tbSound_btnStop);
    playRow->addStretch(1);
    auto* inner = new QVBoxLayout(tbSound_Frame1);
    inner->addWidget(tbSound_lbl1);
    inner->addLayout(pickRow);
    inner->addLayout(playRow);
    inner->addStretch(1);

    auto* outer = new QVBoxLayout(p);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(tbSound_chkSound);
    // The frame takes the spare height, so the check box stays at the top.
    outer->addWidget(tbSound_Frame1, 1);
    return p;
}

QWidget* frmOptions::buildTimingPage()
{
    QWidget* p = page(2);
    tbTime_Frame1 = frame("tbTime_Frame1", tr("Update intervals"), p);

    const QSize secondsSize = DesignSize(285, 285);
    const QSize scrollSize = DesignSize(165, 375);
    // The sample "00.0" leaves room for a fraction, which a stored interval can bring in although
    // none can be typed.
    tbTime_txtShortSec = digitsBox("tbTime_txtShortSec", QStringLiteral("10"), tr("Short update interval"), secondsSize,
                                   QStringLiteral("00.0"));
    // The top of 65 is the bound that SecondsChanged enforces, and the start of 10 matches the
    // box. If the bar and the handler had different bounds, box and bar could show different
    // numbers.
    tbTime_ShortScroll = spinScroll("tbTime_ShortScroll", 65, 1, 10, 10, scrollSize);
    tbTime_txtNumFiles = digitsBox("tbTime_txtNumFiles", QStringLiteral("250"),
                                   tr("Required number of files before using a long update interval"),
                                   DesignSize(555, 285), QStringLiteral("000000"));
    // The steps are larger for the file count: 10 for a step and 100 for a page, against 1 and 10
    // for the seconds.
    tbTime_NumScroll = spinScroll("tbTime_NumScroll", 32760, 10, 100, 250, scrollSize);
    tbTime_txtLongSec = digitsBox("tbTime_txtLongSec", QStringLiteral("30"), tr("Long update interval"), secondsSize,
                                  QStringLiteral("00.0"));
    tbTime_LongScroll = spinScroll("tbTime_LongScroll", 65, 1, 10, 30, scrollSize);

    // Three sentences, each with its number in the middle; the grid keeps the boxes aligned.
    auto* grid = new QGridLayout(tbTime_Frame1);
    grid->setHorizontalSpacing(PixelsX(45));
    grid->setVerticalSpacing(PixelsY(150));
    // One row is one sentence: the opening text in column 0, the box with its bar in column 1 and
    // the closing text in column 2.
    auto addRow = [grid](int row, QLabel* before, QLineEdit* box, SpinScrollBar* scroll, QLabel* after) {
        grid->addWidget(before, row, 0);
        auto* spin = new QHBoxLayout;
        spin->setSpacing(1);
        // The stretch pushes box and bar to the right, so the bars line up although the box for
        // the file count is wider.
        spin->addStretch(1);
        spin->addWidget(box);
        spin->addWidget(scroll);
        grid->addLayout(spin, row, 1);
        grid->addWidget(after, row, 2);
    };
    addRow(0, label("tbTime_lbl1", tr("Search Temporary Folders &every"), tbTime_txtShortSec), tbTime_txtShortSec,
           tbTime_ShortScroll, label("tbTime_lbl2", tr("seconds.")));
    addRow(1, label("tbTime_lbl3", tr("If the number of files excee&d"), tbTime_txtNumFiles), tbTime_txtNumFiles,
           tbTime_NumScroll, label("tbTime_lbl4", tr(", then")));
    addRow(2, label("tbTime_lbl5", tr("search Temporary Folders ever&y"), tbTime_txtLongSec), tbTime_txtLongSec,
           tbTime_LongScroll, label("tbTime_lbl6", tr("seconds.")));
    // Column 3 and row 3 hold nothing. They take up the spare room, which keeps the sentences
    // together at the top left.
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(3, 1);
    // The unit is passed separately because on screen it stands in a label of its own after the
    // number.
    SpeakAsSpinBox(tbTime_txtShortSec, tbTime_ShortScroll, tr("seconds"));
    SpeakAsSpinBox(tbTime_txtNumFiles, tbTime_NumScroll, tr("files"));
    SpeakAsSpinBox(tbTime_txtLongSec, tbTime_LongScroll, tr("seconds"));
    return p;
}

QWidget* frmOptions::buildBootPage()
{
    QWidget* p = page(4);
    tbBoot_Frame1 = frame("tbBoot_Frame1", tr("Boot Options"), p);
    tbBoot_chkBoot = named(new QCheckBox(tr("Run Scratchwell every time you start your computer")), "tbBoot_chkBoot");
    tbBoot_chkBoot->setToolTip(tr("Wheter Scratchwell should run when Windows start"));
    tbBoot_chkBoot->setMinimumSize(DesignSize(4455, 465));
    // The check box keeps its own tip; the frame says when the entry would start a program
    // that is not the one on PATH (a build tree), which breaks once that tree is gone.
    const QByteArray program = ProgramFilePath();
    // RegBootAdd writes the result of this same call, so the tip speaks of the very entry that OK
    // would create. Getting the program's own path back is the sign that the entry would not go
    // through PATH. The path is decoded for display, since it is held as bytes.
    if (AutostartProgram(program, qgetenv("PATH")) == program)
        tbBoot_Frame1->setToolTip(tr("This Scratchwell runs from a build tree, not from your PATH: the entry "
                                     "that starts it when you log in points into the build tree, to %1.")
                                      .arg(QFile::decodeName(program)));
    auto* inner = new QVBoxLayout(tbBoot_Frame1);
    inner->addWidget(tbBoot_chkBoot);
    inner->addStretch(1);
    return p;
}

QWidget* frmOptions::buildKeepPage()
{
    QWidget* p = page(5);
    tbKeep_Frame1 = frame("tbKeep_Frame1", tr("Keep what is in use"), p);
    tbKeep_chkOpen = named(new QCheckBox(tr("Keep &open files and locked folders")), "tbKeep_chkOpen");
    // On from the first run, so files in use are kept unless the user decides otherwise; Form_Load
    // puts the stored choice here.
    tbKeep_chkOpen->setChecked(true);
    tbKeep_chkOpen->setToolTip(
        tr("Whether clearing should leave the files that a running program holds open, "
           "and the folders a program has locked with everything in them"));
    tbKeep_txtMinutes = named(new QSpinBox, "tbKeep_txtMinutes");
    tbKeep_txtMinutes->setRange(0, MaxKeepNewerThanMinutes);
    // The special text replaces the lowest value of the range, so the minimum has to remain 0 for
    // "off" to stand for it. value() still returns 0, and that is what gets stored.
    tbKeep_txtMinutes->setSpecialValueText(tr("off"));
    // Holding an arrow down speeds up, which helps in a range stepped by single minutes.
    tbKeep_txtMinutes->setAccelerated(true);
    tbKeep_txtMinutes->setToolTip(
        tr("Files and folders changed less than this many minutes ago are kept when clearing; 0 is off"));
    tbKeep_txtMinutes->setMinimumSize(DesignSize(855, 285));

    auto* minutes = new QHBoxLayout;
    minutes->addWidget(label("tbKeep_lbl1", tr("Keep what changed in the &last"), tbKeep_txtMinutes));
    minutes->addWidget(tbKeep_txtMinutes);
    minutes->addWidget(label("tbKeep_lbl2", tr("minutes.")));
    minutes->addStretch(1);
    // Said plainly where this program cannot see the programs whose open files it would keep.
    QString blind;
    // There is no default case, so a compiler can warn when ProcessSight gains a value that has no
    // text here.
    switch (sight_) {
        // In a process namespace of its own a program finds just the processes of that namespace
        // in /proc, so the text names what will be missed.
        case ProcessSight::OwnNamespace:
            blind =
                tr("Scratchwell runs in a sandbox (a process namespace of its own) and cannot see the "
                   "programs outside it: files they hold open, the folders they work in and their sockets "
                   "are NOT kept. Locked folders and the age below still keep what they keep.");
            break;
        case ProcessSight::OtherUsersHidden:
            blind =
                tr("/proc hides the programs of other users (hidepid): files they hold open and the folders "
                   "they work in are NOT kept. Your own programs' files are.");
            break;
        case ProcessSight::None:
            blind =
                tr("/proc cannot be read: open files, the folders programs work in, sockets and locked "
                   "folders cannot be seen and are NOT kept. Only the age below keeps anything.");
            break;
        // With full sight the text stays empty and the label is hidden.
        case ProcessSight::All:
            break;
    }
    // Made even when there is nothing to say, so the member always points to a label.
    tbKeep_lblSight = named(new QLabel(blind), "tbKeep_lblSight");
    // Wrapping keeps these long sentences from widening the whole dialog, which takes its size
    // from its contents.
    tbKeep_lblSight->setWordWrap(true);
    tbKeep_lblSight->setVisible(!blind.isEmpty());

    auto* inner = new QVBoxLayout(tbKeep_Frame1);
    inner->addWidget(tbKeep_chkOpen);
    inner->addWidget(tbKeep_lblSight);
    inner->addSpacing(PixelsY(150));
    inner->addLayout(minutes);
    inner->addStretch(1);
    return p;
}

void frmOptions::placeOnScreen()
{
    // The dialog has not been shown yet, so the layout is made to work out its sizes now;
    // otherwise the hint below could be out of date.
    layout()->activate();
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen there is nothing to centre on, and the position is left as it is.
    if (screen == nullptr) return;
    // The available area leaves out panels and docks, so the dialog is centred in the space that
    // is really free.
    const QRect area = screen->availableGeometry();
    const QSize size = sizeHint();
    // The top left corner is the centre less half the size. In an area of 1920 by 1040 at the
    // origin the centre is (959, 519), so a dialog of 400 by 300 goes to (759, 369).
    move(area.center() - QPoint(size.width() / 2, size.height() / 2));
}

}  // namespace scratchwell
