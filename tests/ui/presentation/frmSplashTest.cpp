// SPDX-License-Identifier: GPL-3.0-or-later
#include "BuildInfo.h"
#include "FadeGradient.h"
#include "FakeServices.h"
#include "VersionTexts.h"
#include "frmSplash.h"

#include <QFontInfo>
#include <QFrame>
#include <QLabel>
#include <QSet>
#include <QtTest>

using namespace scratchwell;

namespace {

// One pixel to read back and the exact colour expected there; the gradient rows carry lists of
// these.
struct Probe {
    QPoint at;
    QColor colour;
};

// Magenta marks pixels that were not painted. It works because no band or fill has this colour: in
// the bands red equals green, and the two plain fills are (160, 80, 255) and (0, 0, 127).
const QColor Unpainted(255, 0, 255);

// Paints on a new canvas filled with the marker colour. Without a gradient argument a new
// FadeGradient is used; passing one lets the caller query it afterwards or paint again with the
// depth it has kept.
QImage paintFresh(int depth, int style, QSize size, FadeGradient* gradient = nullptr)
{
    FadeGradient local;
    FadeGradient& fade = gradient ? *gradient : local;
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(Unpainted);
    // Paint takes style before depth, the reverse of this helper's own order. Both are int, so the
    // compiler would not notice a swap.
    fade.Paint(canvas, style, depth);
    return canvas;
}

// Collects the distinct colours. Pixels of an RGB32 image read back as opaque, so the values can
// be compared with those of qRgb().
QSet<QRgb> coloursOf(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) colours.insert(image.pixel(x, y));
    return colours;
}

// Keeps the probe tables below short.
QColor rgb(int r, int g, int b)
{
    return QColor(r, g, b);
}

}  // namespace

// Lets a list of probes be a test data column. The macro has to stand outside any namespace, and
// after Probe is defined.
Q_DECLARE_METATYPE(QList<Probe>)

class frmSplashTest final : public QObject {
    Q_OBJECT

private slots:
    void waitsUntilPaintedWithinALimit()
    {
        // Counts requests to end the program instead of ending the test run.
        fakes::FakeProgramEnd end;
        frmSplash shown(end);
        shown.show();
        // show() leaves the painting to the event loop, which has not run yet; WaitUntilPainted
        // has to run it.
        QVERIFY(!shown.Painted());  // showing alone paints nothing yet
        QVERIFY(shown.WaitUntilPainted(5000));
        QVERIFY(shown.Painted());

        // A display that never exposes the window holds the start up no longer than the limit.
        frmSplash neverPainted(end);
        // With updates disabled the widget gets no paint event, which stands in for a display that
        // does not expose it.
        neverPainted.setUpdatesEnabled(false);
        neverPainted.show();
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!neverPainted.WaitUntilPainted(200));
        // The lower bound proves that the limit was waited for; 150 instead of 200 allows for
        // timers that fire a little early. The upper bound is wide, so a busy machine does not
        // fail the test.
        QVERIFY2(clock.elapsed() >= 150, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(clock.elapsed() < 3000);
        // Neither painting nor running into the limit may end the program.
        QCOMPARE(end.ends, 0);
    }

    // The same padding as in the About box, without the word size in front: 1 becomes 01, and 123
    // keeps its three digits.
    void versionText_data()
    {
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::addColumn<int>("patch");
        QTest::addColumn<QString>("expected");
        QTest::newRow("4.1.7") << 4 << 1 << 7 << "Version 4.01.07";
        QTest::newRow("3.12.5") << 3 << 12 << 5 << "Version 3.12.05";
        QTest::newRow("1.2.123") << 1 << 2 << 123 << "Version 1.02.123";
        QTest::newRow("1.0.0") << 1 << 0 << 0 << "Version 1.00.00";
    }
    void versionText()
    {
        QFETCH(int, major);
        QFETCH(int, minor);
        QFETCH(int, patch);
        QFETCH(QString, expected);
        QCOMPARE(VersionText(major, minor, patch), expected);
    }

    // Band colours and sizes by display depth and style, read back from the painted image.
    void gradient_data()
    {
        // The columns depth, style and size go into the paint call; the rest is expected. Band n,
        // counted from 0, has v = 64 + n * 256 / fadeSteps, with v / 2 for red and green and v, at
        // most 255, for blue. Style 0 paints bands from the bottom and the right, style 1 from the
        // bottom, style 3 one plain colour; the other styles tested paint from the right.
        QTest::addColumn<int>("depth");
        QTest::addColumn<int>("style");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("colourDepth");
        QTest::addColumn<int>("fadeSteps");
        QTest::addColumn<int>("distinctColours");  // 0: not checked
        QTest::addColumn<QList<Probe>>("probes");

        // The size of the splash window itself, as loadLaysOutAndPaints checks it.
        const QSize splash(312, 139);
        // 256 bands of 1 px: the bottom bands reach the top after 139 steps, so the colours
        // stop at v = 64 + 138 = 202 and the final fill paints nothing.
        const QList<Probe> style0At256 = {
            {{0, 138}, rgb(32, 32, 64)},    // first band along the bottom
            {{311, 0}, rgb(32, 32, 64)},    // ... and along the right edge
            {{310, 137}, rgb(32, 32, 65)},  // second band: 65 / 2 = 32.5 rounds to 32
            {{173, 5}, rgb(98, 98, 197)},   // 197 / 2 = 98.5 rounds to 98
            {{200, 0}, rgb(88, 88, 175)},   // 175 / 2 = 87.5 rounds to 88
            {{0, 0}, rgb(101, 101, 202)},   // the last band that paints
        };
        // Band height is 139 / 256 = 0.54 and width 312 / 256 = 1.22; both round to 1 pixel. Where
        // a row and a column band cross, the earlier one shows: (200, 0) is in column band 111, v
        // = 64 + 111 = 175, although its row belongs to band 138.
        QTest::newRow("24 bit, style 0") << 24 << 0 << splash << 24 << 256 << 139 << style0At256;
        QTest::newRow("32 bit, style 0") << 32 << 0 << splash << 32 << 256 << 139 << style0At256;
        // With style 1 the colour depends on the row alone, so the top right corner has the last
        // colour, 101, 101, 202, where style 0 has the first.
        QTest::newRow("16 bit, style 1") << 16 << 1 << splash << 16 << 256 << 139
                                         << QList<Probe>{{{0, 138}, rgb(32, 32, 64)},
                                                         {{311, 137}, rgb(32, 32, 65)},
                                                         {{311, 0}, rgb(101, 101, 202)},
                                                         {{0, 0}, rgb(101, 101, 202)}};
        // 32 bands of colour step 8; bands 139 / 32 = 4.34 -> 4 high and 312 / 32 = 9.75 ->
        // 10 wide. The right bands run out past the left edge: no final fill.
        QTest::newRow("15 bit, style 0") << 15 << 0 << splash << 15 << 32 << 32
                                         << QList<Probe>{{{302, 0}, rgb(32, 32, 64)},
                                                         {{301, 0}, rgb(36, 36, 72)},
                                                         {{0, 135}, rgb(32, 32, 64)},
                                                         {{0, 134}, rgb(36, 36, 72)},
                                                         {{0, 0}, rgb(156, 156, 255)}};  // v = 312: blue capped
        // 64 bands of 2 px and colour step 4: blue reaches 255 at band 48, then only red and
        // green rise; 11 rows are left for the final fill, v = 320.
        QTest::newRow("8 bit, style 1") << 8 << 1 << splash << 8 << 64 << 65
                                        << QList<Probe>{{{0, 138}, rgb(32, 32, 64)},   {{0, 137}, rgb(32, 32, 64)},
                                                        {{0, 136}, rgb(34, 34, 68)},   {{0, 43}, rgb(126, 126, 252)},
                                                        {{0, 42}, rgb(128, 128, 255)}, {{0, 12}, rgb(158, 158, 255)},
                                                        {{0, 10}, rgb(160, 80, 255)},  {{311, 0}, rgb(160, 80, 255)}};
        // Vertical bands 312 / 64 = 4.875 -> 5 wide from the right edge.
        QTest::newRow("4 bit, other style") << 4 << 2 << splash << 4 << 64 << 0
                                            << QList<Probe>{{{311, 0}, rgb(32, 32, 64)},
                                                            {{307, 138}, rgb(32, 32, 64)},
                                                            {{306, 0}, rgb(34, 34, 68)},
                                                            {{0, 0}, rgb(156, 156, 255)}};
        // At (310, 138) style 0 would still show the first band, from the bottom edge; the second
        // band's colour there proves that only columns are painted.
        QTest::newRow("-1 is another style too")
            << 24 << -1 << splash << 24 << 256 << 0
            << QList<Probe>{{{311, 0}, rgb(32, 32, 64)}, {{310, 138}, rgb(32, 32, 65)}};
        // With 64 bands the height is 139 / 64 = 2.17, so 2, and the width 312 / 64 = 4.875, so 5.
        // Rows 137 and 138 and columns 307 to 311 hold the first band; the next has v = 64 + 4 =
        // 68, half of which is 34.
        const QList<Probe> style0At64 = {{{0, 138}, rgb(32, 32, 64)},
                                         {{0, 137}, rgb(32, 32, 64)},
                                         {{0, 136}, rgb(34, 34, 68)},
                                         {{307, 0}, rgb(32, 32, 64)},
                                         {{306, 0}, rgb(34, 34, 68)}};
        // Depths 1, 2 and 0 share one expectation, and ColourDepth() must then report 4, not the
        // depth passed in.
        QTest::newRow("1 bit: as 4 bits") << 1 << 0 << splash << 4 << 64 << 0 << style0At64;
        QTest::newRow("2 bits: as 4 bits") << 2 << 0 << splash << 4 << 64 << 0 << style0At64;
        QTest::newRow("unknown depth: as 4 bits") << 0 << 0 << splash << 4 << 64 << 0 << style0At64;
        // The depth is still evaluated, so FadeSteps() gives 256 although no bands show.
        QTest::newRow("style 3: plain dark blue")
            << 24 << 3 << splash << 24 << 256 << 1
            << QList<Probe>{{{0, 0}, rgb(0, 0, 127)}, {{311, 138}, rgb(0, 0, 127)}};
        // Band sizes round halves to the even neighbour: 128 / 256 = 0.5 -> 0 (no band paints,
        // the final fill covers all), 384 / 256 = 1.5 -> 2.
        QTest::newRow("band height 0.5 rounds to 0")
            << 24 << 1 << QSize(312, 128) << 24 << 256 << 1
            << QList<Probe>{{{0, 0}, rgb(160, 80, 255)}, {{311, 127}, rgb(160, 80, 255)}};
        // 384 rows in bands of 2 hold 192 bands, so the last 64 of the 256 fall outside. The
        // topmost has v = 64 + 191 = 255, and 255 / 2 = 127.5 rounds to the even 128.
        QTest::newRow("band height 1.5 rounds to 2")
            << 24 << 1 << QSize(312, 384) << 24 << 256 << 192
            << QList<Probe>{{{0, 383}, rgb(32, 32, 64)},
                            {{0, 382}, rgb(32, 32, 64)},
                            {{0, 381}, rgb(32, 32, 65)},
                            {{0, 0}, rgb(128, 128, 255)}};  // band 192, v = 255
    }
    void gradient()
    {
        QFETCH(int, depth);
        QFETCH(int, style);
        QFETCH(QSize, size);
        QFETCH(int, colourDepth);
        QFETCH(int, fadeSteps);
        QFETCH(int, distinctColours);
        QFETCH(QList<Probe>, probes);

        FadeGradient fade;
        // The gradient is passed in so that the depth and band count it settled on can be read
        // after painting.
        const QImage image = paintFresh(depth, style, size, &fade);
        QCOMPARE(fade.ColourDepth(), colourDepth);
        QCOMPARE(int(fade.FadeSteps()), fadeSteps);
        // The message names the pixel and both colours, because one row checks several probes.
        for (const Probe& probe : probes) {
            const QColor got = image.pixelColor(probe.at);
            QVERIFY2(got == probe.colour, qPrintable(QStringLiteral("at (%1, %2): got %3, expected %4")
                                                         .arg(probe.at.x())
                                                         .arg(probe.at.y())
                                                         .arg(got.name(), probe.colour.name())));
        }
        const QSet<QRgb> colours = coloursOf(image);
        // The probes touch a few pixels; this finds a gap anywhere, for instance a strip left
        // between the last band and the edge.
        QVERIFY2(!colours.contains(Unpainted.rgb()), "every pixel is painted");
        // Catches bands that are missing or merged between the probes.
        if (distinctColours > 0) QCOMPARE(colours.size(), distinctColours);
    }

    // The first Paint call fixes the depth for the life of the object. The second asks for 24 bits
    // but still gets the 32 bands of 15 bits, while its new style does take effect.
    void depthIsKeptFromTheFirstCall()
    {
        FadeGradient fade;
        paintFresh(15, 0, {312, 139}, &fade);
        const QImage again = paintFresh(24, 1, {312, 139}, &fade);
        QCOMPARE(fade.ColourDepth(), 15);
        QCOMPARE(int(fade.FadeSteps()), 32);
        // 139 / 32 = 4.34 gives rows 135 to 138 to the first band. With 256 bands row 135 would
        // already be the fourth, v = 67.
        QCOMPARE(again.pixelColor(0, 135), rgb(32, 32, 64));  // 4-pixel bands, not 1
        QCOMPARE(again.pixelColor(0, 134), rgb(36, 36, 72));
    }

    // Both calls use the same canvas, so a single colour at the end means the plain fill left
    // nothing of the gradient.
    void styleThreePaintsOverAnEarlierGradient()
    {
        FadeGradient fade;
        QImage canvas(312, 139, QImage::Format_RGB32);
        fade.Paint(canvas, 0, 24);
        fade.Paint(canvas, 3, 24);
        QCOMPARE(coloursOf(canvas), QSet<QRgb>{qRgb(0, 0, 127)});
    }

    // Checks what the constructor sets up; the splash is not shown here.
    void loadLaysOutAndPaints()
    {
        fakes::FakeProgramEnd end;
        frmSplash splash(end);
        QVERIFY(splash.windowFlags().testFlag(Qt::FramelessWindowHint));
        QCOMPARE(splash.windowType(), Qt::Tool);   // no task-bar entry
        // At 96 DPI a pixel is 1440 / 96 = 15 twips, so 4680 / 15 = 312 and 2085 / 15 = 139.
        QCOMPARE(splash.size(), QSize(312, 139));  // 4680 x 2085 twips at 96 DPI

        auto* version = splash.findChild<QLabel*>(QStringLiteral("lblVersion"));
        QVERIFY(version);
        QCOMPARE(version->text(), VersionText(build::VersionMajor, build::VersionMinor, build::VersionPatch));
        auto* name = splash.findChild<QLabel*>(QStringLiteral("lbl1"));
        QVERIFY(name);
        QCOMPARE(name->text(), QStringLiteral("Scratchwell"));
        QCOMPARE(name->font().pointSizeF(), 21.75);
        QVERIFY(name->font().bold());
        // The family really in use, so the font has to be installed where the test runs.
        QCOMPARE(QFontInfo(name->font()).family(), QStringLiteral("Liberation Serif"));
        QCOMPARE(name->palette().color(QPalette::WindowText), rgb(192, 192, 255));
        auto* loading = splash.findChild<QLabel*>(QStringLiteral("lbl3"));
        QVERIFY(loading);
        QCOMPARE(loading->text(), QStringLiteral("Loading..."));
        QCOMPARE(loading->font().pointSizeF(), 14.25);

        auto* shape = splash.findChild<QFrame*>(QStringLiteral("Shape1"));
        QVERIFY(shape);
        // The frame must cover the whole client area, with no margin.
        QCOMPARE(shape->geometry(), splash.rect());

        // The background is style 0 for the splash's own screen.
        const QImage expected = paintFresh(splash.screen()->depth(), 0, splash.size());
        // The depth is taken from the screen the test runs on, so the comparison does not depend
        // on one display setting.
        QCOMPARE(splash.BackgroundImage(), expected);
        // Holds for the usual screen depths; a 1 or 2 bit screen would be reported as 4.
        QCOMPARE(splash.Gradient().ColourDepth(), splash.screen()->depth());
    }

    void fadeFormRepaintsTheForm()
    {
        fakes::FakeProgramEnd end;
        frmSplash splash(end);
        // Style 3 leaves one colour, so any rest of the style 0 background from the constructor
        // would show up in the set.
        splash.FadeForm(splash, 3);
        QCOMPARE(coloursOf(splash.BackgroundImage()), QSet<QRgb>{qRgb(0, 0, 127)});
    }

    // Escape ends the program with key preview on or off, whether the key reaches the form or a
    // label on it. The count must be exactly 1: a key seen both by the preview and by the form
    // must not end it twice.
    void keys_data()
    {
        QTest::addColumn<bool>("keyPreview");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("toLabel");
        QTest::addColumn<int>("ends");
        QTest::newRow("Escape") << true << int(Qt::Key_Escape) << false << 1;
        QTest::newRow("Escape, key preview off") << false << int(Qt::Key_Escape) << false << 1;
        QTest::newRow("Return") << true << int(Qt::Key_Return) << false << 0;
        QTest::newRow("Space") << true << int(Qt::Key_Space) << false << 0;
        QTest::newRow("A") << true << int(Qt::Key_A) << false << 0;
        QTest::newRow("Escape at a label, preview on") << true << int(Qt::Key_Escape) << true << 1;
        QTest::newRow("Escape at a label, preview off") << false << int(Qt::Key_Escape) << true << 1;
    }
    void keys()
    {
        QFETCH(bool, keyPreview);
        QFETCH(int, key);
        QFETCH(bool, toLabel);
        QFETCH(int, ends);
        fakes::FakeProgramEnd end;
        frmSplash splash(end);
        splash.SetKeyPreview(keyPreview);
        // The cast gives both branches a common type; QLabel* and frmSplash* do not convert to
        // each other.
        QWidget* target = toLabel ? static_cast<QWidget*>(splash.findChild<QLabel*>("lbl3")) : &splash;
        // Sends a press and a release, so the count also shows that just one of the two is acted
        // on. A key the label ignores is passed on by Qt to its parent.
        QTest::keyClick(target, Qt::Key(key));
        QCOMPARE(end.ends, ends);
    }
};

// The window tests need the QApplication this macro creates. The .moc include has to follow the
// class, whose Q_OBJECT code it supplies.
QTEST_MAIN(frmSplashTest)
#include "frmSplashTest.moc"
