// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessibleTree.h"
#include "BusyPointer.h"
#include "DragOutline.h"
#include "FakeDesktop.h"
#include "FakeServices.h"
#include "SettingsKeys.h"
#include "StatusTray.h"
#include "StatusWindowAccess.h"
#include "StatusWindowOpeners.h"
#include "WindowHelpers.h"
#include "codeMain.h"
#include "frmClearBar.h"
#include "frmStatus.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <functional>
#include <limits>
#include <utility>
#include "HoldingChild.h"

using namespace scratchwell;
using fakes::FakeDesktop;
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
        const bool timersStopped = !window->TimedUpdate(0)->isActive() && !window->TimedUpdate(1)->isActive();
        log << QString("%1 busy=%2 timersStopped=%3").arg(name).arg(IsBusyPointer()).arg(timersStopped);
        if (whileOpen) whileOpen();
        SetBusyPointer(false);  // what the opened window does once it is open
    }
};

// The columns of a painted label that hold ink (differ from its top-left background pixel).
std::pair<int, int> inkColumns(const QImage& image)
{
    const QRgb background = image.pixel(0, 0);
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != background) {
                if (first < 0) first = x;
                last = x;
                break;
            }
    return {first, last};
}

// How wide the text's ink is when nothing clips it, in device pixels.
int unclippedInkWidth(const QString& text, const QFont& font, qreal pixelRatio)
{
    const QSize size(QFontMetrics(font).horizontalAdvance(text) + 40, QFontMetrics(font).height() + 10);
    QImage image(size * pixelRatio, QImage::Format_RGB32);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QRect(QPoint(), size), Qt::AlignCenter, text);
    painter.end();
    const auto [first, last] = inkColumns(image);
    return last - first + 1;
}

void makeFile(const QString& path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("x");
}

// A status window over one watched folder made by the test.
struct StatusFixture {
    FakeServices fake;
    FakeDesktop desktop;
    codeMain state;
    Refresher refresher{state};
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

    // Loads the window and waits for its first refresh, which scans on a worker.
    frmStatus& load()
    {
        window = std::make_unique<frmStatus>(state, refresher, fake.services, openers, desktop);
        window->Form_Load();
        settle();
        return *window;
    }

    // Waits until no clear and no refresh is running any more.
    void settle() const
    {
        if (!QTest::qWaitFor([this] { return !window->Clearing() && !window->Refreshing(); }, 20000))
            qFatal("the window never became idle");
    }

    void refresh() const
    {
        window->SubUpdate();
        settle();
    }

    // Many empty files, made quickly.
    void manyFiles(int count) const
    {
        const QByteArray folder = QFile::encodeName(watched);
        for (int i = 0; i < count; ++i) {
            const QByteArray path = folder + "m" + QByteArray::number(i);
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (fd < 0) qFatal("cannot create %s", path.constData());
            ::close(fd);
        }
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

void sendMouse(QWidget* part, QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons held, const QPoint& global)
{
    QMouseEvent event(type, QPointF(part->mapFromGlobal(global)), QPointF(global), button, held, Qt::NoModifier);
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
        QTest::newRow("no folder configured") << 0 << QStringList{"a.txt"} << "0"
                                              << "0"
                                              << "Folders empty";
        QTest::newRow("empty folder") << 1 << QStringList{} << "0"
                                      << "0"
                                      << "Folders empty";
        QTest::newRow("only empty sub-folders") << 1 << QStringList{"a/", "b/"} << "0"
                                                << "2"
                                                << " in 2 folder(s)";
        QTest::newRow("files only") << 1 << QStringList{"1", "2", "3", "4", "5"} << "5"
                                    << "0"
                                    << "5 file(s)";
        QTest::newRow("files below sub-folders")
            << 1 << QStringList{"a/", "a/b/", "c/", "1", "a/2", "a/b/3", "a/b/4", "c/5"} << "5"
            << "3"
            << "5 file(s) in 3 folder(s)";
        QTest::newRow("excluded files are not counted") << 1 << QStringList{"keep.BAK", "x.bak", "y.txt"} << "1"
                                                        << "0"
                                                        << "1 file(s)";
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
            else
                makeFile(f.watched + entry);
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
            f.refresh();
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

    // The scan runs on a worker: until it is done the window and the shared lists keep the
    // last finished scan, then the refresh is applied in one step; a second request meanwhile
    // scans again afterwards, and ticks that arrive while a scan runs are dropped.
    void refreshAppliesTheWorkerScanWhenItIsDone()
    {
        StatusFixture f;
        f.files(2);
        frmStatus& w = f.load();
        f.files(300, "sub/");
        QSignalSpy refreshed(&w, &frmStatus::Refreshed);
        bool rescanningAtFirst = true;
        connect(&w, &frmStatus::Refreshed, this, [&] {
            if (refreshed.size() == 1) rescanningAtFirst = w.Refreshing();
        });
        w.TimedUpdate(0)->setInterval(1);  // ticks keep arriving while the scan runs
        w.SubUpdate();
        QVERIFY(w.Refreshing());
        QCOMPARE(w.cursor().shape(), Qt::WaitCursor);
        QCOMPARE(f.count("DspFiles"), QString("2"));
        QCOMPARE(f.state.FoundFiles.size(), std::size_t{2});
        QVERIFY(refreshed.wait(10000));
        QVERIFY(!rescanningAtFirst);  // no tick started a scan of its own meanwhile
        w.TimedUpdate(0)->stop();
        f.settle();
        QCOMPARE(f.count("DspFiles"), QString("302"));  // above the threshold: the long timer
        QCOMPARE(f.count("DspFolders"), QString("1"));
        QCOMPARE(w.TrayTip(), QString("302 file(s) in 1 folder(s)"));
        QCOMPARE(w.TimerIndex(), 1);
        QVERIFY(w.TimedUpdate(1)->isActive());
        QCOMPARE(w.cursor().shape(), Qt::ArrowCursor);

        // Asked twice while one scan runs: one more scan after it, each applied in turn.
        refreshed.clear();
        w.SubUpdate();
        w.SubUpdate();
        w.SubUpdate();
        f.settle();
        QCOMPARE(refreshed.size(), 2);
    }

    // A worker scan's result is applied in the refresh's own order within one handler: the
    // lists first, then the two commands (at that moment the counts, the tip and the picture
    // still show the scan before), then all the rest, the hourglass going last.
    void workerScanIsAppliedInTheRefreshOrder_data()
    {
        QTest::addColumn<int>("before");  // files when the window loads
        QTest::addColumn<int>("after");   // files when it refreshes
        QTest::newRow("something found") << 0 << 3;
        QTest::newRow("all gone") << 3 << 0;
    }

    void workerScanIsAppliedInTheRefreshOrder()
    {
        QFETCH(int, before);
        QFETCH(int, after);
        StatusFixture f;
        f.files(before);
        frmStatus& w = f.load();
        const QString tipBefore = w.TrayTip();
        const int pictureBefore = w.PictureIndex();
        for (int i = 0; i < before; ++i) QVERIFY(QFile::remove(f.watched + QString("f%1.txt").arg(i)));
        f.files(after);

        QStringList seen;
        auto snapshot = [&](const char* when) {
            seen << QString("%1: lists=%2 files=%3 tip=%4 picture=%5 refreshing=%6 wait=%7")
                        .arg(when)
                        .arg(f.state.FoundFiles.size())
                        .arg(f.count("DspFiles"))
                        .arg(w.TrayTip())
                        .arg(w.PictureIndex())
                        .arg(w.Refreshing())
                        .arg(w.cursor().shape() == Qt::WaitCursor);
        };
        connect(w.mnuPopUp(0), &QAction::changed, this, [&] { snapshot("commands"); });
        connect(&w, &frmStatus::Refreshed, this, [&] { snapshot("refreshed"); });
        w.SubUpdate();
        snapshot("started");
        f.settle();
        const QString tipAfter = after > 0 ? QString("%1 file(s)").arg(after) : QString("Folders empty");
        QCOMPARE(seen, (QStringList{
                           QString("started: lists=%1 files=%1 tip=%2 picture=%3 refreshing=1 wait=1")
                               .arg(before)
                               .arg(tipBefore)
                               .arg(pictureBefore),
                           QString("commands: lists=%1 files=%2 tip=%3 picture=%4 refreshing=0 wait=1")
                               .arg(after)
                               .arg(before)
                               .arg(tipBefore)
                               .arg(pictureBefore),
                           QString("refreshed: lists=%1 files=%1 tip=%2 picture=%3 refreshing=0 wait=0")
                               .arg(after)
                               .arg(tipAfter)
                               .arg(after > 0 ? 1 : 0),
                       }));
        QCOMPARE(w.mnuPopUp(0)->isEnabled(), after > 0);
        QCOMPARE(w.mnuPopUp(1)->isEnabled(), after > 0);
        QVERIFY(w.TimedUpdate(0)->isActive());
    }

    // Cancel in the progress window stops the clear after the entry being removed: the files
    // not reached stay (the first found ones, as files go from the last to the first), no
    // failure is reported, no sound plays, and the refresh afterwards counts what is left.
    void cancelStopsTheClearWithoutAFailure()
    {
        StatusFixture f;
        f.state.SoundFile = "/snd/ding.wav";
        f.manyFiles(30000);
        frmStatus& w = f.load();
        const scratchwell::FoundPaths found = f.state.FoundFiles;
        // Ticks keep arriving while the clear runs; none may refresh until it has ended.
        QSignalSpy refreshed(&w, &frmStatus::Refreshed);
        qsizetype refreshesWhileClearing = -1;
        connect(&w, &frmStatus::ClearDone, this, [&] {
            refreshesWhileClearing = refreshed.size();
            for (int timer : {0, 1}) w.TimedUpdate(timer)->setInterval(1000000);
        });
        for (int timer : {0, 1}) w.TimedUpdate(timer)->setInterval(1);
        w.SetClearBarDelay(0);
        w.mnuPopUp(0)->trigger();
        QVERIFY(w.Clearing());
        for (int item : {0, 1, 4, 5}) QVERIFY(!w.mnuPopUp(item)->isEnabled());
        QVERIFY(w.mnuPopUp(3)->isEnabled() && w.mnuPopUp(8)->isEnabled());
        // Cancelled as soon as the window is up, long before 30,000 files are gone.
        QVERIFY(QTest::qWaitFor([&] { return w.ClearBar() != nullptr; }, 5000));
        QVERIFY(w.ClearBar()->isVisible());
        QCOMPARE(w.ClearBar()->findChild<QLabel*>("lbl1")->text(), QString("Clearing..."));
        QVERIFY(QRegularExpression("^[0-9,]+ of 30,000 removed$")
                    .match(w.ClearBar()->findChild<QLabel*>("lblValue")->text())
                    .hasMatch());
        // Escape and Enter neither hide the window nor cancel: only Cancel does.
        w.ClearBar()->findChild<QPushButton*>("btnCancel")->setFocus();
        for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter})
            QTest::keyClick(w.ClearBar()->findChild<QPushButton*>("btnCancel"), key);
        QVERIFY(w.ClearBar()->isVisible());
        QVERIFY(w.ClearBar()->findChild<QPushButton*>("btnCancel")->isEnabled());
        QTest::mouseClick(w.ClearBar()->findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
        // From here on at most the entry being removed goes.
        const auto leftAtCancel = QDir(f.watched).entryList(QDir::Files).size();
        f.settle();
        QCOMPARE(refreshesWhileClearing, 0);
        QVERIFY(w.ClearBar() == nullptr);
        QVERIFY(f.fake.dialogs.messages().isEmpty());
        QVERIFY(f.fake.sound.requests.isEmpty());
        QVERIFY(!IsBusyPointer());

        const auto left = static_cast<std::size_t>(QDir(f.watched).entryList(QDir::Files).size());
        QVERIFY(left > 0 && left <= found.size());  // it may stop before its first removal
        QVERIFY2(static_cast<qsizetype>(left) >= leftAtCancel - 1, "the clear went on after Cancel");
        for (std::size_t i = 0; i < found.size(); ++i)
            QCOMPARE(QFile::exists(QFile::decodeName(found[i].c_str())), i < left);
        QCOMPARE(f.count("DspFiles"), QString::number(left));
        for (int item : {0, 1, 4, 5}) QVERIFY(w.mnuPopUp(item)->isEnabled());
    }

    // One clear at a time for the user: while another process holds the clear lock (a real
    // flock, as a running scratchwell-cli clear holds it), the window's clear waits and says so
    // in its progress window. Cancel ends the wait with nothing removed and no failure; once
    // the other lets go, it scans again and clears what is there by then.
    void aClearWaitsForAnotherInItsProgressWindow()
    {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (runtime.isEmpty()) QSKIP("needs the runtime folder CTest gives each test");
        for (const bool cancel : {true, false}) {
            StatusFixture f;
            f.files(3);
            frmStatus& w = f.load();
            QProcess holder;
            holder.start("flock", {runtime + "/scratchwell-clear.lock", "sh", "-c", "echo held; cat"});
            QVERIFY(holder.waitForReadyRead(30000));
            QCOMPARE(holder.readLine(), QByteArray("held\n"));

            w.SetClearBarDelay(0);
            w.mnuPopUp(0)->trigger();
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return w.ClearBar() != nullptr && w.ClearBar()->findChild<QLabel*>("lbl1")->text() == "Waiting...";
                },
                5000));
            QCOMPARE(w.ClearBar()->findChild<QLabel*>("lblValue")->text(), QString("for another clear to end"));
            QVERIFY(w.Clearing());
            QCOMPARE(QDir(f.watched).entryList(QDir::Files).size(), 3);
            if (cancel) {
                QTest::mouseClick(w.ClearBar()->findChild<QPushButton*>("btnCancel"), Qt::LeftButton);
                f.settle();
                QCOMPARE(QDir(f.watched).entryList(QDir::Files).size(), 3);
            } else {
                makeFile(f.watched + "during.txt");  // its scan after the wait finds this too
                holder.closeWriteChannel();
                QVERIFY(holder.waitForFinished(30000));
                f.settle();
                QCOMPARE(QDir(f.watched).entryList(QDir::Files), QStringList());
            }
            QVERIFY(w.ClearBar() == nullptr);
            QVERIFY(f.fake.dialogs.messages().isEmpty());
            holder.closeWriteChannel();
            holder.waitForFinished(30000);
        }
    }

    // A clear lock that cannot be had (a folder with something in it where the lock file
    // belongs) stops the clear before anything goes, with a message that names it.
    void aClearLockThatCannotBeHadIsAMessageAndNothingGoes()
    {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (runtime.isEmpty()) QSKIP("needs the runtime folder CTest gives each test");
        const QString lock = runtime + "/scratchwell-clear.lock";
        QFile::remove(lock);  // a lock file of an earlier clear
        QVERIFY(QDir().mkpath(lock + "/in-the-way"));
        StatusFixture f;
        f.files(3);
        frmStatus& w = f.load();
        w.mnuPopUp(0)->trigger();
        f.settle();
        QDir(lock).removeRecursively();
        QCOMPARE(QDir(f.watched).entryList(QDir::Files).size(), 3);
        const auto shown = f.fake.dialogs.messages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, QString("Scratchwell - Error:"));
        QCOMPARE(shown[0].text,
                 "The folders could NOT be cleared!!\n\nOnly one clear may run at a time, and its lock "
                 "cannot be used: " +
                     lock + ": Is a directory...");
        QVERIFY(f.fake.sound.requests.isEmpty());
    }

    // A watched folder refused by a rule of its own is named once per run, with the rule; a
    // missing folder is not (the start-up check asks about it), and the allowed one is scanned.
    void refusedFoldersAreToldOnce()
    {
        StatusFixture f;
        f.files(1);
        f.state.TempFolder = {"/", f.watched, f.root.path() + "/gone/", "/usr/"};
        f.state.FolderCount = 4;
        frmStatus& w = f.load();
        QVERIFY(QTest::qWaitFor([&] { return !f.fake.dialogs.messages().isEmpty(); }, 5000));
        QCOMPARE(f.count("DspFiles"), QString("1"));
        const auto shown = f.fake.dialogs.messages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, QString("Scratchwell - Error:"));
        QCOMPARE(shown[0].icon, MessageIcon::Warning);
        QCOMPARE(shown[0].text, QString("These folders are NOT watched and never cleared!!\n\n"
                                        "/: The root folder is never cleared\n"
                                        "/usr/: System folders are never cleared"));
        QVERIFY(w.TimedUpdate(0)->isActive() || w.TimedUpdate(1)->isActive());
        f.refresh();
        QTest::qWait(50);
        QCOMPARE(f.fake.dialogs.messages().size(), 1);
    }

    void menusHoldTheirItemsWithNothingFound()
    {
        StatusFixture f;
        frmStatus& w = f.load();
        const QStringList popup{"&Clear Folders", "Con&tents...", "", "&Stay On Top", "&Options...", "&About...", "",
                                "&Hide",          "&Exit"};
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

        // The code's names for the items are the items of those indices.
        using PopUp = frmStatus::PopUp;
        const std::pair<PopUp, const char*> named[]{{PopUp::ClearFolders, "mnuPopUp0"}, {PopUp::Contents, "mnuPopUp1"},
                                                    {PopUp::StayOnTop, "mnuPopUp3"},    {PopUp::Options, "mnuPopUp4"},
                                                    {PopUp::About, "mnuPopUp5"},        {PopUp::Hide, "mnuPopUp7"},
                                                    {PopUp::Exit, "mnuPopUp8"}};
        for (const auto& [item, name] : named) QCOMPARE(w.mnuPopUp(item)->objectName(), QString(name));
        QCOMPARE(w.mnuTray(frmStatus::TrayItem::Status)->objectName(), QString("mnuTray0"));
        QCOMPARE(w.mnuTray(frmStatus::TrayItem::Exit)->objectName(), QString("mnuTray2"));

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
        QTest::newRow("missing sound file, unchanged text") << "<None>" << false << QStringList{"play:", "play:<None>"};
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

        QSignalSpy cleared(&w, &frmStatus::ClearDone);
        w.ClearSub();
        QVERIFY(cleared.wait(20000));
        QCOMPARE(f.fake.sound.requests, sounds);
        QCOMPARE(w.mnuPopUp(0)->isEnabled(), failure);
        QCOMPARE(w.mnuPopUp(1)->isEnabled(), failure);
        QCOMPARE(f.fake.dialogs.messages().size(), failure ? 1 : 0);
        QVERIFY(!IsBusyPointer());
        QVERIFY(QFile::exists(f.watched + "stays.keep"));
        QVERIFY(QDir(f.watched).exists());

        f.refresh();  // what the menu command runs next
        QCOMPARE(f.count("DspFiles"), failure ? QString("1") : QString("0"));
        QCOMPARE(f.count("DspFolders"), failure ? QString("2") : QString("0"));
        QCOMPARE(w.mnuPopUp(0)->isEnabled(), failure);
    }

    // Counts, tip and picture show only what a clear would remove; what stays is no failure.
    void countsLeaveOutWhatIsInUse()
    {
        StatusFixture f;
        f.state.SoundFile = "/snd/done.wav";
        f.files(1);
        f.files(1, "busy/");
        makeFile(f.watched + "busy/download.part");
        HoldingChild child(QFile::encodeName(f.watched + "busy/download.part").toStdString(), HoldingChild::Hold::Open);
        QVERIFY(child.ready());
        frmStatus& w = f.load();
        QCOMPARE(f.count("DspFiles"), QString("2"));
        QCOMPARE(f.count("DspFolders"), QString("0"));
        // The counts as ever, and a line of their own for what stays.
        QCOMPARE(w.TrayTip(), QString("2 file(s)\nKept in use: 1"));

        QSignalSpy cleared(&w, &frmStatus::ClearDone);
        w.ClearSub();
        QVERIFY(cleared.wait(20000));
        QCOMPARE(f.fake.dialogs.messages().size(), 0);
        QCOMPARE(f.fake.sound.requests, (QStringList{"play:", "play:/snd/done.wav"}));  // a complete clear
        QVERIFY(QFile::exists(f.watched + "busy/download.part"));
        f.refresh();  // what the menu command runs next
        QCOMPARE(f.count("DspFiles"), QString("0"));
        QCOMPARE(w.TrayTip(), QString("Folders empty\nKept in use: 1"));
        QCOMPARE(w.PictureIndex(), 0);
        f.refresh();  // unchanged: the cache keeps the lists, and the count with them
        QCOMPARE(w.TrayTip(), QString("Folders empty\nKept in use: 1"));

        child.release();
        f.refresh();
        QCOMPARE(f.count("DspFiles"), QString("1"));
        QCOMPARE(f.count("DspFolders"), QString("1"));
        QCOMPARE(w.TrayTip(), QString("1 file(s) in 1 folder(s)"));
    }

    void theTipSaysWhatStaysForItsAge()
    {
        // Everything here was made a moment ago: with an hour to keep by, all of it stays, and
        // a folder with it (as "list --kept" counts: each entry on its own).
        StatusFixture f;
        f.files(2, "fresh/");
        f.state.KeepNewerThanMinutes = 60;
        frmStatus& w = f.load();
        QCOMPARE(f.count("DspFiles"), QString("0"));
        QCOMPARE(w.TrayTip(), QString("Folders empty\nKept as changed lately: 3"));
        f.state.KeepNewerThanMinutes = 0;
        f.refresh();
        QCOMPARE(w.TrayTip(), QString("2 file(s) in 1 folder(s)"));
    }

    void clearCommandRefreshesAfterwards()
    {
        StatusFixture f;
        f.files(2);
        frmStatus& w = f.load();
        w.mnuPopUp(0)->trigger();
        f.settle();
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
        f.settle();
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
        QCOMPARE(f.fake.settings.writes, (QVector<Write>{{keys::StatusWindow, "Left", "1500"},
                                                         {keys::StatusWindow, "Top", "780"},
                                                         {keys::StatusWindow, "StayOnTop", stayOnTop ? "1" : "0"}}));
        QCOMPARE(f.fake.programEnd.ends, 1);
        QVERIFY(w.TrayIcon() == nullptr);
        w.close();  // a second unload does nothing more
        QCOMPARE(f.fake.programEnd.ends, 1);
        QCOMPARE(f.fake.settings.writes.size(), 3);
    }

    // Exit while the first refresh still scans: the scan stops before its next folder rather
    // than keeping the ending program busy to the end of the tree.
    void unloadStopsARunningScan()
    {
        StatusFixture f;
        const QByteArray top = QFile::encodeName(f.watched);
        for (int c = 0; c < 250; ++c) {
            QByteArray folder = top + "c" + QByteArray::number(c) + "/";
            QVERIFY(::mkdir(folder.constData(), 0700) == 0);
            for (int d = 0; d < 100; ++d) {
                folder += "n/";
                QVERIFY(::mkdir(folder.constData(), 0700) == 0);
            }
        }
        f.window = std::make_unique<frmStatus>(f.state, f.refresher, f.fake.services, f.openers, f.desktop);
        frmStatus& w = *f.window;
        w.Form_Load();
        QTest::qWait(20);
        if (!w.Refreshing()) QSKIP("the tree was scanned before the window could be unloaded");
        QElapsedTimer unload;
        unload.start();
        w.Form_Unload();
        QVERIFY(QTest::qWaitFor([&w] { return !w.Refreshing(); }, 20000));
        qInfo("the scan ended %lld ms after Exit", static_cast<long long>(unload.elapsed()));
        QCOMPARE(f.fake.programEnd.ends, 1);
        QVERIFY(f.state.FoundFolders.empty());  // the lists of no scan
    }

    void positionIsRestoredOrCentred_data()
    {
        QTest::addColumn<QString>("left");  // null: not stored
        QTest::addColumn<QString>("top");
        QTest::addColumn<bool>("centredX");
        QTest::addColumn<bool>("centredY");
        QTest::newRow("stored") << "1500"
                                << "780" << false << false;
        QTest::newRow("none stored") << QString() << QString() << true << true;
        QTest::newRow("not a number") << "abc"
                                      << "" << true << true;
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

    // A count shows whole however long it is: the window grows to the left of the counts by
    // what the longer needs, its right edge and the words stay; up to six digits it keeps
    // its design, and it returns to it when the counts shrink.
    void longCountsShowWhole_data()
    {
        QTest::addColumn<quint64>("files");
        QTest::addColumn<quint64>("folders");
        QTest::addColumn<bool>("grows");
        QTest::newRow("six digits") << quint64{999'999} << quint64{999'999} << false;
        QTest::newRow("seven digits") << quint64{1'000'003} << quint64{12} << true;
        QTest::newRow("folders longer") << quint64{5} << quint64{12'345'678} << true;
        QTest::newRow("the largest 64-bit count") << std::numeric_limits<quint64>::max() << quint64{0} << true;
    }
    void longCountsShowWhole()
    {
        QFETCH(quint64, files);
        QFETCH(quint64, folders);
        QFETCH(bool, grows);
        StatusFixture f;
        frmStatus& w = f.load();
        w.move(400, 200);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QSize designSize = w.size();
        const int right = w.frameGeometry().right();
        auto* word1 = w.findChild<QLabel*>("lblStatus1");
        auto* word2 = w.findChild<QLabel*>("lblStatus2");
        const QPoint words[] = {word1->mapToGlobal(QPoint()), word2->mapToGlobal(QPoint())};

        w.ShowCounts(folders, files);
        QCOMPARE(f.count("DspFiles"), QString::number(files));
        QCOMPARE(f.count("DspFolders"), QString::number(folders));
        QCOMPARE(w.size().width() > designSize.width(), grows);
        QCOMPARE(w.frameGeometry().right(), right);
        QCOMPARE(word1->mapToGlobal(QPoint()), words[0]);
        QCOMPARE(word2->mapToGlobal(QPoint()), words[1]);
        for (const char* name : {"DspFiles", "DspFolders"}) {
            auto* label = w.findChild<QLabel*>(name);
            QVERIFY(w.rect().contains(label->geometry()));
            QVERIFY(label->geometry().right() < word1->x());
            // What the label paints is the whole number.
            const auto [first, last] = inkColumns(label->grab().toImage());
            QVERIFY2(first >= 0, name);
            const QImage painted = label->grab().toImage();
            QCOMPARE(last - first + 1, unclippedInkWidth(label->text(), label->font(), painted.devicePixelRatio()));
        }

        w.ShowCounts(3, 4);
        QCOMPARE(w.size(), designSize);
        QCOMPARE(w.pos(), QPoint(400, 200));
    }

    // Left is stored as the window's designed left edge, so long counts never move it.
    void longCountsLeaveTheStoredPlace()
    {
        StatusFixture f;
        frmStatus& w = f.load();
        w.move(100, 52);
        w.ShowCounts(0, 123'456'789'012);
        QVERIFY(w.x() < 100);
        f.fake.settings.writes.clear();
        w.mnuPopUp(8)->trigger();
        QCOMPARE(f.fake.settings.writes.at(0).value,
                 QString::number(static_cast<float>(100 * TwipsPerPixelX()), 'g', 7));
    }

    void windowIsTitleLessAndSizedInTwips()
    {
        StatusFixture f;
        frmStatus& w = f.load();
        QVERIFY(w.windowFlags().testFlag(Qt::FramelessWindowHint));
        // An ordinary window (no tool window, which window managers hide or keep above the
        // program's others); its task-bar entry is kept out on X11 (the KWin test checks it).
        QCOMPARE(w.windowType(), Qt::Window);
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

    void trayNotificationsShowTheWindow_data()
    {
        QTest::addColumn<int>("code");
        QTest::newRow("click (a StatusNotifierItem activation)") << int(frmStatus::TrayClick);
        QTest::newRow("double-click") << int(frmStatus::TrayDoubleClick);
    }

    void trayNotificationsShowTheWindow()
    {
        QFETCH(int, code);
        StatusFixture f;
        frmStatus& w = f.load();
        w.TrayNotification(frmStatus::TrayRightButtonUp);  // the tray's own menu; nothing here
        QVERIFY(QApplication::activePopupWidget() == nullptr);
        QVERIFY(!w.isVisible());
        w.TrayNotification(code);
        QVERIFY(w.isVisible());
        w.mnuPopUp(7)->trigger();  // Hide
        QVERIFY(!w.isVisible());
        QVERIFY(w.TrayIcon() != nullptr);
        w.TrayNotification(code);
        QVERIFY(w.isVisible());
        QVERIFY(!w.TrayBusy());

        // "&Status" shows the window too, also while the window is disabled by the contents.
        w.hide();
        w.SetEnabled(false);
        QVERIFY(w.mnuSystemTray()->isEnabled());
        w.mnuTray(0)->trigger();
        QVERIFY(w.isVisible());
    }

    void theTrayMenuIsTheIconsContextMenu()
    {
        StatusFixture f;
        frmStatus& w = f.load();
        QVERIFY(w.TrayIcon() != nullptr);
        QCOMPARE(w.TrayIcon()->contextMenu(), w.mnuSystemTray());
        QCOMPARE(w.TrayIcon()->toolTip(), QString("Folders empty"));
    }

    void trayPictureAndTipAreSentOnlyWhenTheyChange()
    {
        StatusFixture f;
        frmStatus& w = f.load();
        const StatusTray& tray = w.Tray();
        QCOMPARE(tray.PictureSends(), 1);
        QCOMPARE(tray.TipSends(), 1);
        f.refresh();
        f.refresh();
        QCOMPARE(tray.PictureSends(), 1);
        QCOMPARE(tray.TipSends(), 1);

        makeFile(f.watched + "a.txt");
        f.refresh();
        QCOMPARE(tray.PictureSends(), 2);
        QCOMPARE(tray.TipSends(), 2);
        QCOMPARE(w.TrayIcon()->toolTip(), QString("1 file(s)"));
        makeFile(f.watched + "b.txt");
        f.refresh();  // the basket was full already; only the tip changes
        QCOMPARE(tray.PictureSends(), 2);
        QCOMPARE(tray.TipSends(), 3);
        f.refresh();
        QCOMPARE(tray.TipSends(), 3);
    }

    void withoutATrayHostHideIsDisabledUntilOneAppears()
    {
        StatusFixture f;
        f.desktop.trayHost = false;
        frmStatus& w = f.load();
        QVERIFY(!w.isVisible());  // loading still shows nothing; the start does
        w.show();
        QVERIFY(w.TrayIcon() == nullptr);
        QVERIFY(!w.mnuPopUp(7)->isEnabled());

        f.desktop.SetTrayHost(true);
        QVERIFY(w.TrayIcon() != nullptr);
        QCOMPARE(w.TrayIcon()->toolTip(), QString("Folders empty"));
        QVERIFY(w.mnuPopUp(7)->isEnabled());
        w.mnuPopUp(7)->trigger();
        QVERIFY(!w.isVisible());

        // The tray host goes away while the window is hidden: the window comes back.
        f.desktop.SetTrayHost(false);
        QVERIFY(w.isVisible());
        QVERIFY(!w.mnuPopUp(7)->isEnabled());
        f.desktop.SetTrayHost(true);
        QVERIFY(w.mnuPopUp(7)->isEnabled());
    }

    void whereTheCompositorPlacesWindows()
    {
        StatusFixture f;
        f.desktop.placesWindows = false;
        f.state.StayOnTop = true;
        f.files(1);
        frmStatus& w = f.load();
        w.show();

        // Stay On Top: shown as stored, disabled, with the reason; nothing applied.
        QVERIFY(w.mnuPopUp(3)->isChecked());
        QVERIFY(!w.mnuPopUp(3)->isEnabled());
        QVERIFY(w.mnuPopUp(3)->toolTip().contains("Wayland"));
        QVERIFY(w.mnuPopupMenu()->toolTipsVisible());
        QVERIFY(!w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

        // A drag is the compositor's move, asked at the first move; a click stays a click.
        const QPoint at = w.mapToGlobal(QPoint(4, 4));
        const QPoint before = w.pos();
        sendMouse(&w, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, at);
        QCOMPARE(w.SystemMoveRequests(), 0);
        sendMouse(&w, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, at + QPoint(20, 10));
        sendMouse(&w, QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, at + QPoint(30, 10));
        QCOMPARE(w.SystemMoveRequests(), 1);
        QVERIFY(!w.Outline().IsDrawn());
        sendMouse(&w, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at + QPoint(30, 10));
        QCOMPARE(w.pos(), before);
        sendMouse(&w, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, at);
        sendMouse(&w, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at);
        sendMouse(&w, QEvent::MouseButtonDblClick, Qt::LeftButton, Qt::LeftButton, at);
        sendMouse(&w, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, at);
        QCOMPARE(w.SystemMoveRequests(), 1);
        QCOMPARE(f.openers.log, QStringList{"contents busy=1 timersStopped=1"});

        // Exit keeps the stored position: only StayOnTop is written.
        f.fake.settings.writes.clear();
        w.mnuPopUp(8)->trigger();
        QCOMPARE(f.fake.settings.writes, (QVector<Write>{{keys::StatusWindow, "StayOnTop", "1"}}));
        QCOMPARE(f.fake.programEnd.ends, 1);
    }

    void aStoredPositionOffTheScreenIsMovedOn_data()
    {
        QTest::addColumn<int>("leftPixels");
        QTest::addColumn<int>("topPixels");
        QTest::addColumn<QPoint>("expected");  // relative to the screen; -1: the far edge
        QTest::newRow("inside") << 100 << 52 << QPoint(100, 52);
        QTest::newRow("beyond the right and bottom edges") << 5000 << 4000 << QPoint(-1, -1);
        QTest::newRow("half over the right edge") << -2 << 30 << QPoint(-1, 30);  // -2: width/2 short of the edge
        QTest::newRow("above and left of the screen") << -300 << -40 << QPoint(0, 0);
    }

    void aStoredPositionOffTheScreenIsMovedOn()
    {
        QFETCH(int, leftPixels);
        QFETCH(int, topPixels);
        QFETCH(QPoint, expected);
        StatusFixture f;
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        frmStatus probe(f.state, f.refresher, f.fake.services, f.openers, f.desktop);
        const QSize size = probe.size();
        if (leftPixels == -2) leftPixels = area.right() - size.width() / 2;
        const double tx = TwipsPerPixelX();
        const double ty = TwipsPerPixelY();
        f.fake.settings.set(keys::StatusWindow, "Left", QString::number(leftPixels * tx));
        f.fake.settings.set(keys::StatusWindow, "Top", QString::number(topPixels * ty));
        frmStatus& w = f.load();
        const QPoint want(expected.x() == -1 ? area.right() + 1 - size.width() : area.left() + expected.x(),
                          expected.y() == -1 ? area.bottom() + 1 - size.height() : area.top() + expected.y());
        QCOMPARE(w.pos(), want);
        QVERIFY(area.contains(w.frameGeometry()));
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

    // A screen reader hears what the window shows: its purpose, the picture's meaning and
    // the counts with theirs, and the menus by name; the names follow each refresh.
    void screenReadersHearTheWindow_data()
    {
        QTest::addColumn<int>("files");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("nothing") << 0 << QString()
                                 << QStringList{"0 files", "0 folders", "Nothing to clear", "0 files, 0 folders"};
        QTest::newRow("one of each") << 1 << QStringLiteral("sub/")
                                     << QStringList{"1 file", "1 folder", "Files to clear", "1 file, 1 folder"};
        QTest::newRow("several") << 12 << QString()
                                 << QStringList{"12 files", "0 folders", "Files to clear", "12 files, 0 folders"};
    }

    void screenReadersHearTheWindow()
    {
        QFETCH(int, files);
        QFETCH(QString, folder);
        QFETCH(QStringList, expected);
        StatusFixture f;
        f.files(files, folder);
        frmStatus& w = f.load();
        w.show();
        QAccessibleInterface* window = accessible_tree::Of(&w);
        QCOMPARE(window->text(QAccessible::Name), QStringLiteral("Scratchwell status"));
        QCOMPARE(window->role(), QAccessible::Window);
        QCOMPARE(window->text(QAccessible::Description), expected.at(3));
        const QStringList named = accessible_tree::Named(window);
        for (const QString& part :
             {QStringLiteral("Label:") + expected.at(0), QStringLiteral("Label:") + expected.at(1),
              QStringLiteral("Graphic:") + expected.at(2), QStringLiteral("StaticText:File(s)"),
              QStringLiteral("StaticText:Folder(s)")})
            QVERIFY2(named.contains(part) || named.contains(QString(part).replace("Label:", "StaticText:")),
                     qPrintable(part + " not in " + named.join(" | ")));

        QAccessibleInterface* menu = accessible_tree::Of(w.mnuPopupMenu());
        QCOMPARE(menu->role(), QAccessible::PopupMenu);
        QCOMPARE(menu->text(QAccessible::Name), QStringLiteral("Scratchwell commands"));
        QStringList items;
        for (int i = 0; i < menu->childCount(); ++i)
            if (menu->child(i)->role() == QAccessible::MenuItem) items << menu->child(i)->text(QAccessible::Name);
        QCOMPARE(items, (QStringList{"Clear Folders", "Contents...", "Stay On Top", "Options...", "About...", "Hide",
                                     "Exit"}));
        QCOMPARE(accessible_tree::Of(w.mnuSystemTray())->text(QAccessible::Name),
                 QStringLiteral("Scratchwell tray menu"));
    }

    // Shift+F10 and the Menu key open the context menu over the window, as a right click does;
    // a right click's own context menu event does not open it a second time.
    void keyboardOpensTheContextMenu_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("Shift+F10") << "shift+f10";
        QTest::newRow("Menu key") << "menu";
    }

    void keyboardOpensTheContextMenu()
    {
        QFETCH(QString, how);
        StatusFixture f;
        frmStatus& w = f.load();
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QPoint at;
        bool contentsIsDefault = false;
        whenPopupOpens([&](QWidget* popup) {
            QVERIFY(popup != nullptr);
            QCOMPARE(popup, static_cast<QWidget*>(w.mnuPopupMenu()));
            at = popup->geometry().topLeft();
            contentsIsDefault = w.mnuPopupMenu()->defaultAction() == w.mnuPopUp(1);
        });
        if (how == "menu") {
            QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(1, 1), w.mapToGlobal(QPoint(1, 1)));
            QApplication::sendEvent(&w, &event);
        } else {
            QTest::keyClick(&w, Qt::Key_F10, Qt::ShiftModifier);
        }
        QVERIFY(w.frameGeometry().contains(at));
        QVERIFY(contentsIsDefault);

        // The event a right button press brings along opens nothing.
        bool opened = false;
        QTimer::singleShot(0, [&opened] {
            if (QWidget* popup = QApplication::activePopupWidget()) {
                opened = true;
                popup->close();
            }
        });
        QContextMenuEvent mouse(QContextMenuEvent::Mouse, QPoint(1, 1), w.mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(&w, &mouse);
        QTest::qWait(20);
        QVERIFY(!opened);
    }

    // Shown from the tray the window has the keyboard focus, so the keys above reach it.
    void shownFromTheTrayItTakesTheFocus()
    {
        StatusFixture f;
        frmStatus& w = f.load();
        w.mnuTray_Click(0);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QVERIFY(w.hasFocus());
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
