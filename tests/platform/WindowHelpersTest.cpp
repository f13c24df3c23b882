// SPDX-License-Identifier: GPL-3.0-or-later
#include "BusyPointer.h"
#include "FakeDialogs.h"
#include "QtDialogs.h"
#include "WindowHelpers.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QWidget>

using namespace scratchwell;

// Runs the window helpers on real widgets and the primary screen and checks the state they leave:
// flags, geometry, visibility and the override cursor. Placement is tested on plain rectangles, so
// it needs no particular monitors, and a fake dialog with queued answers stands in for the folder
// picker. A slot ending in _data supplies the rows for the test it is named after. The override
// cursor belongs to the whole application, so its test has to begin and end without one.
class WindowHelpersTest final : public QObject {
    Q_OBJECT

private slots:
    // A message of as many lines as QtDialogs says fit stays on the screen with its button.
    void messageLinesThatFitFitTheScreen()
    {
        const QtDialogs dialogs;
        const int lines = dialogs.messageLinesThatFit(nullptr);
        const int available = QGuiApplication::primaryScreen()->availableGeometry().height();
        // The box is measured and not shown, so even 5000 lines put nothing on the screen.
        auto heightOf = [](int count) {
            QStringList text(count, QStringLiteral("Permission denied"));
            QMessageBox box(QMessageBox::Information, QStringLiteral("Scratchwell - Error:"), text.join(u'\n'));
            return box.sizeHint().height();
        };
        QVERIFY(lines >= 8);
        QVERIFY2(heightOf(lines) <= available, qPrintable(QString::number(heightOf(lines))));
        QVERIFY(heightOf(5000) > available);  // what the cut is for
    }

    void setTopMost_data()
    {
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QList<bool>>("steps");
        QTest::newRow("visible on, off") << true << QList<bool>{true, false};
        // The repeated steps ask for the state the window already has, which must change nothing.
        QTest::newRow("visible on twice, off twice") << true << QList<bool>{true, true, false, false};
        QTest::newRow("visible off first") << true << QList<bool>{false, true, false};
        QTest::newRow("hidden on, off") << false << QList<bool>{true, false};
    }

    void setTopMost()
    {
        QFETCH(bool, visible);
        QFETCH(QList<bool>, steps);
        QWidget window(nullptr, Qt::FramelessWindowHint | Qt::Tool);
        const QRect place(140, 110, 217, 93);
        window.setGeometry(place);
        if (visible) {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        }
        for (const bool onTop : steps) {
            SetTopMost(&window, onTop);
            QCOMPARE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
            // Changing the flags of a QWidget hides it. A visible window therefore has to be shown
            // again at the same place, and a hidden one must not appear.
            QCOMPARE(window.geometry(), place);
            QCOMPARE(window.isVisible(), visible);
            // The other flags the window was made with stay.
            QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
            // Window types share bits with one another, so the type is compared as a whole and not
            // with testFlag.
            QCOMPARE(window.windowType(), Qt::Tool);
            if (visible) {
                QVERIFY(QTest::qWaitForWindowExposed(&window));
                // Asks the platform window as well as the widget; a window that was never shown
                // may not have one.
                QCOMPARE(window.windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint), onTop);
            }
        }
        SetTopMost(nullptr, true);  // no window: nothing happens
    }

    void browseForFolderReturnsThePickersAnswer()
    {
        fakes::FakeDialogs dialogs;
        QWidget owner;
        dialogs.folderAnswers.enqueue("/tmp/chosen folder/ünï");
        QCOMPARE(BrowseForFolder(dialogs, &owner, "Select a folder"), QString("/tmp/chosen folder/ünï"));
        // The single queued answer is used up, and an empty queue counts as a cancelled dialog.
        QCOMPARE(BrowseForFolder(dialogs, &owner, "Again"), QString());  // cancelled
        QCOMPARE(dialogs.shown.size(), 2);
        QCOMPARE(dialogs.shown[0].kind, fakes::FakeDialogs::Kind::Folder);
        QCOMPARE(dialogs.shown[0].title, QString("Select a folder"));
        QCOMPARE(dialogs.shown[1].title, QString("Again"));
    }

    void busyPointerKeepsOneLevel()
    {
        QVERIFY(!IsBusyPointer());
        SetBusyPointer(false);
        QCOMPARE(QApplication::overrideCursor(), nullptr);

        // Qt stacks override cursors, so two plain sets would need two restores. The helper must
        // put just one on the stack for the single reset below to clear it.
        SetBusyPointer(true);
        SetBusyPointer(true);
        QVERIFY(IsBusyPointer());
        QVERIFY(QApplication::overrideCursor() != nullptr);
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
        SetBusyPointer(false);  // one reset after two sets
        QVERIFY(!IsBusyPointer());
        QCOMPARE(QApplication::overrideCursor(), nullptr);

        SetBusyPointer(true);
        QVERIFY(IsBusyPointer());
        SetBusyPointer(false);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void keepOnScreen_data()
    {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QList<QRect>>("areas");
        QTest::addColumn<QPoint>("expected");
        const QRect one(0, 0, 1280, 800);
        const QList<QRect> two{QRect(0, 0, 1280, 800), QRect(1280, 200, 1920, 1080)};
        QTest::newRow("inside stays") << QRect(100, 52, 158, 58) << QList<QRect>{one} << QPoint(100, 52);
        // The frame is moved just far enough to fit: 1280 - 158 = 1122.
        QTest::newRow("right edge") << QRect(1200, 52, 158, 58) << QList<QRect>{one} << QPoint(1122, 52);
        QTest::newRow("far below and right") << QRect(9000, 9000, 158, 58) << QList<QRect>{one} << QPoint(1122, 742);
        QTest::newRow("above and left") << QRect(-500, -3, 158, 58) << QList<QRect>{one} << QPoint(0, 0);
        QTest::newRow("panel area") << QRect(10, 5, 158, 58) << QList<QRect>{QRect(0, 28, 1280, 772)} << QPoint(10, 28);
        // A frame that cannot fit keeps its top left corner in view.
        QTest::newRow("larger than the area") << QRect(50, 50, 2000, 900) << QList<QRect>{one} << QPoint(0, 0);
        QTest::newRow("second screen inside") << QRect(2000, 600, 158, 58) << two << QPoint(2000, 600);
        // 30 pixels of the width lie on the first screen and 128 on the second, so the second
        // takes it and x becomes 1280.
        QTest::newRow("mostly on the second screen") << QRect(1250, 300, 158, 58) << two << QPoint(1280, 300);
        // Here 80 pixels lie on the first screen and 78 on the second, so it goes back to 1280 -
        // 158 = 1122.
        QTest::newRow("mostly on the first screen") << QRect(1200, 300, 158, 58) << two << QPoint(1122, 300);
        // Touches neither screen: it is 122 pixels above the second but 720 to the right of the
        // first.
        QTest::newRow("in the gap above the second screen: the nearest")
            << QRect(2000, 20, 158, 58) << two << QPoint(2000, 200);
        // The second screen ends at 1280 + 1920 = 3200, and 3200 - 158 = 3042.
        QTest::newRow("removed monitor far right: the nearest")
            << QRect(5000, 500, 158, 58) << two << QPoint(3042, 500);
        QTest::newRow("no screen") << QRect(5000, 500, 158, 58) << QList<QRect>{} << QPoint(5000, 500);
    }

    void keepOnScreen()
    {
        QFETCH(QRect, frame);
        QFETCH(QList<QRect>, areas);
        QFETCH(QPoint, expected);
        QCOMPARE(KeepOnScreen(frame, areas), expected);
    }

    void twipsPerPixelFollowsTheLogicalDpi()
    {
        const QScreen* screen = QGuiApplication::primaryScreen();
        QVERIFY(screen != nullptr);
        QCOMPARE(TwipsPerPixelX(), 1440.0 / screen->logicalDotsPerInchX());
        QCOMPARE(TwipsPerPixelY(), 1440.0 / screen->logicalDotsPerInchY());
        // 1440 twips make an inch, so 96 dots per inch give 1440 / 96 = 15.
        if (qFuzzyCompare(screen->logicalDotsPerInchX(), 96.0)) QCOMPARE(TwipsPerPixelX(), 15.0);
    }
};

QTEST_MAIN(WindowHelpersTest)
#include "WindowHelpersTest.moc"
