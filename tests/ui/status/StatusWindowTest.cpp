#include "BusyPointer.h"
#include "DragOutline.h"
#include "FakeServices.h"
#include "SettingsKeys.h"
#include "StatusWindowAccess.h"
#include "StatusWindowOpeners.h"
#include "WindowHelpers.h"
#include "codeMain.h"
#include "frmStatus.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <functional>

using namespace scratchwell;
using fakes::FakeServices;
using Write = fakes::FakeSettingsStore::Write;

namespace {

// Records which window was opened and what the status window looked like meanwhile.
class RecordingOpeners final : public StatusWindowOpeners {
public:
    void ShowContents(StatusWindowAccess& status) override { opened("contents", status); }
    void ShowOptions(StatusWindowAccess& status) override { opened("options", status); }
    void ShowAbout(StatusWindowAccess& status) override { opened("about", status); }

    QStringList log;
    std::function<void()> whileOpen;

private:
    void opened(const QString& name, StatusWindowAccess& status)
    {
        auto* window = qobject_cast<frmStatus*>(status.Widget());
        const bool timersStopped =
            !window->TimedUpdate(0)->isActive() && !window->TimedUpdate(1)->isActive();
        log << QString("%1 busy=%2 timersStopped=%3").arg(name).arg(IsBusyPointer()).arg(timersStopped);
        if (whileOpen) whileOpen();
        SetBusyPointer(false);  // what the opened window does once it is open
    }
};

void makeFile(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// A status window over one watched folder made by the test.
struct StatusFixture {
    FakeServices fake;
    codeMain state;
    RecordingOpeners openers;
    QTemporaryDir root;
    QString watched;
    std::unique_ptr<frmStatus> window;

    StatusFixture()
    {
        watched = root.path() + "/watched/";
        QDir().mkpath(watched);
        state.TempFolder = {watched};
        state.FolderCount = 1;
        state.ShortTimerConst = 10000;
        state.LongTimerConst = 30000;
        state.LongTimerFileCount = 250;
    }

    void files(int count, const QString& folder = {})
    {
        QDir().mkpath(watched + folder);
        for (int i = 0; i < count; ++i) makeFile(watched + folder + QString("f%1.txt").arg(i));
    }

    frmStatus& load()
    {
        window = std::make_unique<frmStatus>(state, fake.services, openers);
        window->Form_Load();
        return *window;
    }

    QString count(const char* name) const { return window->findChild<QLabel*>(name)->text(); }
};

QPoint centred(const QSize& size)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const double tx = TwipsPerPixelX();
    const double ty = TwipsPerPixelY();
    return {static_cast<int>(std::lrint((screen.width() * tx / 2 - size.width() * tx / 2) / tx)),
            static_cast<int>(std::lrint((screen.height() * ty / 2 - size.height() * ty / 2) / ty))};
}

void sendMouse(QWidget* part, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held,
               const QPoint& global)
{
    QMouseEvent event(type, QPointF(part->mapFromGlobal(global)), QPointF(global), button, held,
                      Qt::NoModifier);
    QApplication::sendEvent(part, &event);
}

// Runs check once the popup menu is up, then closes it.
void whenPopupOpens(const std::function<void(QWidget*)>& check)
{
    QTimer::singleShot(0, [check] {
        QWidget* popup = QApplication::activePopupWidget();
        check(popup);
        if (popup != nullptr) popup->close();
    });
}

}  // namespace

class StatusWindowTest final : public QObject {
    Q_OBJECT

private slots:
    void refreshShowsCountsPictureTipAndCommands_data()
    {
        QTest::addColumn<int>("folderCount");
        QTest::addColumn<QStringList>("files");  // relative to the watched folder; "x/" is a folder
        QTest::addColumn<QString>("dspFiles");
        QTest::addColumn<QString>("dspFolders");
        QTest::addColumn<QString>("tip");
        QTest::newRow("no folder configured") << 0 << QStringList{"a.txt"} << "0" << "0" << "Folders empty";
        QTest::newRow("empty folder") << 1 << QStringList{} << "0" << "0" << "Folders empty";
        QTest::newRow("only empty sub-folders") << 1 << QStringList{"a/", "b/"} << "0" << "2" << " in 2 folder(s)";
        QTest::newRow("files only") << 1 << QStringList{"1", "2", "3", "4", "5"} << "5" << "0" << "5 file(s)";
        QTest::newRow("files below sub-folders")
            << 1 << QStringList{"a/", "a/b/", "c/", "1", "a/2", "a/b/3", "a/b/4", "c/5"} << "5" << "3"
            << "5 file(s) in 3 folder(s)";
        QTest::newRow("excluded files are not counted")
            << 1 << QStringList{"keep.BAK", "x.bak", "y.txt"} << "1" << "0" << "1 file(s)";
    }

    void refreshShowsCountsPictureTipAndCommands()
    {
        QFETCH(int, folderCount);
        QFETCH(QStringList, files);
        QFETCH(QString, dspFiles);
        QFETCH(QString, dspFolders);
        QFETCH(QString, tip);
        StatusFixture f;
        for (const QString& entry : files) {
            if (entry.endsWith('/')) QDir().mkpath(f.watched + entry);
            else makeFile(f.watched + entry);
        }
        f.state.Exclusion = {"bak"};
        f.state.ExclusionCount = 1;
        if (folderCount == 0) {
            f.state.TempFolder.clear();
            f.state.FolderCount = 0;
        }
        frmStatus& w = f.load();
        QCOMPARE(f.count("DspFiles"), dspFiles);
        QCOMPARE(f.count("DspFolders"), dspFolders);
        QCOMPARE(w.TrayTip(), tip);
        const bool found = dspFiles != "0" || dspFolders != "0";
        QCOMPARE(w.PictureIndex(), found ? 1 : 0);
        QCOMPARE(w.mnuPopUp(0)->isEnabled(), found);
        QCOMPARE(w.mnuPopUp(1)->isEnabled(), found);
        QVERIFY(w.TimedUpdate(0)->isActive());
        QVERIFY(!w.TimedUpdate(1)->isActive());
        QVERIFY(!w.isVisible());  // loading never shows the window
        QCOMPARE(w.cursor().shape(), Qt::ArrowCursor);
    }

    void intervalFollowsTheFileCountThreshold()
    {
        StatusFixture f;
        f.state.ShortTimerConst = 4000;
        f.state.LongTimerConst = 65000;
        f.files(250);
        frmStatus& w = f.load();
        QCOMPARE(w.TimedUpdate(0)->interval(), 4000);
        QCOMPARE(w.TimedUpdate(1)->interval(), 65000);

        struct Step {
            int addFiles;
            int threshold;
            int timerIndex;
        };
        const Step steps[] = {
            {0, 250, 0},   // 250 files: at the threshold, short interval
            {1, 250, 1},   // 251: long
            {0, 251, 0},   // same count, threshold raised: short at once
            {-1, 250, 0},  // back to 250
        };
        QCOMPARE(w.TimerIndex(), 0);
        for (const Step& step : steps) {
            if (step.addFiles > 0) makeFile(f.watched + "extra.txt");
            if (step.addFiles < 0) QVERIFY(QFile::remove(f.watched + "extra.txt"));
            f.state.LongTimerFileCount = step.threshold;
            w.SubUpdate();
            QCOMPARE(w.TimerIndex(), step.timerIndex);
            QCOMPARE(w.TimedUpdate(step.timerIndex)->isActive(), true);
            QCOMPARE(w.TimedUpdate(1 - step.timerIndex)->isActive(), false);
        }
    }

    void tickDoesNothingWhileTheHourglassShows()
    {
        StatusFixture f;
        frmStatus& w = f.load();
        w.TimedUpdate(0)->setInterval(5);
        makeFile(f.watched + "new.txt");
        SetBusyPointer(true);
        QTest::qWait(60);
        QCOMPARE(f.count("DspFiles"), QString("0"));
        SetBusyPointer(false);
        QTRY_COMPARE(f.count("DspFiles"), QString("1"));
    }

    void menusHoldTheirItemsWithNothingFound()
    {
        StatusFixture f;
        frmStatus& w = f.load();
        const QStringList popup{"&Clear Folders", "Con&tents...", "", "&Stay On Top", "&Options...",
                                "&About...", "", "&Hide", "&Exit"};
        QCOMPARE(w.mnuPopupMenu()->actions().size(), popup.size());
        for (int i = 0; i < popup.size(); ++i) {
            QAction* item = w.mnuPopUp(i);
            QCOMPARE(item->objectName(), QString("mnuPopUp%1").arg(i));
            QCOMPARE(item->isSeparator(), popup[i].isEmpty());
            if (!popup[i].isEmpty()) QCOMPARE(item->text(), popup[i]);
            QCOMPARE(item->isEnabled(), i > 1);
        }
        QCOMPARE(w.mnuPopupMenu()->defaultAction(), w.mnuPopUp(1));
        QVERIFY(w.mnuPopUp(3)->isCheckable());
        QCOMPARE(w.mnuTray(0)->text(), QString("&Status"));
        QVERIFY(w.mnuTray(1)->isSeparator());
        QCOMPARE(w.mnuTray(2)->text(), QString("E&xit"));
        QCOMPARE(w.mnuSystemTray()->defaultAction(), w.mnuTray(0));

        // A right-button release on the window opens the context menu, default item and all.
        const QPoint at = w.mapToGlobal(QPoint(5, 5));
        bool opened = false;
        whenPopupOpens([&](QWidget* menu) {
            opened = menu == w.mnuPopupMenu();
            QCOMPARE(w.mnuPopupMenu()->defaultAction(), w.mnuPopUp(1));
        });
        sendMouse(&w, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, at);
        QVERIFY(opened);
    }

    void stayOnTopIsToggledWrittenAndApplied()
    {
        StatusFixture f;
        frmStatus& w = f.load();
        w.show();
        const QRect before = w.geometry();
        const Write on{keys::StatusWindow, "StayOnTop", "1"};
        const Write off{keys::StatusWindow, "StayOnTop", "0"};
        w.mnuPopUp(3)->trigger();
        QVERIFY(w.mnuPopUp(3)->isChecked());
        QVERIFY(f.state.StayOnTop);
        QVERIFY(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(f.fake.settings.writes, QVector<Write>{on});
        w.mnuPopUp(3)->trigger();
        QVERIFY(!w.mnuPopUp(3)->isChecked());
        QVERIFY(!f.state.StayOnTop);
        QVERIFY(!w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(f.fake.settings.writes, (QVector<Write>{on, off}));
        QVERIFY(w.isVisible());
        QCOMPARE(w.geometry(), before);
    }

    void stayOnTopIsAppliedAtLoad()
    {
        StatusFixture f;
        f.state.StayOnTop = true;
        frmStatus& w = f.load();
        QVERIFY(w.mnuPopUp(3)->isChecked());
        QVERIFY(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    }

    void clearSoundsOnlyAfterACompleteClear_data()
    {
        QTest::addColumn<QString>("soundFile");
        QTest::addColumn<bool>("failure");
        QTest::addColumn<QStringList>("sounds");
        QTest::newRow("sound off") << "" << false << QStringList{};
        QTest::newRow("sound on") << "/snd/ding.wav" << false << QStringList{"play:", "play:/snd/ding.wav"};
        QTest::newRow("missing sound file, unchanged text")
            << "<None>" << false << QStringList{"play:", "play:<None>"};
        QTest::newRow("something left behind") << "/snd/ding.wav" << true << QStringList{};
    }

    void clearSoundsOnlyAfterACompleteClear()
    {
        QFETCH(QString, soundFile);
        QFETCH(bool, failure);
        QFETCH(QStringList, sounds);
        StatusFixture f;
        f.state.SoundFile = soundFile;
        f.state.Exclusion = {"keep"};
        f.state.ExclusionCount = 1;
        f.files(3);
        f.files(2, "sub/deeper/");
        makeFile(f.watched + "stays.keep");
        frmStatus& w = f.load();
        QCOMPARE(f.count("DspFiles"), QString("5"));
        // Appears after the scan, so the folder holding it cannot be removed.
        if (failure) makeFile(f.watched + "sub/deeper/late.txt");

        w.ClearSub();
        QCOMPARE(f.fake.sound.requests, sounds);
        QCOMPARE(w.mnuPopUp(0)->isEnabled(), failure);
        QCOMPARE(w.mnuPopUp(1)->isEnabled(), failure);
        QCOMPARE(f.fake.dialogs.messages().size(), failure ? 1 : 0);
        QVERIFY(!IsBusyPointer());
        QVERIFY(QFile::exists(f.watched + "stays.keep"));
        QVERIFY(QDir(f.watched).exists());

        w.SubUpdate();  // what the menu command runs next
        QCOMPARE(f.count("DspFiles"), failure ? QString("1") : QString("0"));
        QCOMPARE(f.count("DspFolders"), failure ? QString("2") : QString("0"));
        QCOMPARE(w.mnuPopUp(0)->isEnabled(), failure);
    }

    void clearCommandRefreshesAfterwards()
    {
        StatusFixture f;
        f.files(2);
        frmStatus& w = f.load();
        w.mnuPopUp(0)->trigger();
        QCOMPARE(f.count("DspFiles"), QString("0"));
        QCOMPARE(w.TrayTip(), QString("Folders empty"));
        QCOMPARE(w.PictureIndex(), 0);
        QVERIFY(QDir(f.watched).isEmpty());
    }

    void windowCommandsStopTheTimerAndRefreshAfterwards_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("window");
        QTest::newRow("contents") << 1 << "contents";
        QTest::newRow("options") << 4 << "options";
        QTest::newRow("about") << 5 << "about";
    }

    void windowCommandsStopTheTimerAndRefreshAfterwards()
    {
        QFETCH(int, item);
        QFETCH(QString, window);
        StatusFixture f;
        f.files(1);
        frmStatus& w = f.load();
        f.openers.whileOpen = [&] { makeFile(f.watched + "meanwhile.txt"); };
        w.mnuPopUp(item)->trigger();
        QCOMPARE(f.openers.log, QStringList{window + " busy=1 timersStopped=1"});
        QCOMPARE(f.count("DspFiles"), QString("2"));  // the closing refresh
        QVERIFY(w.TimedUpdate(0)->isActive());
        QVERIFY(!IsBusyPointer());
    }

    void exitWritesThePositionInTwips_data()
    {
        QTest::addColumn<bool>("fromTray");
        QTest::addColumn<bool>("stayOnTop");
        QTest::newRow("context menu Exit") << false << false;
        QTest::newRow("tray Exit while hidden, on top") << true << true;
    }

    void exitWritesThePositionInTwips()
    {
        QFETCH(bool, fromTray);
        QFETCH(bool, stayOnTop);
        StatusFixture f;
        f.state.StayOnTop = stayOnTop;
        frmStatus& w = f.load();
        w.move(100, 52);
        if (!fromTray) w.show();
        f.fake.settings.writes.clear();
        (fromTray ? w.mnuTray(2) : w.mnuPopUp(8))->trigger();
        if (TwipsPerPixelX() != 15.0 || TwipsPerPixelY() != 15.0) QSKIP("needs a 96 DPI screen");
        QCOMPARE(f.fake.settings.writes,
                 (QVector<Write>{{keys::StatusWindow, "Left", "1500"},
                                 {keys::StatusWindow, "Top", "780"},
                                 {keys::StatusWindow, "StayOnTop", stayOnTop ? "1" : "0"}}));
        QCOMPARE(f.fake.programEnd.ends, 1);
        QVERIFY(w.TrayIcon() == nullptr);
        w.close();  // a second unload does nothing more
        QCOMPARE(f.fake.programEnd.ends, 1);
        QCOMPARE(f.fake.settings.writes.size(), 3);
    }

    void positionIsRestoredOrCentred_data()
    {
        QTest::addColumn<QString>("left");  // null: not stored
        QTest::addColumn<QString>("top");
        QTest::addColumn<bool>("centredX");
        QTest::addColumn<bool>("centredY");
        QTest::newRow("stored") << "1500" << "780" << false << false;
        QTest::newRow("none stored") << QString() << QString() << true << true;
        QTest::newRow("not a number") << "abc" << "" << true << true;
        QTest::newRow("only Left") << "1500" << QString() << false << true;
    }

    void positionIsRestoredOrCentred()
    {
        QFETCH(QString, left);
        QFETCH(QString, top);
        QFETCH(bool, centredX);
        QFETCH(bool, centredY);
        StatusFixture f;
        if (!left.isNull()) f.fake.settings.set(keys::StatusWindow, "Left", left);
        if (!top.isNull()) f.fake.settings.set(keys::StatusWindow, "Top", top);
        frmStatus& w = f.load();
        const QPoint centre = centred(w.size());
        QCOMPARE(w.x(), centredX ? centre.x() : static_cast<int>(std::lrint(1500 / TwipsPerPixelX())));
        QCOMPARE(w.y(), centredY ? centre.y() : static_cast<int>(std::lrint(780 / TwipsPerPixelY())));
    }

    void windowIsTitleLessAndSizedInTwips()
    {
        StatusFixture f;
        frmStatus& w = f.load();
        QVERIFY(w.windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(w.windowType(), Qt::Tool);
        QCOMPARE(w.size(), QSize(static_cast<int>(std::lrint(2370 / TwipsPerPixelX())),
                                 static_cast<int>(std::lrint(870 / TwipsPerPixelY()))));
        auto* files = w.findChild<QLabel*>("DspFiles");
        QVERIFY(files->alignment().testFlag(Qt::AlignRight));
        QVERIFY(files->font().bold());
        QCOMPARE(files->font().pointSize(), 12);
        QCOMPARE(files->font().family(), QString("Times New Roman"));
        QCOMPARE(w.findChild<QLabel*>("lblStatus1")->text(), QString("File(s)"));
        QCOMPARE(w.findChild<QLabel*>("lblStatus2")->text(), QString("Folder(s)"));
        // The counts end before their words.
        QVERIFY(files->geometry().right() < w.findChild<QLabel*>("lblStatus1")->x());
        QVERIFY(!w.windowIcon().isNull());
        QVERIFY(!w.findChild<QLabel*>("SWDisplayIcon")->pixmap().isNull());
    }

    void trayNotificationsShowTheWindowOrOpenTheTrayMenu()
    {
        StatusFixture f;
        frmStatus& w = f.load();
        w.TrayNotification(0x202);  // a single click: ignored
        QVERIFY(!w.isVisible());
        w.TrayNotification(frmStatus::TrayDoubleClick);
        QVERIFY(w.isVisible());
        w.mnuPopUp(7)->trigger();  // Hide
        QVERIFY(!w.isVisible());
        QVERIFY(w.TrayIcon() != nullptr);

        // While the tray menu is open a second right click is ignored; "&Status" shows the window.
        int popups = 0;
        whenPopupOpens([&](QWidget* menu) {
            QCOMPARE(menu, w.mnuSystemTray());
            QVERIFY(w.TrayBusy());
            ++popups;
            w.TrayNotification(frmStatus::TrayRightButtonUp);  // would block if it opened a menu
            w.mnuTray(0)->trigger();
        });
        w.TrayNotification(frmStatus::TrayRightButtonUp);
        QCOMPARE(popups, 1);
        QVERIFY(!w.TrayBusy());
        QVERIFY(w.isVisible());
    }

    void dragFromAnyPartMovesTheWindowAtRelease_data()
    {
        QTest::addColumn<QString>("part");
        for (const char* part : {"frmStatus", "DspFiles", "DspFolders", "lblStatus1", "lblStatus2", "SWDisplayIcon"})
            QTest::newRow(part) << QString(part);
    }

    void dragFromAnyPartMovesTheWindowAtRelease()
    {
        QFETCH(QString, part);
        StatusFixture f;
        frmStatus& w = f.load();
        w.move(200, 150);
        w.show();
        QWidget* target = part == "frmStatus" ? &w : w.findChild<QWidget*>(part);
        QVERIFY(target != nullptr);
        const QRect start = w.frameGeometry();
        const QPoint press = target->mapToGlobal(QPoint(2, 2));
        const DragOutline& outline = w.Outline();

        sendMouse(target, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, press);
        QVERIFY(!outline.IsDrawn());  // the first press draws nothing
        sendMouse(target, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, press + QPoint(30, 20));
        QVERIFY(outline.IsDrawn());
        QCOMPARE(outline.geometry(), start.translated(30, 20));
        QCOMPARE(w.pos(), start.topLeft());  // the window waits for the release
        sendMouse(target, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, press + QPoint(41, -7));
        QCOMPARE(outline.geometry(), start.translated(41, -7));
        sendMouse(target, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, press + QPoint(41, -7));
        QVERIFY(!outline.IsDrawn());
        QCOMPARE(w.pos(), start.topLeft() + QPoint(41, -7));

        // The next press shows the frame where the last drag left the window; a release
        // without a move leaves everything in place.
        const QPoint press2 = target->mapToGlobal(QPoint(2, 2));
        sendMouse(target, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, press2);
        QCOMPARE(outline.geometry(), w.frameGeometry());
        sendMouse(target, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, press2);
        QVERIFY(!outline.IsDrawn());
        QCOMPARE(w.pos(), start.topLeft() + QPoint(41, -7));
    }

    void rightButtonNeitherDragsNorMovesButOpensTheMenu()
    {
        StatusFixture f;
        frmStatus& w = f.load();
        w.move(200, 150);
        w.show();
        QWidget* part = w.findChild<QWidget*>("lblStatus2");
        const QPoint at = part->mapToGlobal(QPoint(2, 2));
        sendMouse(part, QEvent::MouseButtonPress, Qt::RightButton, Qt::RightButton, at);
        sendMouse(part, QEvent::MouseMove, Qt::NoButton, Qt::RightButton, at + QPoint(30, 30));
        QVERIFY(!w.Outline().IsDrawn());
        bool opened = false;
        whenPopupOpens([&](QWidget* menu) { opened = menu == w.mnuPopupMenu(); });
        sendMouse(part, QEvent::MouseButtonRelease, Qt::RightButton, Qt::NoButton, at + QPoint(30, 30));
        QVERIFY(opened);
        QCOMPARE(w.pos(), QPoint(200, 150));
    }

    void doubleClickOpensTheContentsWhenSomethingWasFound_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<QStringList>("opened");
        QTest::newRow("nothing found") << 0 << QStringList{};
        QTest::newRow("something found") << 1 << QStringList{"contents busy=1 timersStopped=1"};
    }

    void doubleClickOpensTheContentsWhenSomethingWasFound()
    {
        QFETCH(int, files);
        QFETCH(QStringList, opened);
        StatusFixture f;
        f.files(files);
        frmStatus& w = f.load();
        w.show();
        QWidget* part = w.findChild<QWidget*>("DspFiles");
        const QPoint at = part->mapToGlobal(QPoint(2, 2));
        sendMouse(part, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, at);
        sendMouse(part, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at);
        sendMouse(part, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, at);
        sendMouse(part, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at);
        QCOMPARE(f.openers.log, opened);
        QVERIFY(!w.Outline().IsDrawn());
        QVERIFY(w.TimedUpdate(w.TimerIndex())->isActive());
    }

    void accessForOtherWindows()
    {
        StatusFixture f;
        frmStatus& w = f.load();
        w.show();
        StatusWindowAccess& access = w;
        QCOMPARE(access.Widget(), &w);
        access.SetEnabled(false);
        QVERIFY(!w.isEnabled());
        access.SetEnabled(true);
        access.SetTopMost(true);
        QVERIFY(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(w.isVisible());
        access.SetTopMost(false);
        QVERIFY(!w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(!w.mnuPopUp(3)->isChecked());  // the check mark is the menu's own business
    }
};

QTEST_MAIN(StatusWindowTest)
#include "StatusWindowTest.moc"
