// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmSplash.h"

#include "BuildInfo.h"
#include "DesignUnits.h"
#include "ProgramEnd.h"
#include "VersionTexts.h"

#include <QEventLoop>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace scratchwell {

namespace {
QColor labelColour()
{
    return {192, 192, 255};
}
}  // namespace

frmSplash::frmSplash(ProgramEnd& end, QWidget* parent)
    // A tool window: no task-bar entry (it is transient for the program), and unlike a
    // splash-screen window, window managers give it the keyboard focus, which Escape needs.
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint), end_(end)
{
    setObjectName(QStringLiteral("frmSplash"));
    setWindowTitle(QStringLiteral("Scratchwell"));
    setFocusPolicy(Qt::StrongFocus);
    const QRect client = TwipsRect(0, 0, 4680, 2085);
    setFixedSize(client.size());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) move(screen->geometry().center() - rect().center());

    // Until the gradient is painted the background is the form's own colour.
    background_ = QImage(client.size(), QImage::Format_RGB32);
    background_.fill(palette().color(QPalette::Window));

    Shape1 = new QFrame(this);
    Shape1->setObjectName(QStringLiteral("Shape1"));
    Shape1->setFrameStyle(QFrame::Box | QFrame::Plain);
    Shape1->setLineWidth(1);
    QPalette shapePalette = Shape1->palette();
    shapePalette.setColor(QPalette::WindowText, palette().color(QPalette::Button));
    Shape1->setPalette(shapePalette);

    lbl1 = addLabel("lbl1", QStringLiteral("Scratchwell"), TwipsRect(60, 120, 4575, 555), SerifFont(21.75, true));
    lblVersion =
        addLabel("lblVersion", QStringLiteral("Version"), TwipsRect(60, 900, 4575, 285), SerifFont(9.75, false));
    lbl3 = addLabel("lbl3", tr("Loading..."), TwipsRect(1320, 1560, 2175, 315), SerifFont(14.25, true));

    Form_Load();
}

QLabel* frmSplash::addLabel(const char* name, const QString& text, const QRect& geometry, const QFont& font)
{
    auto* label = new QLabel(text, this);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setGeometry(geometry);
    label->setFont(font);
    QPalette labelPalette = label->palette();
    labelPalette.setColor(QPalette::WindowText, labelColour());
    label->setPalette(labelPalette);
    return label;
}

void frmSplash::Form_Load()
{
    // One twip in from the corner is no pixel at all: the frame runs along the window's edge.
    Shape1->setGeometry(PixelsX(1), PixelsY(1), width(), height());
    lblVersion->setText(VersionText(build::VersionMajor, build::VersionMinor, build::VersionPatch));
    FadeForm(*this, 0);
}

void frmSplash::FadeForm(frmSplash& frmIn, int fadeStyle)
{
    const QScreen* screen = frmIn.screen();
    FadeForm(frmIn, fadeStyle, screen != nullptr ? screen->depth() : 0);
}

void frmSplash::FadeForm(frmSplash& frmIn, int fadeStyle, int displayDepth)
{
    fade_.Paint(frmIn.background_, fadeStyle, displayDepth);
    frmIn.update();
}

void frmSplash::Form_KeyDown(int key)
{
    if (key == Qt::Key_Escape) end_.endNow();
}

void frmSplash::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, background_);
    painted_ = true;
    emit painted();
}

bool frmSplash::WaitUntilPainted(int limitMs)
{
    if (painted_ || !isVisible()) return painted_;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    limit.setTimerType(Qt::PreciseTimer);
    connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    // Queued, so that the paint in progress is also put on the screen before the loop ends.
    connect(this, &frmSplash::painted, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    limit.start(limitMs);
    loop.exec();
    return painted_;
}

void frmSplash::keyPressEvent(QKeyEvent* event)
{
    Form_KeyDown(event->key());
}

}  // namespace scratchwell
