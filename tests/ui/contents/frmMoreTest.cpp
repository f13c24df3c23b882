// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessibleTree.h"
#include "BusyPointer.h"
#include "CellDelegate.h"
#include "ContentsModel.h"
#include "ContentsRow.h"
#include "ContentsSort.h"
#include "DesignUnits.h"
#include "FakeServices.h"
#include "InfoListView.h"
#include "Services.h"
#include "StatusPanel.h"
#include "StatusWindowAccess.h"
#include "StubXdgOpen.h"
#include "TextHelpers.h"
#include "XdgOpenShell.h"
#include "codeMain.h"
#include "frmMore.h"
#include "frmWorkBar.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMimeDatabase>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>
#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <memory>

using namespace scratchwell;

namespace {

// The status window as the contents window sees it: a real window, disabled and enabled
// for real, with every call recorded.
class FakeStatusWindow final : public StatusWindowAccess {
public:
    // Recorded as "topmost:1" or "topmost:0". Both setters append to the same list, so a test can
    // check the order between them and not just that each was called.
    void SetTopMost(bool onTop) override { calls << QStringLiteral("topmost:%1").arg(onTop); }
    void SetEnabled(bool enabled) override
    {
        window.setEnabled(enabled);
        calls << QStringLiteral("enabled:%1").arg(enabled);
    }
    // The fake keeps ownership. Deleting the fake destroys this widget, and goesWithItsOwner
    // relies on the contents window going with it.
    QWidget* Widget() override { return &window; }

    QWidget window;
    QStringList calls;
};

// Records the captions of every progress window shown while it lives.
class WorkBarWatcher final : public QObject {
public:
    // A filter on the application sees the events of objects the tests hold no pointer to. The
    // progress window is such an object: it is made and gone again while open() waits, so the
    // watcher has to exist before open() is called.
    WorkBarWatcher() { qApp->installEventFilter(this); }
    ~WorkBarWatcher() override { qApp->removeEventFilter(this); }

    // Waits for a progress window to be shown, copies its flags and modality at that moment,
    // because the window no longer exists when the test looks, and follows its signal from then
    // on. Returning false passes the event on to the window, so watching takes nothing away from
    // it.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            if (auto* bar = qobject_cast<frmWorkBar*>(watched)) {
                shownFlags = bar->windowFlags();
                shownModal = bar->isModal();
                // The watcher is the context object, so the connection ends when either side is
                // destroyed. The pair is stored first, so onUpdate already finds the new caption
                // in progress.
                connect(bar, &frmWorkBar::WorkBarUpdated, this, [this, bar](const QString& caption, int value) {
                    progress << qMakePair(caption, value);
                    if (onUpdate) onUpdate(bar);
                });
            }
        }
        return false;
    }

    QList<QPair<QString, int>> progress;
    std::function<void(frmWorkBar*)> onUpdate;  // at each new caption, while the listing runs
    Qt::WindowFlags shownFlags;
    bool shownModal = false;
};

QStringList column(const ContentsModel& model, int col)
{
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r) texts << model.Text(r, col);
    return texts;
}

// Asks the MIME database by name alone, which works for a file that is gone and leaves content out
// of the answer. The lower case fits English type names.
QString typeOf(const QString& name)
{
    return QMimeDatabase().mimeTypeForFile(name, QMimeDatabase::MatchExtension).comment().toLower();
}

QString folderType()
{
    return QMimeDatabase().mimeTypeForName(QStringLiteral("inode/directory")).comment().toLower();
}

}  // namespace

// The window tests describe a finished scan in state_, open the contents window on it through
// open(), and work it with mouse and key events as a user would. What came of it is read from the
// model, the two status panels and the calls recorded by the fakes. The test object lives through
// the whole run, so init() and cleanup() have to reset the members between tests.
class frmMoreTest final : public QObject {
    Q_OBJECT

private:
    QTemporaryDir dir_;
    QString root_;  // ends with "/"
    // The windows work on this very object, so what one leaves here, such as SortState, is found
    // by the next one a test opens.
    codeMain state_;
    fakes::FakeServices fakes_;
    // Owned by the test: made in init() and deleted in cleanup(). A test that deletes it earlier
    // must set it to null.
    FakeStatusWindow* status_ = nullptr;

    // Makes the folders on the way, then a file of exactly size bytes; 0 gives an empty file. The
    // data reaches the disk when the QFile goes out of scope, thus before a caller opens the
    // window.
    QString makeFile(const QString& relative, qint64 size)
    {
        const QString path = root_ + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)) qFatal("cannot create %s", qPrintable(path));
        file.write(QByteArray(size, 'x'));
        return path;
    }
    QString makeFolder(const QString& relative)
    {
        QDir().mkpath(root_ + relative);
        return root_ + relative + QStringLiteral("/");
    }
    // The scan lists hold names as raw bytes, not as QString; this gives the bytes the file system
    // uses.
    static std::string bytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

    void watch(const QStringList& folders)
    {
        state_.TempFolder = folders;
        state_.FolderCount = static_cast<int>(folders.size());
    }

    // Opens the contents window the way the status window does and waits for its list.
    frmMore* open() { return open(fakes_.services); }
    // The wait runs the event loop until NeedsFill() turns false, for up to 10 seconds, so callers
    // get a window whose list is complete. The window deletes itself when closed, and cleanup()
    // deletes one still open, so a caller has no need to.
    frmMore* open(Services& services)
    {
        auto* window = new frmMore(state_, services, status_);
        window->show();
        if (!QTest::qWaitFor([&] { return !window->NeedsFill(); }, 10000)) qFatal("the list was never filled");
        return window;
    }

    static InfoListView* list(frmMore* window) { return window->findChild<InfoListView*>(QStringLiteral("InfoList")); }

    static void clickHeader(frmMore* window, int section)
    {
        // Mouse events of a header go to its viewport. The point lies 4 pixels right of the
        // section's left edge, so the section must have some width; True Size has to be dragged
        // open before it can be clicked.
        QHeaderView* header = list(window)->header();
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(section) + 4, header->height() / 2));
    }

    // Gives the first match from the top. Folder rows show "/" as their name, so in the small tree
    // "/" finds row 0 and the row of Sub has to be addressed as 4. No match ends the program.
    static int rowOf(frmMore* window, const QString& filename)
    {
        const ContentsModel& model = window->InfoListModel();
        for (int r = 0; r < model.rowCount(); ++r)
            if (model.Text(r, ContentsModel::Filename) == filename) return r;
        qFatal("no row %s", qPrintable(filename));
    }

    // Scrolls first, because a row out of sight has no place in the viewport to click. Without a
    // modifier the click starts a new selection; with Ctrl it adds the row.
    static void clickRow(frmMore* window, int row, Qt::KeyboardModifiers modifiers = {})
    {
        InfoListView* view = list(window);
        const QModelIndex index = window->InfoListModel().index(row, ContentsModel::Filename);
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualRect(index).center());
    }

    // Three files of known sizes below one watched folder, and one sub-folder.
    void smallTree()
    {
        // Listed as row 0 "/" for the root, 1 b.txt, 2 A.txt, 3 c.log and 4 "/" for Sub, 2499
        // bytes together. The files come in an order that is neither by name nor by size, so a
        // sort by either shows.
        const QString sub = makeFolder(QStringLiteral("Sub"));
        watch({root_});
        state_.FoundFiles = {bytes(makeFile(QStringLiteral("b.txt"), 999)),
                             bytes(makeFile(QStringLiteral("A.txt"), 1500)),
                             bytes(makeFile(QStringLiteral("Sub/c.log"), 0))};
        state_.FoundFolders = {bytes(sub)};
    }

private slots:
    void init()
    {
        // Ends the old QTemporaryDir, which removes its folder and files, and builds a new one in
        // the same place. No file of one test reaches the next.
        dir_.~QTemporaryDir();
        new (&dir_) QTemporaryDir;
        QVERIFY(dir_.isValid());
        root_ = dir_.path() + QStringLiteral("/");
        // Also puts SortState back, on which the direction of the first header click depends.
        state_ = codeMain{};
        fakes_.dialogs.shown.clear();
        fakes_.shell.opened.clear();
        // The lowest result that counts as opened; 32 and below are failures.
        fakes_.shell.result = 33;
        status_ = new FakeStatusWindow;
    }

    // Runs after a failed check too, when the test has returned early and left its window open.
    // The windows go before the fake they report to.
    void cleanup()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<frmMore*>(w) != nullptr) delete w;
        delete status_;
        status_ = nullptr;
        // The busy pointer is not tied to one window, so it would carry over into the next test.
        SetBusyPointer(false);
    }

    // Configured folders first (a missing one marked), then the files, then the sub-folders;
    // names keep their case, a name that is not UTF-8 is shown with replacement characters,
    // a file gone since the scan keeps a row without a size, and the panels show the totals.
    void listsRowsInOrder()
    {
        // Named but not created: a watched folder that no longer exists keeps its row.
        const QString gone = root_ + QStringLiteral("Gone/");
        const QString sub = makeFolder(QStringLiteral("Mixed Case"));
        watch({root_, gone});
        // The byte 0xff cannot occur in UTF-8, so this name is put together from bytes and the
        // file is made with ::open; a QString would not carry the name through unchanged.
        const QByteArray badName = QFile::encodeName(root_) + QByteArray("bad\xff.txt");
        {
            const int fd = ::open(badName.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
            QVERIFY(fd >= 0);
            QCOMPARE(::write(fd, "12345", 5), ssize_t{5});
            ::close(fd);
        }
        state_.FoundFiles = {bytes(makeFile(QStringLiteral("Empty.DAT"), 0)),
                             bytes(makeFile(QStringLiteral("Report.txt"), 1500)),
                             bytes(root_ + QStringLiteral("vanished.txt")), badName.toStdString(),
                             bytes(makeFile(QStringLiteral("Mixed Case/Big.bin"), 2'500'000))};
        state_.FoundFolders = {bytes(sub)};

        SetBusyPointer(true);  // as the status window leaves it when it opens the window
        frmMore* window = open();
        const ContentsModel& model = window->InfoListModel();
        const QString badText = QStringLiteral("bad\ufffd.txt");
        // Columns are True Size, Filename, Folder, Size and Type. An empty file and a vanished one
        // both have 0 as true size and differ in the Size text: "0 Byte" against nothing.
        const QList<QStringList> expected = {
            {"0", "/", root_, "", folderType()},
            {"0", "/", gone, "", "folder missing..."},
            {"0", "Empty.DAT", root_, "0 Byte", typeOf("Empty.DAT")},
            {"1500", "Report.txt", root_, FormatSize(1500), typeOf("Report.txt")},
            {"0", "vanished.txt", root_, "", typeOf("vanished.txt")},
            {"5", badText, root_, "5 Bytes", typeOf(badText)},
            {"2500000", "Big.bin", sub, FormatSize(2'500'000), typeOf("Big.bin")},
            {"0", "/", sub, "", folderType()},
        };
        QCOMPARE(model.rowCount(), expected.size());
        for (int r = 0; r < model.rowCount(); ++r) {
            QStringList row;
            for (int c = 0; c < ContentsModel::ColumnCount; ++c) row << model.Text(r, c);
            QCOMPARE(row, expected[r]);
        }
        // 1500 + 5 + 2,500,000 = 2,501,505; the empty file and the vanished one add nothing. The
        // item count takes in folder rows: 2 watched, 5 files and 1 sub-folder make 8.
        QCOMPARE(state_.ListedBytes, std::int64_t{1500 + 5 + 2'500'000});
        QCOMPARE(window->PanelText(1), QStringLiteral("8 Item(s)"));
        QCOMPARE(window->PanelText(2), FormatSize(2'501'505));
        QVERIFY(!IsBusyPointer());
        QCOMPARE(window->SortColumn(), int{ContentsModel::Folder});
    }

    // Two watched folders and one file: 33 %, 67 %, 100 % on a title-less modal window.
    void showsProgress()
    {
        // Three rows, and the percentage is rounded to the nearest: 1 of 3 is 33.3 and gives 33, 2
        // of 3 is 66.7 and gives 67.
        watch({makeFolder(QStringLiteral("one")), makeFolder(QStringLiteral("two"))});
        state_.FoundFiles = {bytes(makeFile(QStringLiteral("one/f"), 1))};
        WorkBarWatcher watcher;
        frmMore* window = open();
        const QList<QPair<QString, int>> expected = {{"33 %", 33}, {"67 %", 67}, {"100 %", 100}};
        QCOMPARE(watcher.progress, expected);
        QVERIFY(watcher.shownFlags.testFlag(Qt::FramelessWindowHint));
        QVERIFY(watcher.shownModal);
        QCOMPARE(window->PanelText(1), QStringLiteral("3 Item(s)"));
        QCOMPARE(window->PanelText(2), QStringLiteral("1 Bytes"));
        QVERIFY(window->findChild<frmWorkBar*>() == nullptr);  // closed and gone
    }

    // The progress window is on the screen and drawn before the listing starts: what the
    // screen holds of it at the first caption (the rows are being made meanwhile) is the
    // window with its heading, not a blank or black square.
    void progressWindowIsDrawnBeforeTheListing()
    {
        watch({root_});
        for (int i = 0; i < 5000; ++i) state_.FoundFolders.push_back(bytes(root_ + QString::number(i) + "/"));
        WorkBarWatcher watcher;
        QImage shown;
        QRect heading;
        // Runs inside the listing, at the first caption; later ones return at once. grabWindow
        // reads the screen and does not ask the widget to paint, so a window that has not been
        // drawn yet is caught as it is.
        watcher.onUpdate = [&](frmWorkBar* bar) {
            if (!shown.isNull()) return;
            shown = bar->screen()->grabWindow(bar->winId()).toImage();
            heading = bar->findChild<QLabel*>(QStringLiteral("lbl1"))->geometry();
        };
        open();
        QVERIFY(!shown.isNull());
        QCOMPARE(shown.size(), QSize(PixelsX(3345), PixelsY(1455)));
        const QRgb background = shown.pixel(shown.width() / 2, shown.height() - 4);
        int ink = 0;
        // Counts the pixels of the heading that are more than 80 grey levels darker than the
        // background: with a background of 240, those below 160. A blank window would give 0.
        for (int y = heading.top(); y <= heading.bottom(); ++y)
            for (int x = heading.left(); x <= heading.right(); ++x)
                if (qGray(shown.pixel(x, y)) < qGray(background) - 80) ++ink;
        QVERIFY2(ink > 50, "the heading was not drawn");
        QVERIFY(qGray(background) > 100);  // the window's own light face, not black
    }

    // Many rows: the caption still counts up in whole percents, each shown once.
    void progressCaptionsChangeOnlyWhenTheTextDoes()
    {
        watch({root_});
        // With the watched folder this makes 1000 rows, ten to a percent, so a caption sent for
        // each row would repeat itself. The folders are names only and are not made on disk.
        for (int i = 0; i < 999; ++i) state_.FoundFolders.push_back(bytes(root_ + QString::number(i) + "/"));
        WorkBarWatcher watcher;
        frmMore* window = open();
        QCOMPARE(window->PanelText(1), QStringLiteral("1000 Item(s)"));
        QCOMPARE(window->PanelText(2), QStringLiteral("0 Byte"));  // sub-folders only
        QCOMPARE(watcher.progress.size(), 101);                    // "00 %" for row 1 of 1000 up to "100 %"
        QCOMPARE(watcher.progress.first(), qMakePair(QStringLiteral("00 %"), 0));
        QCOMPARE(watcher.progress.at(5), qMakePair(QStringLiteral("05 %"), 5));
        QCOMPARE(watcher.progress.last(), qMakePair(QStringLiteral("100 %"), 100));
    }

    void progressWindowDesign()
    {
        watch({root_});
        state_.FoundFiles = {bytes(makeFile(QStringLiteral("f"), 1))};
        // The contents window is not shown, so no listing runs and the progress window can be
        // looked at in its first state, with an empty value label.
        auto* window = new frmMore(state_, fakes_.services, status_);
        auto& bar = *new frmWorkBar(state_, *window);  // the window owns it
        const auto* lbl1 = bar.findChild<QLabel*>(QStringLiteral("lbl1"));
        const auto* lblValue = bar.findChild<QLabel*>(QStringLiteral("lblValue"));
        const auto* workBar = bar.findChild<QProgressBar*>(QStringLiteral("WorkBar"));
        QVERIFY(lbl1 && lblValue && workBar);
        QCOMPARE(lbl1->text(), QStringLiteral("Working..."));
        QCOMPARE(lbl1->font().family(), QStringLiteral("Times New Roman"));
        // family() returns the name asked for, whether or not the font is installed; the
        // substitute is what gets drawn where it is not.
        QVERIFY(QFont::substitutes(QStringLiteral("Times New Roman"))
                    .contains(QStringLiteral("Liberation Serif"), Qt::CaseInsensitive));
        QCOMPARE(lbl1->font().pointSizeF(), 14.25);
        QVERIFY(lbl1->font().bold());
        QCOMPARE(lblValue->text(), QString());
        QCOMPARE(workBar->minimum(), 0);
        QCOMPARE(workBar->maximum(), 100);
        QCOMPARE(bar.size(), QSize(PixelsX(3345), PixelsY(1455)));
        delete window;
    }

    // Nothing found: no rows and the status bar keeps its first texts.
    void nothingFound()
    {
        // With neither files nor folders found, even the watched folder gets no row, and no
        // progress is reported.
        watch({root_});
        WorkBarWatcher watcher;
        frmMore* window = open();
        QCOMPARE(window->InfoListModel().rowCount(), 0);
        QCOMPARE(window->PanelText(1), QStringLiteral("Populating List..."));
        QCOMPARE(window->PanelText(2), QString());
        QVERIFY(watcher.progress.isEmpty());
        QVERIFY(!IsBusyPointer());
    }

    // Rows show their names from the scan's store; ordering them by name is the text order of
    // the names shown, whichever bytes they are (upper and lower case, the marks between "Z"
    // and "a", names that are not ASCII or not UTF-8, a name that begins another).
    void compareFilenames()
    {
        const std::vector<std::string> names = {"b",    "B",   "a",         "_x",        "[x", "Zeta",
                                                "zeta", "z",   "\xc3\xa4r", "\xc3\x84R", "ar", "\xff",
                                                "A1",   "a10", "a2",        "\x01",      "~",  "file.TXT"};
        // The rows point into this store and hold an index, not a copy of the name, so the store
        // is filled before them and has to outlive them.
        scratchwell::FoundPaths files;
        for (const std::string& name : names) files.push_back("/w/", name);
        std::vector<ContentsRow> rows(names.size() + 1);  // and a folder row, whose name is "/"
        for (std::size_t i = 0; i < names.size(); ++i) {
            rows[i].names = &files;
            rows[i].entry = i;
        }
        // 19 rows give 361 pairs, with both (a, b) and (b, a) and each row against itself. Just
        // the signs are compared, since a comparison may return any positive or negative number.
        for (const ContentsRow& a : rows)
            for (const ContentsRow& b : rows) {
                const int byText = CompareByText(a.filenameText(), b.filenameText());
                const int byName = CompareFilenames(a, b);
                QVERIFY2((byText > 0) - (byText < 0) == (byName > 0) - (byName < 0),
                         qPrintable(a.filenameText() + QStringLiteral(" / ") + b.filenameText()));
            }
        QCOMPARE(rows[3].filenameText(), QStringLiteral("_x"));
        QCOMPARE(rows[names.size()].filenameText(), QStringLiteral("/"));
    }

    void compareBySize_data()
    {
        QTest::addColumn<qint64>("a");
        QTest::addColumn<qint64>("b");
        QTest::addColumn<bool>("sortState");
        QTest::addColumn<int>("sign");
        QTest::newRow("true: smaller first") << qint64{1} << qint64{2} << true << -1;
        // The difference, 2,999,999,998, does not fit in a 32-bit int; narrowed to one it would
        // become -1,294,967,298 and turn the order round.
        QTest::newRow("true: larger after") << qint64{3'000'000'000} << qint64{2} << true << 1;
        QTest::newRow("false: larger first") << qint64{3'000'000'000} << qint64{2} << false << -1;
        QTest::newRow("false: smaller after") << qint64{1} << qint64{2} << false << 1;
        // Zero for equal sizes lets a stable sort leave such rows in the order they had.
        QTest::newRow("equal") << qint64{7} << qint64{7} << false << 0;
    }
    void compareBySize()
    {
        QFETCH(qint64, a);
        QFETCH(qint64, b);
        QFETCH(bool, sortState);
        QFETCH(int, sign);
        ContentsRow ra, rb;
        ra.setSize(a);
        rb.setSize(b);
        const int result = CompareBySize(ra, rb, sortState);
        QCOMPARE((result > 0) - (result < 0), sign);
    }

    // Header clicks: SortState flips first, then text columns sort descending when it is
    // true, the Size column smallest first when it is true; it carries over between
    // openings of the window.
    void sorting_data()
    {
        QTest::addColumn<bool>("initialState");
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<QStringList>("filenames");
        QTest::addColumn<bool>("finalState");
        // Listing order: "/" (watched), b.txt 999, A.txt 1500, c.log 0, "/" (Sub).
        using L = QList<int>;
        // The click turns SortState from false to true, so names run downwards: c, b, A without
        // regard to case, then the two "/" rows.
        QTest::newRow("first Filename click: descending")
            << false << L{1} << QStringList{"c.log", "b.txt", "A.txt", "/", "/"} << true;
        QTest::newRow("second Filename click: ascending")
            << false << L{1, 1} << QStringList{"/", "/", "A.txt", "b.txt", "c.log"} << false;
        // The root row, c.log and the Sub row count as 0 and keep their listing order; 999 and
        // 1500 follow.
        QTest::newRow("first Size click: smallest first, stable")
            << false << L{3} << QStringList{"/", "c.log", "/", "b.txt", "A.txt"} << true;
        QTest::newRow("second Size click: largest first")
            << false << L{3, 3} << QStringList{"A.txt", "b.txt", "/", "c.log", "/"} << false;
        // The Filename click leaves c.log, b.txt, A.txt, "/", "/" with the state true. The Size
        // click turns it to false, so 1500 and 999 lead, and the rows of size 0 stay as the first
        // click left them: c.log before the folders.
        QTest::newRow("Filename then Size: largest first")
            << false << L{1, 3} << QStringList{"A.txt", "b.txt", "c.log", "/", "/"} << false;
        QTest::newRow("state kept from an earlier opening: Filename ascending")
            << true << L{1} << QStringList{"/", "/", "A.txt", "b.txt", "c.log"} << false;
        // Just the first name is given, since the order of the others hangs on the type names of
        // the installed MIME database.
        QTest::newRow("Type descending") << false << L{4}
                                         << QStringList{typeOf("b.txt") > typeOf("c.log") ? "b.txt" : "c.log"} << true;
    }
    void sorting()
    {
        QFETCH(bool, initialState);
        QFETCH(QList<int>, clicks);
        QFETCH(QStringList, filenames);
        QFETCH(bool, finalState);
        smallTree();
        state_.SortState = initialState;
        frmMore* window = open();
        for (int section : clicks) clickHeader(window, section);
        QCOMPARE(state_.SortState, finalState);
        QCOMPARE(window->SortColumn(), clicks.last());
        const QStringList names = column(window->InfoListModel(), ContentsModel::Filename);
        QCOMPARE(names.mid(0, filenames.size()), filenames);
    }

    void sortsFolderColumnAndKeepsSelection()
    {
        smallTree();
        frmMore* window = open();
        // A.txt is selected at row 2. The descending sort lifts the two rows of Sub above those of
        // the root, so the selection has to follow the row and not its number.
        clickRow(window, rowOf(window, "A.txt"));
        clickHeader(window, ContentsModel::Folder);  // descending: the sub-folder's rows first
        const ContentsModel& model = window->InfoListModel();
        QCOMPARE(model.Text(0, ContentsModel::Folder), root_ + "Sub/");
        const QModelIndexList selected = list(window)->selectionModel()->selectedRows();
        QCOMPARE(selected.size(), 1);
        QCOMPARE(model.Text(selected.first().row(), ContentsModel::Filename), QStringLiteral("A.txt"));
    }

    void sortStateSurvivesReopening()
    {
        // SortState lives in state_ and outlasts the window; the sort column belongs to the window
        // and starts at Folder again. The first click makes the state true, the click in the
        // second window makes it false, so names ascend and c.log ends up in row 4.
        smallTree();
        frmMore* first = open();
        clickHeader(first, ContentsModel::Filename);
        first->close();
        QVERIFY(state_.SortState);
        frmMore* second = open();
        QCOMPARE(second->SortColumn(), int{ContentsModel::Folder});
        clickHeader(second, ContentsModel::Filename);
        QVERIFY(!state_.SortState);
        QCOMPARE(second->InfoListModel().Text(4, ContentsModel::Filename), QStringLiteral("c.log"));
    }

    // The selection total is rebuilt from the Size texts.
    void selectionSummary_data()
    {
        QTest::addColumn<QList<qint64>>("sizes");  // one file each; -1 selects the folder row
        QTest::addColumn<QString>("items");
        QTest::addColumn<QString>("total");
        using S = QList<qint64>;
        // "1.50 kB" reads back as 1500, and 1500 + 999 = 2499.
        QTest::newRow("1.50 kB and 999 Bytes") << S{1500, 999} << "2 Item(s)" << FormatSize(2499);
        QTest::newRow("a folder row") << S{-1} << "1 Item(s)"
                                      << "0 Byte";
        QTest::newRow("from the texts, not the bytes") << S{1234, 1236} << "2 Item(s)" << FormatSize(2470);
        // 1,234,567 shows as "1.23 MB" and counts as 1,230,000; with 999 that makes 1,230,999.
        // Adding the bytes would give 1,235,566, which shows as 1.24 MB.
        QTest::newRow("MB texts") << S{1'234'567, 999} << "2 Item(s)" << FormatSize(1'230'999);
        QTest::newRow("folder, empty file, bytes") << S{-1, 0, 12} << "3 Item(s)"
                                                   << "12 Bytes";
    }
    void selectionSummary()
    {
        QFETCH(QList<qint64>, sizes);
        QFETCH(QString, items);
        QFETCH(QString, total);
        watch({root_});
        state_.FoundFiles.push_back(bytes(makeFile(QStringLiteral("not selected"), 7)));
        for (int i = 0; i < sizes.size(); ++i)
            if (sizes[i] >= 0) state_.FoundFiles.push_back(bytes(makeFile(QStringLiteral("f%1").arg(i), sizes[i])));
        frmMore* window = open();
        bool first = true;
        for (int i = 0; i < sizes.size(); ++i) {
            const int row = sizes[i] < 0 ? 0 : rowOf(window, QStringLiteral("f%1").arg(i));
            // The first click starts the selection and the following ones add to it with Ctrl
            // held; a plain click would drop the rows chosen before.
            clickRow(window, row, first ? Qt::NoModifier : Qt::ControlModifier);
            first = false;
        }
        QCOMPARE(window->PanelText(1), items);
        QCOMPARE(window->PanelText(2), total);
    }

    // The preview runs before the selection moves.
    void arrowKeys_data()
    {
        QTest::addColumn<QString>("start");  // the row clicked first
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("panel1");
        QTest::addColumn<QString>("panel2");
        QTest::addColumn<QString>("nowSelected");
        // Rows: "/" watched, b.txt 999, A.txt 1500, c.log 0, "/" Sub. Both panels read
        // "before" when the key goes down.
        const QString one = QStringLiteral("1 Item(s)");
        const QString before = QStringLiteral("before");
        // On the first row the key writes the item count as well as the size of the row it moves
        // to. From the middle rows just the size panel changes.
        QTest::newRow("down on the first row") << "/" << int{Qt::Key_Down} << one << "999 Bytes"
                                               << "b.txt";
        QTest::newRow("up on the first row") << "/" << int{Qt::Key_Up} << before << before << "/";
        QTest::newRow("down in the middle") << "b.txt" << int{Qt::Key_Down} << before << FormatSize(1500) << "A.txt";
        QTest::newRow("up in the middle") << "A.txt" << int{Qt::Key_Up} << before << "999 Bytes"
                                          << "b.txt";
        QTest::newRow("down onto a folder row") << "c.log" << int{Qt::Key_Down} << before << ""
                                                << "/";
        QTest::newRow("down on the last row") << "Sub/" << int{Qt::Key_Down} << before << before << "/";
        // Right moves nowhere, yet on the first row it still writes the item count.
        QTest::newRow("another key on the first row") << "/" << int{Qt::Key_Right} << one << before << "/";
    }
    void arrowKeys()
    {
        QFETCH(QString, start);
        QFETCH(int, key);
        QFETCH(QString, panel1);
        QFETCH(QString, panel2);
        QFETCH(QString, nowSelected);
        smallTree();
        frmMore* window = open();
        const int startRow = start == "Sub/" ? 4 : rowOf(window, start);
        clickRow(window, startRow);
        // Set after the click, which writes both panels itself. A panel the key leaves alone still
        // reads "before".
        window->SetPanelText(1, QStringLiteral("before"));
        window->SetPanelText(2, QStringLiteral("before"));
        QTest::keyClick(list(window), static_cast<Qt::Key>(key));
        QCOMPARE(window->PanelText(1), panel1);
        QCOMPARE(window->PanelText(2), panel2);
        QCOMPARE(window->InfoListModel().Text(list(window)->currentIndex().row(), ContentsModel::Filename),
                 nowSelected);
    }

    void statusBarClickClearsSelection()
    {
        smallTree();
        frmMore* window = open();
        clickRow(window, 1);
        clickRow(window, 2, Qt::ControlModifier);
        QCOMPARE(window->PanelText(1), QStringLiteral("2 Item(s)"));
        // Clearing the selection brings back the totals of the whole list: 5 rows, and 999 + 1500
        // + 0 = 2499 bytes.
        auto* panel = window->findChild<StatusPanel*>(QStringLiteral("Sbar_Panel2"));
        QTest::mouseClick(panel, Qt::LeftButton, {}, QPoint(3, panel->height() / 2));
        QVERIFY(list(window)->selectionModel()->selectedRows().isEmpty());
        QCOMPARE(window->PanelText(1), QStringLiteral("5 Item(s)"));
        QCOMPARE(window->PanelText(2), FormatSize(2499));
        // With no row selected, double-clicks and keys do nothing (the key then selects).
        emit list(window)->DoubleClicked();
        QVERIFY(fakes_.shell.opened.isEmpty());
        QTest::keyClick(list(window), Qt::Key_Down);
        QCOMPARE(window->PanelText(2), FormatSize(2499));
    }

    void doubleClickOpens_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("opened");  // relative to the root
        QTest::addColumn<QString>("reason");  // empty: no message
        QTest::newRow("file") << "A.txt" << 33 << "A.txt"
                              << "";
        // A folder row opens Folder plus Filename: "Sub/" and "/" give "Sub//".
        QTest::newRow("sub-folder") << "Sub/" << 42 << "Sub//"
                                    << "";
        QTest::newRow("file gone") << "A.txt" << 2 << "A.txt"
                                   << "File Not Found";
        QTest::newRow("no program") << "c.log" << 31 << "Sub/c.log"
                                    << "No application found for this file";
        // 32 still fails but has no reason text, so the message is expected to hold the path and
        // two line feeds with nothing after them.
        QTest::newRow("result 32 fails") << "b.txt" << 32 << "b.txt"
                                         << "";
    }
    void doubleClickOpens()
    {
        QFETCH(QString, row);
        QFETCH(int, result);
        QFETCH(QString, opened);
        QFETCH(QString, reason);
        smallTree();
        fakes_.shell.result = result;
        frmMore* window = open();
        const int r = row == "Sub/" ? 4 : rowOf(window, row);
        InfoListView* view = list(window);
        const QModelIndex index = window->InfoListModel().index(r, ContentsModel::Filename);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
        QCOMPARE(fakes_.shell.opened, QStringList{root_ + opened});
        const auto messages = fakes_.dialogs.messages();
        if (result > 32) {
            QVERIFY(messages.isEmpty());
            return;
        }
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].text, root_ + opened + "\n\n" + reason);
        QCOMPARE(messages[0].title, QStringLiteral("Scratchwell - Execute Error:"));
        QCOMPARE(messages[0].icon, MessageIcon::Error);
        QCOMPARE(messages[0].buttons, MessageButtons::Ok);
        QVERIFY(window->isVisible());
    }

    // The status window is disabled while the window is open (the window itself stays
    // usable), loses its top-most place at the first activation when it stays on top, and
    // gets both back when the window closes by any of its ways.
    void statusWindowWhileOpen_data()
    {
        QTest::addColumn<bool>("stayOnTop");
        QTest::addColumn<int>("how");  // a key, or 0 for the close box
        QTest::newRow("Escape, on top") << true << int{Qt::Key_Escape};
        QTest::newRow("Enter, on top") << true << int{Qt::Key_Return};
        QTest::newRow("keypad Enter") << false << int{Qt::Key_Enter};
        QTest::newRow("close box") << false << 0;
    }
    void statusWindowWhileOpen()
    {
        QFETCH(bool, stayOnTop);
        QFETCH(int, how);
        smallTree();
        state_.StayOnTop = stayOnTop;
        // Closing deletes the window, so a plain pointer could not be asked afterwards whether it
        // is gone.
        QPointer<frmMore> window = open();
        QVERIFY(!status_->window.isEnabled());
        QVERIFY(window->isEnabled());
        // Opening disables the status window first and then takes it down from the top; closing
        // gives back the top-most place first and enables last. The calls are compared right after
        // the close, so they have to be made during it and not at the later deletion.
        QStringList expected{"enabled:0"};
        if (stayOnTop) expected << "topmost:0";
        QCOMPARE(status_->calls, expected);
        if (how == 0) window->close();
        else
            QTest::keyClick(list(window), static_cast<Qt::Key>(how));
        if (stayOnTop) expected << "topmost:1";
        expected << "enabled:1";
        QCOMPARE(status_->calls, expected);
        QVERIFY(status_->window.isEnabled());
        QTRY_VERIFY(window.isNull());  // deletes itself
    }

    // The Size column fits the widest size text listed (a sparse file of 12 GB here), and is
    // never narrower than designed.
    void sizeColumnFitsWidestSize_data()
    {
        QTest::addColumn<qint64>("extra");  // one more file of this size; -1 for none
        QTest::newRow("small tree: 999 Bytes is the widest") << qint64{-1};
        QTest::newRow("12,345.68 MB") << qint64{12'345'678'901};
        QTest::newRow("1,000.00 kB") << qint64{999'999};
    }
    void sizeColumnFitsWidestSize()
    {
        QFETCH(qint64, extra);
        smallTree();
        if (extra >= 0) {
            // Made empty and then stretched by resize, so the 12 GB are a length and not written
            // data.
            const QString big = makeFile(QStringLiteral("big.img"), 0);
            QVERIFY(QFile::resize(big, extra));
            state_.FoundFiles.push_back(bytes(big));
        }
        frmMore* window = open();
        InfoListView* view = list(window);
        // The style's margin plus one pixel on both sides of the text: a margin of 2 gives 2 * (2
        // + 1) = 6.
        const int margins = 2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
        const QFontMetrics metrics(view->font());
        int widest = 0;
        for (const QString& text : column(window->InfoListModel(), ContentsModel::Size))
            widest = std::max(widest, metrics.horizontalAdvance(text) + margins);
        const int width = view->header()->sectionSize(ContentsModel::Size);
        // At least the designed width or the widest text, with up to 2 pixels to spare above the
        // text. If the design gave 53, a widest text of 80 allows 80 to 82, and one of 40 allows
        // just 53.
        QVERIFY2(width >= std::max(PixelsX(800), widest) && width <= std::max(PixelsX(800), widest + 2),
                 qPrintable(QStringLiteral("%1 for %2").arg(width).arg(widest)));
    }

    // "True Size" has no width but is there: dragged wider, a click sorts by its text.
    void trueSizeColumnCanBeDraggedOpen()
    {
        smallTree();
        frmMore* window = open();
        QHeaderView* header = list(window)->header();
        // A hidden section has no edge to take hold of, so the column must be present with width
        // 0.
        QVERIFY(!header->isSectionHidden(ContentsModel::TrueSize));
        QCOMPARE(header->sectionSize(ContentsModel::TrueSize), 0);
        const int y = header->height() / 2;
        // held is the state of the buttons during the event. The moves carry the left button,
        // without which they would be hovering and not dragging.
        const auto mouse = [&](QEvent::Type type, int x, Qt::MouseButtons held) {
            QMouseEvent event(type, QPointF(x, y), header->viewport()->mapToGlobal(QPointF(x, y)), Qt::LeftButton, held,
                              Qt::NoModifier);
            QApplication::sendEvent(header->viewport(), &event);
        };
        // True Size comes first and has no width, so its right edge lies at 0. A press at 1 takes
        // hold of it, and going to 60 widens it by about 59; the check asks for 50.
        mouse(QEvent::MouseButtonPress, 1, Qt::LeftButton);
        mouse(QEvent::MouseMove, 30, Qt::LeftButton);
        mouse(QEvent::MouseMove, 60, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, 60, Qt::NoButton);
        QVERIFY2(header->sectionSize(ContentsModel::TrueSize) >= 50,
                 qPrintable(QString::number(header->sectionSize(ContentsModel::TrueSize))));
        // Filename starts at the same edge; its unchanged width shows that the drag took no room
        // from it.
        QCOMPARE(header->sectionSize(ContentsModel::Filename), PixelsX(1700));

        clickHeader(window, ContentsModel::TrueSize);
        QCOMPARE(window->SortColumn(), int{ContentsModel::TrueSize});
        // Descending by text: "999" before "1500" before the zeros, which keep their order.
        QCOMPARE(column(window->InfoListModel(), ContentsModel::Filename),
                 (QStringList{"b.txt", "A.txt", "/", "c.log", "/"}));
    }

    // A line feed or a tab in a name shows as "\n" and "\t" on one line, in both columns.
    void controlCharactersShowInCells()
    {
        const QString folder = makeFolder(QStringLiteral("tab\there"));
        watch({root_});
        state_.FoundFiles = {bytes(makeFile(QStringLiteral("tab\there/two\nlines\x1b.txt"), 3))};
        state_.FoundFolders = {bytes(folder)};
        frmMore* window = open();
        // The model's data is what the cells show, with control characters written out; Text()
        // gives the name as it is.
        const QAbstractItemModel* model = list(window)->model();
        const auto shown = [&](int row, int col) { return model->data(model->index(row, col)).toString(); };
        QCOMPARE(shown(1, ContentsModel::Filename), QStringLiteral("two\\nlines\\x1b.txt"));
        QCOMPARE(shown(1, ContentsModel::Folder), root_ + QStringLiteral("tab\\there/"));
        QCOMPARE(shown(2, ContentsModel::Folder), root_ + QStringLiteral("tab\\there/"));
        QCOMPARE(window->InfoListModel().Text(1, ContentsModel::Filename), QStringLiteral("two\nlines\x1b.txt"));
    }

    // Through the real opener, with an xdg-open of the test's own: its failure is told in
    // the message box; a name that is not UTF-8 reaches it as its exact bytes.
    void opensThroughXdgOpen_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("name");  // below the root; ending in "/": a sub-folder
        QTest::addColumn<QString>("reason");   // empty: no message
        QTest::newRow("opened") << 0 << QByteArray("A.txt") << "";
        QTest::newRow("no program (exit 3)") << 3 << QByteArray("A.txt") << "No application found for this file";
        QTest::newRow("action failed (exit 4)") << 4 << QByteArray("A.txt") << "No application found for this file";
        QTest::newRow("name not UTF-8") << 0 << QByteArray("bad\xff.txt") << "";
        QTest::newRow("folder not UTF-8") << 0 << QByteArray("dir\xfe/") << "";
    }
    void opensThroughXdgOpen()
    {
        QFETCH(int, exitCode);
        QFETCH(QByteArray, name);
        QFETCH(QString, reason);
        watch({root_});
        const QByteArray path = QFile::encodeName(root_) + name;
        if (name.endsWith('/')) {
            QVERIFY(::mkdir(path.constData(), 0700) == 0);
            state_.FoundFolders = {path.toStdString()};
        } else {
            const int fd = ::open(path.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
            QVERIFY(fd >= 0);
            ::close(fd);
            state_.FoundFiles = {path.toStdString()};
        }
        StubXdgOpen stub(exitCode);
        XdgOpenShell shell;
        // The shell is the real XdgOpenShell, with the stub as its xdg-open; the other services
        // stay fakes.
        Services services{fakes_.settings, fakes_.dialogs, fakes_.sound, shell, fakes_.autostart, fakes_.programEnd};
        // Declared after the stub, the shell and the services, so on an early return the window is
        // destroyed before them. Left to cleanup(), it would outlive the services it was given.
        std::unique_ptr<frmMore> window(open(services));
        InfoListView* view = list(window.get());
        const QModelIndex index = window->InfoListModel().index(1, ContentsModel::Filename);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());

        QTRY_VERIFY_WITH_TIMEOUT(stub.ended(), 10000);
        QCOMPARE(stub.argument(), name.endsWith('/') ? path + '/' : path);  // a folder row: Folder + "/"
        if (reason.isEmpty()) {
            QTest::qWait(200);  // the exit is seen meanwhile
            QVERIFY(fakes_.dialogs.messages().isEmpty());
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(fakes_.dialogs.messages().size(), 1, 10000);
        const auto message = fakes_.dialogs.messages().constFirst();
        QCOMPARE(message.text, QFile::decodeName(path) + "\n\n" + reason);
        QCOMPARE(message.title, QStringLiteral("Scratchwell - Execute Error:"));
        QCOMPARE(message.icon, MessageIcon::Error);
        QVERIFY(window->isVisible());
    }

    // The keyboard opens the selected row with Ctrl+O and with the context menu's "&Open"
    // (Menu key or Shift+F10), since Enter and Escape close the window; with no row selected
    // both do nothing.
    void keyboardOpensTheSelectedRow_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("selected");
        QTest::newRow("Ctrl+O") << "ctrl+o" << true;
        QTest::newRow("Menu key") << "menu" << true;
        QTest::newRow("Shift+F10") << "shift+f10" << true;
        QTest::newRow("Ctrl+O, nothing selected") << "ctrl+o" << false;
        QTest::newRow("Menu key, nothing selected") << "menu" << false;
    }
    void keyboardOpensTheSelectedRow()
    {
        QFETCH(QString, how);
        QFETCH(bool, selected);
        smallTree();
        frmMore* window = open();
        InfoListView* view = list(window);
        window->activateWindow();
        // Shortcuts are delivered in the active window, so the keys have to wait until this one
        // is.
        QVERIFY(QTest::qWaitForWindowActive(window));
        if (selected) clickRow(window, rowOf(window, QStringLiteral("A.txt")));
        else
            view->selectionModel()->clear();
        bool openEnabled = false;
        QString caption;
        if (how != "ctrl+o") {
            // Queued before the menu opens, because caption is compared right after the event
            // below returns: the timer has to run while the menu is up. It may use the locals by
            // reference for the same reason.
            QTimer::singleShot(0, [&] {
                auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
                if (menu == nullptr || menu->actions().isEmpty()) return;
                QAction* open = menu->actions().constFirst();
                caption = open->text();
                openEnabled = open->isEnabled();
                // The menu is closed before the action is triggered, so the row is opened with the
                // popup out of the way. A disabled action is not triggered.
                menu->close();
                if (openEnabled) open->trigger();
            });
        }
        if (how == "ctrl+o") {
            QTest::keyClick(view, Qt::Key_O, Qt::ControlModifier);
        } else if (how == "menu") {
            // A keyboard request, at a point in the top row. A.txt is at row 2, so the row opened
            // is the selected one and not the one under the point.
            QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(2, 2), view->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(view->viewport(), &event);
        } else {
            QTest::keyClick(view, Qt::Key_F10, Qt::ShiftModifier);
        }
        if (how != "ctrl+o") {
            QCOMPARE(caption, QStringLiteral("&Open"));
            QCOMPARE(openEnabled, selected);
        }
        QCOMPARE(fakes_.shell.opened, selected ? QStringList{root_ + QStringLiteral("A.txt")} : QStringList{});
        QVERIFY(window->isVisible());
        // Enter still closes the window.
        QPointer<frmMore> guard(window);
        QTest::keyClick(view, Qt::Key_Return);
        QTRY_VERIFY(guard.isNull());
    }

    // Space and the Shift moves extend the selection as in every list, and the panels total
    // it as a click does.
    void keyboardExtendsTheSelection_data()
    {
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("selected");
        QTest::addColumn<QString>("panel2");
        // From b.txt at row 1 to row 3: 999 + 1500 + 0 = 2499.
        QTest::newRow("Shift+Down twice")
            << QStringList{"Shift+Down", "Shift+Down"} << QStringList{"b.txt", "A.txt", "c.log"} << FormatSize(2499);
        // Ctrl+Down moves the current row without selecting, so A.txt is passed over; Space then
        // adds c.log with its 0 bytes, and the total stays 999.
        QTest::newRow("Ctrl+Down, then Space")
            << QStringList{"Ctrl+Down", "Ctrl+Down", "Space"} << QStringList{"b.txt", "c.log"} << FormatSize(999);
        QTest::newRow("Shift+End") << QStringList{"Shift+End"} << QStringList{"b.txt", "A.txt", "c.log", "/"}
                                   << FormatSize(2499);
    }
    void keyboardExtendsTheSelection()
    {
        QFETCH(QStringList, keys);
        QFETCH(QStringList, selected);
        QFETCH(QString, panel2);
        smallTree();
        frmMore* window = open();
        InfoListView* view = list(window);
        clickRow(window, rowOf(window, QStringLiteral("b.txt")));
        for (const QString& key : keys) {
            const QKeyCombination combination = QKeySequence::fromString(key)[0];
            QTest::keyClick(view, combination.key(), combination.keyboardModifiers());
        }
        QStringList names;
        QModelIndexList rows = view->selectionModel()->selectedRows();
        // selectedRows() gives no promise about order, so the rows are sorted from top to bottom
        // before the names are compared.
        std::sort(rows.begin(), rows.end());
        for (const QModelIndex& index : rows)
            names << window->InfoListModel().Text(index.row(), ContentsModel::Filename);
        QCOMPARE(names, selected);
        QCOMPARE(window->PanelText(1), QStringLiteral("%1 Item(s)").arg(selected.size()));
        QCOMPARE(window->PanelText(2), panel2);
    }

    // Rows below one long folder differ at its end: the Folder column is cut in the middle,
    // so that end stays in sight, and a cut cell shows its whole text as a tool tip; a cell
    // that fits has none.
    void longFoldersKeepTheirEndsInSight()
    {
        const QString deep = QStringLiteral("a-rather-long-folder-name/another-long-folder-name/yet-another-level/");
        const QString one = makeFolder(deep + QStringLiteral("end-one"));
        const QString two = makeFolder(deep + QStringLiteral("end-two"));
        watch({root_});
        state_.FoundFiles = {bytes(makeFile(deep + QStringLiteral("end-one/x"), 1)),
                             bytes(makeFile(deep + QStringLiteral("end-two/x"), 1))};
        frmMore* window = open();
        InfoListView* view = list(window);
        const ContentsModel& model = window->InfoListModel();
        const QModelIndex first = model.index(1, ContentsModel::Folder);
        const QModelIndex second = model.index(2, ContentsModel::Folder);
        QCOMPARE(model.Text(1, ContentsModel::Folder), one);
        QCOMPARE(model.Text(2, ContentsModel::Folder), two);
        // Makes sure the text really is cut here; with a wider column the image comparison below
        // would pass without proving anything.
        QVERIFY(view->header()->sectionSize(ContentsModel::Folder) < QFontMetrics(view->font()).horizontalAdvance(one));

        const QImage shot = view->viewport()->grab().toImage();
        // The grabbed image counts device pixels and visualRect logical ones. At a ratio of 2, a
        // cell at (100, 40) is copied from (200, 80).
        const auto cell = [&](const QModelIndex& index) {
            const QRect r = view->visualRect(index);
            return shot.copy(QRect(r.topLeft() * shot.devicePixelRatio(), r.size() * shot.devicePixelRatio()));
        };
        // The two folders differ just in the three letters before the closing "/", so cells cut at
        // the end would come out alike.
        QVERIFY2(cell(first) != cell(second), "two folders that differ at the end look the same");

        // A tip left over from an earlier call would be taken for the answer, so it is hidden
        // first; hiding may take a while, hence the wait. "(stuck)" matches neither expected text,
        // so running out of time fails the check.
        const auto tipAt = [&](const QModelIndex& index) {
            QToolTip::hideText();
            if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000)) return QStringLiteral("(stuck)");
            const QPoint at = view->visualRect(index).center();
            QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
            QApplication::sendEvent(view->viewport(), &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        QCOMPARE(tipAt(first), one);
        QCOMPARE(tipAt(model.index(1, ContentsModel::Size)), QString());
        QToolTip::hideText();
    }

    // A Type column whose names are wider than designed fits them when the Filename column
    // lends the room its short names do not use.
    void columnsStartWideEnoughForTheirTexts()
    {
        watch({root_});
        state_.FoundFiles = {bytes(makeFile(QStringLiteral("a.pptx"), 1)), bytes(makeFile(QStringLiteral("b.odp"), 1))};
        frmMore* window = open();
        InfoListView* view = list(window);
        QHeaderView* header = view->header();
        // QTreeView declares sizeHintForColumn protected, the base class public; the call is
        // virtual, so it still gives the tree's answer.
        const auto* asView = static_cast<const QAbstractItemView*>(view);
        int total = 0;
        for (int c = 0; c < ContentsModel::ColumnCount; ++c) total += header->sectionSize(c);
        // Widening Type must not push the columns past the visible width: the room has to come
        // from another column.
        QVERIFY(total <= view->viewport()->width());
        for (const int c : {int{ContentsModel::Filename}, int{ContentsModel::Type}})
            QVERIFY2(header->sectionSize(c) >= asView->sizeHintForColumn(c),
                     qPrintable(QStringLiteral("column %1: %2 for %3")
                                    .arg(c)
                                    .arg(header->sectionSize(c))
                                    .arg(asView->sizeHintForColumn(c))));
        QVERIFY(asView->sizeHintForColumn(ContentsModel::Type) > PixelsX(1700));  // the case this is about
    }

    // A screen reader finds the window by its title and the list as a named table of the
    // columns a sighted user sees: True Size, without width, is left out until dragged open;
    // the cells read as shown, and the current row is the focused child.
    void screenReadersReadTheShownColumns()
    {
        smallTree();
        frmMore* window = open();
        InfoListView* view = list(window);
        QAccessibleInterface* root = accessible_tree::Of(window);
        QCOMPARE(root->text(QAccessible::Name), QStringLiteral("Viewing folders:"));
        QCOMPARE(root->role(), QAccessible::Window);
        QAccessibleInterface* table =
            accessible_tree::Find(root, QAccessible::Table, QStringLiteral("Folder contents"));
        QVERIFY(table != nullptr);
        QAccessibleTableInterface* cells = table->tableInterface();
        QVERIFY(cells != nullptr);
        const auto headers = [&] {
            QStringList names;
            for (int c = 0; c < cells->columnCount(); ++c) names << cells->columnDescription(c);
            return names;
        };
        // Numbers here count the exposed columns, not the model's: with True Size left out, column
        // 0 is Filename.
        const auto rowText = [&](int row) {
            QStringList names;
            for (int c = 0; c < cells->columnCount(); ++c) names << cells->cellAt(row, c)->text(QAccessible::Name);
            return names;
        };
        QCOMPARE(headers(), (QStringList{"Filename", "Folder", "Size", "Type"}));
        QCOMPARE(cells->rowCount(), 5);
        const int a = rowOf(window, QStringLiteral("A.txt"));
        QCOMPARE(rowText(a), (QStringList{"A.txt", root_, FormatSize(1500), typeOf("A.txt")}));
        QStringList childNames;
        // The table's first four children are the column headers, and indexOfChild must undo
        // child().
        for (int i = 0; i < 4; ++i) {
            QAccessibleInterface* header = table->child(i);
            QCOMPARE(header->role(), QAccessible::ColumnHeader);
            QCOMPARE(table->indexOfChild(header), i);
            childNames << header->text(QAccessible::Name);
        }
        QCOMPARE(childNames, headers());
        // Looks through the names of the whole tree, so a column left out of the table but still
        // reachable elsewhere would be found.
        QVERIFY(!accessible_tree::Named(root).join("|").contains("True Size"));

        view->setFocus();
        clickRow(window, a);
        QAccessibleInterface* focused = table->focusChild();
        QVERIFY(focused != nullptr);
        QCOMPARE(focused->text(QAccessible::Name), QStringLiteral("A.txt"));
        QVERIFY(focused->state().selected);
        QCOMPARE(cells->selectedRows(), QList<int>{a});

        // The same table object has to take in the new column, without being asked for again. Its
        // cells give the size as a plain number.
        view->header()->resizeSection(ContentsModel::TrueSize, 60);  // dragged open
        QCOMPARE(headers(), (QStringList{"True Size", "Filename", "Folder", "Size", "Type"}));
        QCOMPARE(rowText(a).constFirst(), QStringLiteral("1500"));
    }

    void goesWithItsOwner()
    {
        smallTree();
        QPointer<frmMore> window = open();
        delete status_;  // the program ends: the status window goes first
        // Keeps cleanup() from deleting it a second time.
        status_ = nullptr;
        // Checked at once, with no waiting: the window is destroyed inside the delete, unlike
        // after close().
        QVERIFY(window.isNull());
    }

    void windowDesignAndResizing()
    {
        smallTree();
        frmMore* window = open();
        QCOMPARE(window->windowTitle(), QStringLiteral("Viewing folders:"));
        QVERIFY(!window->windowIcon().pixmap(32).isNull());
        QHeaderView* header = list(window)->header();
        QCOMPARE(header->sectionSize(ContentsModel::TrueSize), 0);
        QCOMPARE(header->sectionSize(ContentsModel::Filename), PixelsX(1700));
        QVERIFY(header->sectionSize(ContentsModel::Size) >= PixelsX(800));
        QCOMPARE(window->InfoListModel().headerData(ContentsModel::Size, Qt::Horizontal).toString(),
                 QStringLiteral("Size"));
        QVERIFY(list(window)->allColumnsShowFocus());
        QCOMPARE(list(window)->selectionBehavior(), QAbstractItemView::SelectRows);

        auto* panel1 = window->findChild<StatusPanel*>(QStringLiteral("Sbar_Panel1"));
        auto* panel2 = window->findChild<StatusPanel*>(QStringLiteral("Sbar_Panel2"));
        QCOMPARE(panel1->PanelWidth(), PixelsX(2000));
        // Two rules for the second panel: on opening it takes the frame width less PixelsX(1750),
        // and after a resize the frame width less PixelsX(2000), which is the width of the first
        // panel.
        QCOMPARE(panel2->PanelWidth(), window->frameGeometry().width() - PixelsX(1750));

        // A height of 5 is below what the window allows and has to be raised to at least
        // PixelsY(1750). The check waits because the correction may come after resize() has
        // returned.
        window->resize(PixelsX(9000), 5);
        QTRY_VERIFY(window->frameGeometry().height() >= PixelsY(1750));
        QCOMPARE(panel2->PanelWidth(), window->frameGeometry().width() - PixelsX(2000));
        // The panels never hold the window wider than the user makes it.
        window->resize(PixelsX(1000), PixelsY(3000));
        // The first panel alone is PixelsX(2000) wide, so a narrower window shows that the panels
        // set no minimum width.
        QTRY_VERIFY(window->width() < PixelsX(2000));
    }
};

// The tests show widgets and grab the screen, so they need a full QApplication.
QTEST_MAIN(frmMoreTest)
#include "frmMoreTest.moc"
