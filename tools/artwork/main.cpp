// SPDX-License-Identifier: GPL-3.0-or-later
// Draws Scratchwell's pictures: the About box's flame strip and link pointer, and the
// application icon's bitmap sizes rendered from its SVG. The output is committed; run the
// "artwork" build target after changing this file or the SVG.
//
//   scratchwell-artwork <pictures folder> <icon SVG> <hicolor folder>
//   scratchwell-artwork --check <pictures folder>   exit 1 if the committed pictures are stale

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr int FrameWidth = 30;
constexpr int FrameHeight = 60;
constexpr int FrameCount = 33;
constexpr int CycleFrames = 32;  // the strip's frames 0 to 31 make one loop; 32 repeats 0

double clamp01(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

// Heat of the flame at (x, y) in frame 'frame', 0 (black) to 1 (white core); x and y count
// pixels of the 30 x 60 frame and may fall between them (the 2x strip). Every time term turns
// a whole number of times per cycle, so the loop closes without a jump.
double flameHeat(double x, double y, int frame)
{
    const double t = 2.0 * std::numbers::pi * frame / CycleFrames;
    const double v = (FrameHeight - 0.5 - y) / FrameHeight;  // 0 at the bottom, 1 at the top
    const double top = 0.80 + 0.07 * std::sin(3.0 * t + 0.5) + 0.05 * std::sin(5.0 * t + 2.1);
    if (v >= top) return 0.0;
    const double rise = v / top;

    const double sway = (1.9 * std::sin(t + 4.0 * v) + 0.9 * std::sin(2.0 * t + 7.0 * v + 1.3)) * rise;
    const double centre = FrameWidth / 2.0 + sway;
    const double base = clamp01((FrameHeight * v - 1.0) / 5.0);  // a rounded foot
    const double halfWidth =
        11.0 * std::pow(1.0 - rise, 0.55) * (0.90 + 0.10 * std::sin(4.0 * t + 9.0 * v)) * (0.55 + 0.45 * base);
    if (halfWidth <= 0.0) return 0.0;
    const double d = std::fabs(x + 0.5 - centre) / halfWidth;
    if (d >= 1.0) return 0.0;

    const double flicker = 0.86 + 0.14 * std::sin(0.9 * y + 3.0 * t) * std::sin(0.7 * x - 2.0 * t);
    const double heat = (1.0 - d * d) * (1.0 - std::pow(rise, 1.7)) * flicker;
    return clamp01(1.45 * heat);
}

// 256 colours from black through red and orange to a pale yellow core.
QVector<QRgb> flamePalette()
{
    QVector<QRgb> palette;
    for (int i = 0; i < 256; ++i) {
        const double h = i / 255.0;
        palette.push_back(qRgb(static_cast<int>(255 * clamp01(h * 2.2)),
                               static_cast<int>(255 * clamp01((h - 0.32) * 1.9)),
                               static_cast<int>(255 * clamp01((h - 0.78) * 3.6))));
    }
    return palette;
}

// The strip at 'scale' device pixels per pixel: each device pixel samples the flame at its own
// centre, so the 2x strip has its own detail rather than doubled pixels.
QImage flameStrip(int scale = 1)
{
    const int width = FrameWidth * scale;
    const int height = FrameHeight * scale;
    QImage strip(width * FrameCount, height, QImage::Format_Indexed8);
    strip.setColorTable(flamePalette());
    for (int frame = 0; frame < FrameCount; ++frame)
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const double fx = (x + 0.5) / scale - 0.5;
                const double fy = (y + 0.5) / scale - 0.5;
                strip.setPixel(frame * width + x, y, static_cast<uint>(std::lround(255 * flameHeat(fx, fy, frame))));
            }
    return strip;
}

// A letter envelope flying to the right, with speed lines behind it; drawn pixel-exact.
QImage envelopeCursor()
{
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);

    const QRect envelope(11, 9, 19, 14);
    painter.fillRect(envelope, Qt::white);
    painter.fillRect(QRect(12, 20, 17, 2), QColor(192, 192, 192));  // shade along the bottom
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(envelope);
    painter.drawLine(envelope.topLeft(), QPoint(20, 17));
    painter.drawLine(QPoint(20, 17), envelope.topRight());
    painter.drawLine(envelope.bottomLeft(), QPoint(18, 16));
    painter.drawLine(envelope.bottomRight(), QPoint(23, 16));
    painter.fillRect(QRect(25, 11, 3, 3), QColor(128, 0, 0));  // the stamp

    painter.setPen(QPen(QColor(0, 0, 128), 1));
    painter.drawLine(3, 11, 9, 11);
    painter.drawLine(0, 15, 9, 15);
    painter.drawLine(2, 19, 9, 19);
    painter.setPen(QPen(QColor(128, 128, 128), 1));
    painter.drawLine(5, 13, 8, 13);
    painter.drawLine(4, 17, 8, 17);
    painter.drawLine(6, 21, 9, 21);
    return image;
}

bool save(const QImage& image, const QString& path, QTextStream& err)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (image.save(path, "PNG")) return true;
    err << "cannot write " << path << '\n';
    return false;
}

// Compares pixels, not files: the PNG encoder's bytes may change with the library.
bool matches(const QImage& drawn, const QString& path, QTextStream& err)
{
    const QImage committed(path);
    if (!committed.isNull() &&
        committed.convertToFormat(QImage::Format_ARGB32) == drawn.convertToFormat(QImage::Format_ARGB32))
        return true;
    err << path << " is not what the generator draws; run the artwork target\n";
    return false;
}

}  // namespace

int main(int argc, char* argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args.at(1) == QLatin1String("--check")) {
        const QString folder = args.at(2);
        const bool strip = matches(flameStrip(), folder + QStringLiteral("/AnimSource.png"), err) &&
                           matches(flameStrip(2), folder + QStringLiteral("/AnimSource@2x.png"), err);
        const bool cursor = matches(envelopeCursor(), folder + QStringLiteral("/imgCursor.png"), err);
        return strip && cursor ? 0 : 1;
    }
    if (args.size() != 4) {
        err << "usage: scratchwell-artwork <pictures folder> <icon SVG> <hicolor folder>\n"
               "       scratchwell-artwork --check <pictures folder>\n";
        return 2;
    }
    const QString pictures = args.at(1);
    const QString svgPath = args.at(2);
    const QString hicolor = args.at(3);
    const QString iconName = QFileInfo(svgPath).completeBaseName();

    bool ok = save(flameStrip(), pictures + QStringLiteral("/AnimSource.png"), err);
    ok = save(flameStrip(2), pictures + QStringLiteral("/AnimSource@2x.png"), err) && ok;
    ok = save(envelopeCursor(), pictures + QStringLiteral("/imgCursor.png"), err) && ok;

    QSvgRenderer svg(svgPath);
    if (!svg.isValid()) {
        err << "cannot read " << svgPath << '\n';
        return 1;
    }
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
        icon.fill(Qt::transparent);
        QPainter painter(&icon);
        svg.render(&painter);
        painter.end();
        // Each size is named as the SVG is: after the program's id.
        ok = save(icon, QStringLiteral("%1/%2x%2/apps/%3.png").arg(hicolor).arg(size).arg(iconName), err) && ok;
    }
    return ok ? 0 : 1;
}
