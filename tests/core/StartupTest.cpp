// SPDX-License-Identifier: GPL-3.0-or-later
#include "BusyPointer.h"
#include "FakeServices.h"
#include "SettingsKeys.h"
#include "Startup.h"
#include "StartupWindows.h"
#include "codeMain.h"

#include <QDir>
#include <QQueue>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>

using namespace scratchwell;
using fakes::FakeDialogs;
using fakes::FakeServices;
using fakes::FakeSettingsStore;

namespace {

// Records every window step and every message box in one log, in order.
class RecordingWindows final : public StartupWindows {
public:
    // The list is held by reference, not copied, so window steps and message boxes land in the
    // same log; it must outlive this object.
    explicit RecordingWindows(QStringList& log) : log_(log) {}

    // The pointer state is read during the call, so the entry tells whether the busy pointer was
    // already up when the splash appeared.
    void ShowSplash() override { log_ << (IsBusyPointer() ? "splash (busy)" : "splash"); }
    void UnloadSplash() override { log_ << "unload splash"; }
    // QString::arg() treats the bool as a number, so false gives "key preview 0", the text the /l
    // rows expect.
    void SetSplashKeyPreview(bool on) override { log_ << QString("key preview %1").arg(on); }
    // Reads FirstRun through state at the moment of the call, so state must be set before a start
    // reaches this step.
    void LoadFirstRunOptions() override { log_ << QString("load options firstrun=%1").arg(state->FirstRun); }
    void ShowFirstRunOptions() override
    {
        log_ << "options";
        // Takes one answer from the front and runs it; the answer may change the fake settings, as
        // OK in the dialog would. An unanswered dialog makes the start ask again, so a queue for a
        // first run has to end with an answer that configures a folder.
        if (!optionsAnswers.isEmpty()) optionsAnswers.dequeue()();
    }
    void LoadStatusWindow() override { log_ << "load status"; }
    void ShowStatusWindow() override { log_ << "show status"; }
    bool TrayAvailable() const override { return tray; }
    void ShowTrayNotice(const QString& title, const QString& text) override
    {
        log_ << "tray notice";
        // Title and text are joined with "|" so that one string comparison covers both.
        notices << title + "|" + text;
    }
    // Passes the request on to the pointer state that IsBusyPointer() reads, which is what puts
    // "(busy)" into the log. That state is not part of this object, so several tests check at the
    // end that it was cleared.
    void ShowBusy(bool busy) override { SetBusyPointer(busy); }

    // Not owned; the fixture points it at its own codeMain.
    codeMain* state = nullptr;
    bool tray = true;
    QStringList notices;
    // What the user does in each first-run dialog (nothing: the close box).
    QQueue<std::function<void()>> optionsAnswers;

private:
    QStringList& log_;
};

// The test sets running and failure before the start; asked counts the checks and so shows how
// many passes Main() made.
class ScriptedInstance final : public InstanceGuard {
public:
    bool AnotherInstanceRunning() override
    {
        ++asked;
        return running;
    }
    // Empty unless a test sets it. Together with running it separates a lock that could not be had
    // from a second instance.
    QString LockFailure() const override { return failure; }
    bool running = false;
    QString failure;
    int asked = 0;
};

// One start: fake services, recorded windows, and real folders on disk.
struct StartupFixture {
    FakeServices fake;
    codeMain state;
    QStringList log;
    // Must stay declared after log: members are built in this order and destroyed in reverse, so
    // the reference inside windows is valid for its whole life.
    RecordingWindows windows{log};
    ScriptedInstance instance;
    QTemporaryDir root;

    StartupFixture()
    {
        windows.state = &state;
        // The hook captures this, so a fixture must not be copied or moved once it is built. Just
        // the title goes into the log; text, icon and buttons are checked through messages().
        fake.dialogs.onShown = [this](const FakeDialogs::Shown& shown) {
            log << "message " + shown.title + (IsBusyPointer() ? " (busy)" : "");
        };
    }

    // A folder path as the store keeps it (with "/" at the end); made on disk when it exists.
    QString folder(const QString& name, bool exists)
    {
        const QString path = root.path() + "/" + name + "/";
        if (exists) QDir().mkpath(path);
        return path;
    }

    // Entries are numbered from 1 while the list counts from 0: {a, b} gives a count of "2", entry
    // 1 = a and entry 2 = b. Values go in through set(), which does not show up in
    // settings.writes, so tests can check there what the start itself wrote.
    void configure(const QStringList& folders)
    {
        fake.settings.set(keys::Options, keys::FolderCount, QString::number(folders.size()));
        for (int n = 1; n <= folders.size(); ++n)
            fake.settings.set(keys::Options, keys::numbered(keys::TempFolder, n), folders.at(n - 1));
    }

    // Splits at blanks and drops empty parts: "" gives no arguments, "-v /s --foo" gives three. An
    // argument that itself holds a blank cannot be passed this way; such cases call SwitchesOf()
    // directly.
    void run(const QString& commandLine = {})
    {
        Main(state, fake.services, windows, instance, SwitchesOf(commandLine.split(' ', Qt::SkipEmptyParts)));
    }
};

// Follows the folder path, which the message shows without its closing "/". The whole message is
// compared, so the wording here has to match exactly.
const QString MissingTail =
    "\n\nThis folder no longer exist.\nDo you want to remove it from the specified temporary folders?";

}  // namespace

// Each private slot runs as a test of its own, and a slot ending in _data supplies the rows for
// the slot named before that ending. The tests run Main() to its end against the fakes, then
// compare the log, the message boxes and the stored settings.
class StartupTest final : public QObject {
    Q_OBJECT

private slots:
    // A valid folder and /s are given so that the instance check is the one reason to stop. The
    // log then holds the message alone: no splash, and no "(busy)" mark.
    void duplicateInstanceIsRefusedBeforeAnythingShows()
    {
        StartupFixture f;
        f.instance.running = true;
        f.configure({f.folder("a", true)});
        f.run("/s");
        QCOMPARE(f.log, QStringList{"message Scratchwell - Duplicate Instance..."});
        const auto shown = f.fake.dialogs.messages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QString("Scratchwell already active!!"));
        QCOMPARE(shown[0].icon, MessageIcon::Error);
        QCOMPARE(shown[0].buttons, MessageButtons::Ok);
        // The fake counts requests to end the program instead of ending it, so the test can carry
        // on and look at the result.
        QCOMPARE(f.fake.programEnd.ends, 1);
        QVERIFY(!IsBusyPointer());
    }

    // The same refusal as for a duplicate instance, but a failure text changes the title and puts
    // the cause into the message.
    void lockThatCannotBeHadEndsTheStartWithItsCause()
    {
        StartupFixture f;
        f.instance.running = true;
        // Plain text handed back by ScriptedInstance; no such file is touched.
        f.instance.failure = "/run/user/1000/scratchwell.lock: Permission denied";
        f.configure({f.folder("a", true)});
        f.run("/s");
        QCOMPARE(f.log, QStringList{"message Scratchwell - Error:"});
        const auto shown = f.fake.dialogs.messages();
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, QString("Scratchwell could NOT start!!\n\nIt cannot make sure that it runs only once: "
                                        "/run/user/1000/scratchwell.lock: Permission denied..."));
        QCOMPARE(shown[0].icon, MessageIcon::Error);
        QCOMPARE(f.fake.programEnd.ends, 1);
    }

    // Three passes: the first dialog is closed without saving, the second saves one folder, and
    // the third finds it and starts normally.
    void firstRunAsksUntilConfiguredThenStartsOver()
    {
        StartupFixture f;
        const QString watched = f.folder("w", true);
        f.windows.optionsAnswers.enqueue([] {});  // closed with the close box: nothing saved
        // Capturing by reference is fine here because the answer runs inside f.run(), while f and
        // watched still exist.
        f.windows.optionsAnswers.enqueue([&] {
            // The flag has to stay set while the dialog is open; it is checked again after the
            // run, when the last pass must have cleared it.
            QVERIFY(f.state.FirstRun);
            f.configure({watched});  // OK saved one folder
        });
        f.run();
        const QStringList firstRun{"splash (busy)", "load options firstrun=1", "unload splash",
                                   "message Scratchwell - Request:", "options"};
        const QStringList started{"splash (busy)", "load status", "unload splash", "tray notice"};
        // The request message carries no "(busy)" mark: the pointer must be back to normal before
        // the user is asked to configure.
        QCOMPARE(f.log, firstRun + firstRun + started);
        const auto shown = f.fake.dialogs.messages();
        QCOMPARE(shown.size(), 2);
        QCOMPARE(shown[0].text, QString("Please configure this program..."));
        QCOMPARE(shown[0].icon, MessageIcon::Warning);
        QCOMPARE(shown[0].buttons, MessageButtons::Ok);
        QVERIFY(!f.state.FirstRun);
        QCOMPARE(f.state.TempFolder, QStringList{watched});
        QCOMPARE(f.instance.asked, 3);  // every pass starts with the instance check
        QVERIFY(!IsBusyPointer());
    }

    // Yes for b removes it and starts over with {a, c}; No for c keeps it although it is missing,
    // and the start goes on.
    void missingFoldersAreAskedAboutAndRemovedAtOnce()
    {
        StartupFixture f;
        const QString kept = f.folder("a", true);
        const QString gone2 = f.folder("b", false);
        const QString gone3 = f.folder("c", false);
        f.configure({kept, gone2, gone3});
        // Used up in order: Yes answers the question about b, No the one about c.
        f.fake.dialogs.messageAnswers << MessageAnswer::Yes << MessageAnswer::No;
        f.run();

        const auto shown = f.fake.dialogs.messages();
        QCOMPARE(shown.size(), 2);
        // chopped(1) takes off the closing "/" that folder() adds, since the message shows the
        // path without it.
        QCOMPARE(shown[0].text, gone2.chopped(1) + MissingTail);
        QCOMPARE(shown[1].text, gone3.chopped(1) + MissingTail);  // now entry 2, after the start over
        for (const auto& s : shown) {
            QCOMPARE(s.title, QString("Scratchwell - Important:"));
            QCOMPARE(s.icon, MessageIcon::Information);
            QCOMPARE(s.buttons, MessageButtons::YesNo);
        }
        // The question stands over the splash, with the hourglass still up.
        QCOMPARE(f.log, (QStringList{"splash (busy)", "message Scratchwell - Important: (busy)", "splash (busy)",
                                     "message Scratchwell - Important: (busy)", "load status", "unload splash"}));
        using W = fakes::FakeSettingsStore::Write;
        // Removing b stores the new count and then both remaining entries under new numbers, so c
        // moves from 3 to 2. The No adds no write.
        QCOMPARE(f.fake.settings.writes, (QVector<W>{{keys::Options, "FolderCount", "2"},
                                                     {keys::Options, "TempFolder1", kept},
                                                     {keys::Options, "TempFolder2", gone3}}));
        QCOMPARE(f.fake.settings.value(keys::Options, "TempFolder3"), gone3);  // stale key left
        QCOMPARE(f.state.TempFolder, (QStringList{kept, gone3}));
    }

    // The Yes leaves no folder at all, so the next pass is a first run. Its dialog saves a folder
    // that exists, and the third pass starts normally and ends with the tray notice.
    void removingTheOnlyFolderLeadsIntoFirstRun()
    {
        StartupFixture f;
        f.configure({f.folder("gone", false)});
        f.fake.dialogs.messageAnswers << MessageAnswer::Yes;
        const QString watched = f.folder("new", true);
        f.windows.optionsAnswers.enqueue([&] { f.configure({watched}); });
        f.run();
        QCOMPARE(f.log, (QStringList{"splash (busy)", "message Scratchwell - Important: (busy)", "splash (busy)",
                                     "load options firstrun=1", "unload splash", "message Scratchwell - Request:",
                                     "options", "splash (busy)", "load status", "unload splash", "tray notice"}));
        QCOMPARE(f.fake.settings.value(keys::Options, "FolderCount"), QString("1"));
    }

    void validateZeroSkipsTheFolderCheck_data()
    {
        QTest::addColumn<QString>("validate");
        QTest::addColumn<int>("questions");
        QTest::newRow("0 skips") << "0" << 0;
        QTest::newRow("1 checks") << "1" << 1;
        // A null string stands for a key that is not stored, which must act like "1".
        QTest::newRow("missing checks") << QString() << 1;
    }

    // No answer is scripted for the question. The folder must then be kept, which the empty list
    // of writes shows, and the start must still reach the status window.
    void validateZeroSkipsTheFolderCheck()
    {
        QFETCH(QString, validate);
        QFETCH(int, questions);
        StartupFixture f;
        f.configure({f.folder("gone", false)});
        if (!validate.isNull()) f.fake.settings.set(keys::Options, keys::Validate, validate);
        f.run();
        QCOMPARE(f.fake.dialogs.messages().size(), questions);
        QVERIFY(f.fake.settings.writes.isEmpty());
        QVERIFY(f.log.contains("load status"));
    }

    // A switch counts when it is a whole argument, in either case: "/S" works, while "x/Sy" and
    // "/leave/s" do not. /l wins over /s, and without a tray the status window is shown even when
    // /s is missing.
    void switchesChooseWhatIsShown_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<bool>("tray");
        QTest::addColumn<QStringList>("after");  // what follows the splash
        const QStringList hidden{"load status", "unload splash"};
        const QStringList shown{"load status", "show status", "unload splash"};
        const QStringList splashOnly{"key preview 0"};
        QTest::newRow("none") << "" << true << hidden;
        QTest::newRow("/s") << "/s" << true << shown;
        QTest::newRow("/S capitals") << "/S" << true << shown;
        QTest::newRow("inside a word") << "x/Sy" << true << hidden;
        QTest::newRow("inside an option") << "--config=/home/lisa/x" << true << hidden;
        QTest::newRow("/l inside a path") << "/leave/s" << true << hidden;
        QTest::newRow("among others") << "-v /s --foo" << true << shown;
        QTest::newRow("/l") << "/l" << true << splashOnly;
        QTest::newRow("/L capitals") << "/L" << true << splashOnly;
        QTest::newRow("/l and /s") << "/s /l" << true << splashOnly;
        QTest::newRow("no tray host") << "" << false << shown;
        QTest::newRow("no tray host, /l") << "/l" << false << splashOnly;
    }

    void switchesChooseWhatIsShown()
    {
        QFETCH(QString, commandLine);
        QFETCH(bool, tray);
        QFETCH(QStringList, after);
        StartupFixture f;
        f.configure({f.folder("a", true)});
        f.windows.tray = tray;
        f.run(commandLine);
        // Each row starts with the busy splash, so the table lists just the steps after it.
        QCOMPARE(f.log, QStringList{"splash (busy)"} + after);
        QVERIFY(f.fake.dialogs.shown.isEmpty());
        QCOMPARE(f.fake.programEnd.ends, 0);
        QVERIFY(!IsBusyPointer());
    }

    // After the first configuration, a user who sees no window is told once where it is.
    void firstRunEndsWithOneTrayNotice_data()
    {
        QTest::addColumn<bool>("firstRun");
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<bool>("tray");
        QTest::addColumn<QString>("storedBefore");
        QTest::addColumn<bool>("notice");
        QTest::newRow("first run, hidden in the tray") << true << "" << true << "" << true;
        // The stored text must be exactly "1" to hold the notice back; the next row shows that "0"
        // does not.
        QTest::newRow("shown before") << true << "" << true << "1" << false;
        QTest::newRow("another stored text") << true << "" << true << "0" << true;
        QTest::newRow("status window shown by /s") << true << "/s" << true << "" << false;
        QTest::newRow("no tray host") << true << "" << false << "" << false;
        QTest::newRow("/l: no tray icon") << true << "/l" << true << "" << false;
        QTest::newRow("configured already") << false << "" << true << "" << false;
    }

    void firstRunEndsWithOneTrayNotice()
    {
        QFETCH(bool, firstRun);
        QFETCH(QString, commandLine);
        QFETCH(bool, tray);
        QFETCH(QString, storedBefore);
        QFETCH(bool, notice);
        StartupFixture f;
        const QString watched = f.folder("w", true);
        // An empty storedBefore means that the key is not set at all.
        if (!storedBefore.isEmpty()) f.fake.settings.set(keys::StatusWindow, keys::TrayNoticeShown, storedBefore);
        if (firstRun) {
            // Uses write() where configure() uses set(), so these two values appear in
            // settings.writes. With the notice's own key that makes the three writes checked
            // below.
            f.windows.optionsAnswers.enqueue([&] {
                // What OK writes comes before our own key.
                f.fake.settings.write(keys::Application, keys::Options, keys::FolderCount, "1");
                f.fake.settings.write(keys::Application, keys::Options, keys::numbered(keys::TempFolder, 1), watched);
            });
        } else {
            f.configure({watched});
        }
        f.windows.tray = tray;
        f.run(commandLine);

        const QString expected =
            "Scratchwell|Scratchwell keeps watching your folders from the tray. "
            "Click its icon there to show the status window.";
        QCOMPARE(f.windows.notices, notice ? QStringList{expected} : QStringList{});
        if (notice) {
            // mid(size - 2) is the last two entries: the notice has to come after the splash is
            // gone, as the final step.
            QCOMPARE(f.log.mid(f.log.size() - 2), (QStringList{"unload splash", "tray notice"}));
            QCOMPARE(f.fake.settings.writes.size(), 3);
            QCOMPARE(f.fake.settings.writes.last(),
                     (FakeSettingsStore::Write{keys::StatusWindow, keys::TrayNoticeShown, "1"}));

            // The next start, even after another first run, stays quiet.
            StartupFixture again;
            // Carries the stored mark over to a fresh store, as a real second start would find it.
            // The watched folder belongs to f, which is still alive, so it still exists on disk.
            again.fake.settings.set(keys::StatusWindow, keys::TrayNoticeShown,
                                    f.fake.settings.value(keys::StatusWindow, keys::TrayNoticeShown));
            again.windows.optionsAnswers.enqueue([&] { again.configure({watched}); });
            again.run();
            QVERIFY(again.windows.notices.isEmpty());
        } else {
            QVERIFY(!f.log.contains("tray notice"));
        }
    }

    void commandLineLeavesOutTheProgramPath()
    {
        // The program path itself often holds "/s" (".../bin/scratchwell").
        QVERIFY(!SwitchesOf({}).status);
        // Arguments are compared one by one and not split again: "/S" beside "x y" counts, but "x
        // /s" as a single argument does not.
        QVERIFY(SwitchesOf({"/S", "x y"}).status);
        QVERIFY(!SwitchesOf({"x /s"}).status);
        StartupFixture f;
        f.configure({f.folder("a", true)});
        // mid(1) drops the program path, which the caller has to do before SwitchesOf() sees the
        // list.
        Main(f.state, f.fake.services, f.windows, f.instance,
             SwitchesOf(QStringList{"/usr/local/bin/scratchwell"}.mid(1)));
        QVERIFY(!f.log.contains("show status"));
    }
};

// Supplies main() with an application object and runs the slots. The .moc include after it is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(StartupTest)
#include "StartupTest.moc"
