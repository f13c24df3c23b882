#include "BusyPointer.h"
#include "FakeDialogs.h"
#include "WindowHelpers.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

using namespace scratchwell;

class WindowHelpersTest final : public QObject {
    Q_OBJECT

private slots:
    void setTopMost_data()
    {
        QTest::addColumn<bool>("visible");
        QTest::addColumn<QList<bool>>("steps");
        QTest::newRow("visible on, off") << true << QList<bool>{true, false};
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
            QCOMPARE(window.geometry(), place);
            QCOMPARE(window.isVisible(), visible);
            // The other flags the window was made with stay.
            QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
            QCOMPARE(window.windowType(), Qt::Tool);
            if (visible) {
                QVERIFY(QTest::qWaitForWindowExposed(&window));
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

    void twipsPerPixelFollowsTheLogicalDpi()
    {
        const QScreen* screen = QGuiApplication::primaryScreen();
        QVERIFY(screen != nullptr);
        QCOMPARE(TwipsPerPixelX(), 1440.0 / screen->logicalDotsPerInchX());
        QCOMPARE(TwipsPerPixelY(), 1440.0 / screen->logicalDotsPerInchY());
        if (qFuzzyCompare(screen->logicalDotsPerInchX(), 96.0)) QCOMPARE(TwipsPerPixelX(), 15.0);
    }
};

QTEST_MAIN(WindowHelpersTest)
#include "WindowHelpersTest.moc"
