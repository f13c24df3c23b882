// SPDX-License-Identifier: GPL-3.0-or-later
#include "BuildInfo.h"
#include "BusyPointer.h"
#include "FakeServices.h"
#include "Services.h"
#include "StatusWindowAccess.h"
#include "StubXdgOpen.h"
#include "VersionTexts.h"
#include "WindowHelpers.h"
#include "XdgOpenShell.h"
#include "codeMain.h"
#include "frmAbout.h"

#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

using namespace scratchwell;

namespace {

// Records what the About box asks of the status window.
class FakeStatusWindow final : public StatusWindowAccess {
public:
    // Each call is logged in words, so a test can compare the whole sequence, order and repeats
    // included, with one QStringList.
    void SetTopMost(bool onTop) override { calls << (onTop ? "top-most" : "not top-most"); }
    void SetEnabled(bool enabled) override { calls << (enabled ? "enabled" : "disabled"); }
    // With no widget to offer, the box gets no status window as parent; RealStatusWindow covers
    // that side.
    QWidget* Widget() override { return nullptr; }
    QStringList calls;
};

// A real window behind the interface, moved in and out of the top-most band as the program does.
class RealStatusWindow final : public StatusWindowAccess {
public:
    // The scratchwell:: prefix is needed: inside this class the plain name finds the member, which
    // takes one argument and hides the free function.
    void SetTopMost(bool onTop) override { scratchwell::SetTopMost(&window, onTop); }
    void SetEnabled(bool enabled) override { window.setEnabled(enabled); }
    QWidget* Widget() override { return &window; }
    // Reads the flag from the window itself instead of remembering the last call, so it shows what
    // really happened to the window.
    bool IsTopMost() const { return window.windowFlags().testFlag(Qt::WindowStaysOnTopHint); }
    QWidget window;
};

// Copies what a flame label shows at the moment; pic is 0 for the left flame and 1 for the right.
// A missing label gives a null image, which fails the comparison with a strip cell instead of
// crashing the test.
QImage shownImage(const frmAbout& about, int pic)
{
    auto* label = about.findChild<QLabel*>(QStringLiteral("AnimPic%1").arg(pic));
    return label ? label->pixmap().toImage() : QImage();
}

// Cuts one 30 x 60 frame out of the strip file; cell 2, for example, starts at x = 60. The result
// is RGB32 because QImage compares unequal across different formats, so the shown image must be
// converted the same way before the two are compared.
QImage stripCell(int cell)
{
    return QImage(frmAbout::AnimSourcePath()).copy(cell * 30, 0, 30, 60).convertToFormat(QImage::Format_RGB32);
}

}  // namespace

// Tests the About box from the outside: each test builds its own box over the shared state, fakes
// and status members, finds child widgets by object name and then reads what the fakes recorded.
// Renaming a widget's object name therefore breaks these tests even if the box looks the same. The
// box does its set-up in the constructor, so many tests never show it.
class frmAboutTest final : public QObject {
    Q_OBJECT

    codeMain state;
    // Shared by the whole class, so whatever a test leaves in here must be cleared in init().
    fakes::FakeServices fakes;
    FakeStatusWindow status;

private slots:
    // Qt Test runs this before every test function and again before every data row, so no row sees
    // the calls, messages or settings of the one before.
    void init()
    {
        state = codeMain{};
        fakes.shell.opened.clear();
        // 33 is the lowest result that counts as opened; the feedbackLink rows show 32 already
        // failing.
        fakes.shell.result = 33;
        fakes.dialogs.shown.clear();
        status.calls.clear();
    }

    // Minor and patch are padded to at least two digits but not cut: 7 becomes 07, 12 stays 12 and
    // 123 stays 123. The major number is not padded.
    void versionText_data()
    {
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("patch");
        QTest::addColumn<QString>("expected");
        QTest::newRow("4.1.7") << 64 << 4 << 1 << 7 << "64 Bit Version 4.01.07";
        QTest::newRow("3.12.5") << 64 << 3 << 12 << 5 << "64 Bit Version 3.12.05";
        QTest::newRow("1.2.123") << 64 << 1 << 2 << 123 << "64 Bit Version 1.02.123";
        QTest::newRow("32-bit 4.1.7") << 32 << 4 << 1 << 7 << "32 Bit Version 4.01.07";
    }
    void versionText()
    {
        QFETCH(int, bits);
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, patch);
        QFETCH(QString, expected);
        QCOMPARE(AboutVersionText(bits, major, minor, patch), expected);
    }

    // Checks the texts, fonts and cursor that are in place once the constructor has run; the box
    // is not shown.
    void showsTheBuildsVersionAndWordSize()
    {
        frmAbout about(state, fakes.services, &status);
        QCOMPARE(about.windowTitle(), QStringLiteral("About Scratchwell"));
        auto* version = about.findChild<QLabel*>(QStringLiteral("lblVersion"));
        QVERIFY(version);
        // The word size comes from the pointer size of this build: 8 bytes give 64, 4 bytes give
        // 32.
        QCOMPARE(version->text(), AboutVersionText(int(sizeof(void*) * 8), build::VersionMajor, build::VersionMinor,
                                                   build::VersionPatch));
        // The check above uses the same formatting function for its expected value, so this one
        // pins the literal text as well. It applies to a 64-bit build of 1.0.0 and is skipped
        // after a version change.
        if (sizeof(void*) == 8 && build::VersionMajor == 1 && build::VersionMinor == 0 && build::VersionPatch == 0)
            QCOMPARE(version->text(), QStringLiteral("64 Bit Version 1.00.00"));
        auto* name = about.findChild<QLabel*>(QStringLiteral("lblAbout1"));
        QVERIFY(name);
        QCOMPARE(name->text(), QStringLiteral("Scratchwell"));
        QVERIFY(name->font().underline());
        QVERIFY(name->font().bold());
        // QFontInfo tells which font was really picked, not which was asked for, so this fails on
        // a machine where the family is missing and another is substituted.
        QCOMPARE(QFontInfo(name->font()).family(), QStringLiteral("Liberation Serif"));
        auto* link = about.findChild<QLabel*>(QStringLiteral("lblAbout4"));
        QVERIFY(link);
        QCOMPARE(link->text(), QString::fromUtf8(build::FeedbackAddress));
        QCOMPARE(link->toolTip(), QStringLiteral("Feedback is always appreciated"));
        // BitmapCursor is the shape Qt reports for a cursor made from a picture; a stock hand
        // cursor would report another shape.
        QCOMPARE(link->cursor().shape(), Qt::BitmapCursor);
        QCOMPARE(link->cursor().pixmap().size(), QSize(32, 32));
    }

    // 33 cells of 30 pixels make the width of 990. The top left and top right corners of the cells
    // are probed for the black background, at x = 30 and x = 59 for cell 1.
    void stripHasThirtyThreeFramesOnBlack()
    {
        const QImage strip(frmAbout::AnimSourcePath());
        QCOMPARE(strip.size(), QSize(990, 60));
        for (int cell = 0; cell < frmAbout::AnimCells; ++cell) {
            QCOMPARE(strip.pixelColor(cell * 30, 0), QColor(Qt::black));
            QCOMPARE(strip.pixelColor(cell * 30 + 29, 0), QColor(Qt::black));
        }
        // The last cell of the cycle must differ from the first, or the animation test could not
        // tell a wrap to cell 0 from a standstill.
        QVERIFY(stripCell(31) != stripCell(0));
    }

    // Tick n shows cell n - 1 on both flames up to the 32nd; the 33rd shows cell 0 again.
    void animationCyclesThroughThirtyTwoCells()
    {
        // The timer already runs here, but it fires through the event loop, which this test does
        // not enter. The direct calls below are therefore the only ticks, and the frame counts are
        // exact.
        frmAbout about(state, fakes.services, &status);
        QCOMPARE(about.AnimFrame(), 0);
        for (int tick = 1; tick <= 33; ++tick) {
            about.AnimTime_Timer();
            const int cell = tick <= 32 ? tick - 1 : 0;
            const QImage expected = stripCell(cell);
            QVERIFY2(shownImage(about, 0).convertToFormat(QImage::Format_RGB32) == expected,
                     qPrintable(QStringLiteral("tick %1, left flame").arg(tick)));
            QVERIFY2(shownImage(about, 1).convertToFormat(QImage::Format_RGB32) == expected,
                     qPrintable(QStringLiteral("tick %1, right flame").arg(tick)));
        }
        // Tick 33 counts as tick 1 of the next round: it shows cell 0 and leaves the counter at 1.
        QCOMPARE(about.AnimFrame(), 1);
    }

    void animationTimerRunsEvery35ms()
    {
        frmAbout about(state, fakes.services, &status);
        auto* timer = about.findChild<QTimer*>(QStringLiteral("AnimTime"));
        QVERIFY(timer);
        // The timer is active straight after construction, without show().
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 35);
        // Here the event loop does run, so the frames advance without direct calls. Two ticks take
        // about 70 ms; the 2 seconds leave room for a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(about.AnimFrame() >= 2, 2000);
        // Closing must stop the timer, even for a box that was not shown.
        about.reject();
        QVERIFY(!timer->isActive());
    }

    void feedbackLink_data()
    {
        // The column opens says whether the shell is asked at all, not whether it succeeds: a left
        // click that fails still has opens true, and complains is then true as well. Results of 32
        // and below are failures, as in the old ShellExecute convention.
        QTest::addColumn<int>("button");
        QTest::addColumn<int>("shellResult");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<bool>("complains");
        QTest::newRow("left, opened") << int(Qt::LeftButton) << 33 << true << false;
        QTest::newRow("left, opened (42)") << int(Qt::LeftButton) << 42 << true << false;
        QTest::newRow("left, 32 is a failure") << int(Qt::LeftButton) << 32 << true << true;
        QTest::newRow("left, no program") << int(Qt::LeftButton) << 31 << true << true;
        QTest::newRow("left, 0") << int(Qt::LeftButton) << 0 << true << true;
        QTest::newRow("right does nothing") << int(Qt::RightButton) << 0 << false << false;
        QTest::newRow("middle does nothing") << int(Qt::MiddleButton) << 0 << false << false;
    }
    void feedbackLink()
    {
        QFETCH(int, button);
        QFETCH(int, shellResult);
        QFETCH(bool, opens);
        QFETCH(bool, complains);
        // Set before the press, because the box evaluates the result while handling it.
        fakes.shell.result = shellResult;
        frmAbout about(state, fakes.services, &status);
        auto* link = about.findChild<QLabel*>(QStringLiteral("lblAbout4"));
        QVERIFY(link);
        // A press without a release is enough: the link reacts to the button going down.
        QTest::mousePress(link, Qt::MouseButton(button));

        const QStringList expectedOpened =
            opens ? QStringList{QStringLiteral("mailto:") + QString::fromUtf8(build::FeedbackAddress)} : QStringList{};
        // Comparing the whole list also catches a second request for the same click.
        QCOMPARE(fakes.shell.opened, expectedOpened);
        const auto messages = fakes.dialogs.messages();
        QCOMPARE(messages.size(), complains ? 1 : 0);
        if (complains) {
            QCOMPARE(messages[0].text, QStringLiteral("Standard E-mail program could not be executed..."));
            QCOMPARE(messages[0].title, QStringLiteral("Sorry!! No can do..."));
            QCOMPARE(messages[0].icon, MessageIcon::Error);
            QCOMPARE(messages[0].buttons, MessageButtons::Ok);
        }
        QCOMPARE(about.result(), int(QDialog::Rejected));  // the box stays as it was
        // Using the link must not touch the status window.
        QVERIFY(status.calls.isEmpty());
    }

    // Through the real opener and an xdg-open of the test's own: a mail program that cannot
    // be started (xdg-open exits 3) is told; one that starts is not.
    void feedbackLinkThroughXdgOpen_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("complains");
        QTest::newRow("opened") << 0 << false;
        QTest::newRow("no mail program") << 3 << true;
    }
    void feedbackLinkThroughXdgOpen()
    {
        QFETCH(int, exitCode);
        QFETCH(bool, complains);
        // Made before the press, so that the test's own xdg-open is in place when the shell starts
        // it.
        StubXdgOpen stub(exitCode);
        XdgOpenShell shell;
        // The shell is the one real service; the message box stays a fake, so a complaint is
        // recorded and blocks nothing.
        Services services{fakes.settings, fakes.dialogs, fakes.sound, shell, fakes.autostart, fakes.programEnd};
        frmAbout about(state, services, &status);
        QTest::mousePress(about.findChild<QLabel*>(QStringLiteral("lblAbout4")), Qt::LeftButton);
        // The program runs as a separate process, so its argument is read after it has ended.
        QTRY_VERIFY_WITH_TIMEOUT(stub.ended(), 10000);
        QCOMPARE(stub.argument(), "mailto:" + QByteArray(build::FeedbackAddress));
        // The complaint comes some time after the exit, once the event loop has noticed it, so
        // this row waits for the message. The other row has nothing to wait for and lets the loop
        // run for a fixed time, in which a wrong message would turn up.
        if (complains) QTRY_COMPARE_WITH_TIMEOUT(fakes.dialogs.messages().size(), 1, 10000);
        else
            QTest::qWait(200);  // the exit is seen meanwhile
        QCOMPARE(fakes.dialogs.messages().size(), complains ? 1 : 0);
        if (complains) {
            QCOMPARE(fakes.dialogs.messages()[0].text,
                     QStringLiteral("Standard E-mail program could not be executed..."));
            QCOMPARE(fakes.dialogs.messages()[0].title, QStringLiteral("Sorry!! No can do..."));
        }
    }

    void doneButton()
    {
        frmAbout about(state, fakes.services, &status);
        auto* done = about.findChild<QPushButton*>(QStringLiteral("btnDone"));
        QVERIFY(done);
        QCOMPARE(done->text(), QStringLiteral("Okay, I've memorized it..."));
        QCOMPARE(done->toolTip(), QStringLiteral("Click to get rid of this window"));
        QCOMPARE(done->font().pointSizeF(), 12.0);
        QVERIFY(done->font().bold());
        // As the default button it also answers Return, which the "Return" rows of
        // topMostLiftedAndRestored rely on.
        QVERIFY(done->isDefault());
    }

    // Every way out restores what opening took away.
    void topMostLiftedAndRestored_data()
    {
        // Both lists are the full log since the box was built, so afterClose contains whileOpen as
        // its beginning.
        QTest::addColumn<bool>("stayOnTop");
        QTest::addColumn<QString>("closeBy");
        QTest::addColumn<QStringList>("whileOpen");
        QTest::addColumn<QStringList>("afterClose");
        const QStringList lifted{"not top-most"};
        const QStringList restored{"not top-most", "top-most"};
        // Three ways out times two settings give six rows. With StayOnTop off the lists are empty:
        // a window that was not top-most must not be made so on closing.
        for (const char* way : {"button", "Return", "Escape"}) {
            QTest::addRow("on top, %s", way) << true << QString::fromLatin1(way) << lifted << restored;
            QTest::addRow("not on top, %s", way) << false << QString::fromLatin1(way) << QStringList{} << QStringList{};
        }
    }
    void topMostLiftedAndRestored()
    {
        QFETCH(bool, stayOnTop);
        QFETCH(QString, closeBy);
        QFETCH(QStringList, whileOpen);
        QFETCH(QStringList, afterClose);
        // Must be set before the box is built, so that the box finds the setting when it opens.
        state.StayOnTop = stayOnTop;
        frmAbout about(state, fakes.services, &status);
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QCOMPARE(status.calls, whileOpen);

        // The button gets the mouse click itself, while the keys go to the dialog, which has to
        // turn them into closing.
        if (closeBy == QLatin1String("button"))
            QTest::mouseClick(about.findChild<QPushButton*>(QStringLiteral("btnDone")), Qt::LeftButton);
        else
            QTest::keyClick(&about, closeBy == QLatin1String("Return") ? Qt::Key_Return : Qt::Key_Escape);
        QVERIFY(!about.isVisible());
        QCOMPARE(status.calls, afterClose);
        about.reject();  // closing again does not restore twice
        QCOMPARE(status.calls, afterClose);
    }

    void realStatusWindowLeavesTheTopMostBandWhileOpen()
    {
        // Declared before the box, so it is destroyed after it. The other way round, the parent
        // window would try to delete a child that lives on the stack.
        RealStatusWindow realStatus;
        // Puts the window where StayOnTop says it is, so the later checks see a real change of the
        // flag.
        scratchwell::SetTopMost(&realStatus.window, true);
        realStatus.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&realStatus.window));
        state.StayOnTop = true;
        {
            // The inner block ends the box's life before the last checks, so they cover the state
            // after closing and destruction.
            frmAbout about(state, fakes.services, &realStatus);
            QCOMPARE(about.parentWidget(), &realStatus.window);  // owned by the status window
            about.show();
            QVERIFY(QTest::qWaitForWindowExposed(&about));
            QVERIFY(!realStatus.IsTopMost());
            // Qt can hide a shown window when its flags change, so visibility is checked after
            // leaving the band and again after returning to it.
            QVERIFY(realStatus.window.isVisible());
            QTest::keyClick(&about, Qt::Key_Escape);
            QVERIFY(!about.isVisible());
        }
        QVERIFY(realStatus.IsTopMost());
        QVERIFY(realStatus.window.isVisible());
    }

    // StayOnTop is on, the setting that makes the box call the status window, so both opening and
    // closing must cope with the null pointer.
    void withoutStatusWindow()
    {
        state.StayOnTop = true;
        frmAbout about(state, fakes.services, nullptr);
        about.reject();
        QCOMPARE(about.result(), int(QDialog::Rejected));
    }

    // The constructor alone has to clear the pointer; nothing is shown and no events run.
    void resetsTheBusyPointer()
    {
        SetBusyPointer(true);
        frmAbout about(state, fakes.services, &status);
        QVERIFY(!IsBusyPointer());
    }
};

// Supplies main() with a QApplication and runs the private slots. The .moc include below is needed
// because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(frmAboutTest)
#include "frmAboutTest.moc"
