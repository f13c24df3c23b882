// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmAbout.h"

#include "BuildInfo.h"
#include "BusyPointer.h"
#include "DesignUnits.h"
#include "Dialogs.h"
#include "Services.h"
#include "Shell.h"
#include "StatusWindowAccess.h"
#include "VersionTexts.h"
#include "codeMain.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace scratchwell {

namespace {
constexpr int ShellSuccessAbove = 32;

// The box belongs to the status window unless it is given another owner, so that it has no
// task-bar entry of its own and stays above its owner.
QWidget* ownerOf(QWidget* parent, StatusWindowAccess* status)
{
    if (parent != nullptr || status == nullptr) return parent;
    return status->Widget();
}
}  // namespace

QString frmAbout::AnimSourcePath()
{
    return QStringLiteral(":/presentation/AnimSource.png");
}

QString frmAbout::AnimSourcePath2x()
{
    return QStringLiteral(":/presentation/AnimSource@2x.png");
}

QString frmAbout::CursorPath()
{
    return QStringLiteral(":/presentation/imgCursor.png");
}

frmAbout::frmAbout(codeMain& state, Services& services, StatusWindowAccess* status, QWidget* parent)
    : QDialog(ownerOf(parent, status), Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                                           Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      state_(state),
      services_(services),
      status_(status)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(tr("About Scratchwell"));
    setModal(true);
    const QRect client = TwipsRect(0, 0, 5085, 2805);
    setFixedSize(client.size());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) move(screen->geometry().center() - rect().center());

    MainFrame = new QFrame(this);
    MainFrame->setObjectName(QStringLiteral("MainFrame"));
    MainFrame->setFrameShape(QFrame::NoFrame);
    MainFrame->setGeometry(TwipsRect(0, 0, 5055, 2295));

    picAbout = new QFrame(MainFrame);
    picAbout->setObjectName(QStringLiteral("picAbout"));
    picAbout->setFrameShape(QFrame::NoFrame);
    picAbout->setGeometry(TwipsRect(60, 60, 4965, 2175));
    picAbout->setAutoFillBackground(true);
    QPalette black = picAbout->palette();
    black.setColor(QPalette::Window, Qt::black);
    picAbout->setPalette(black);

    lblAbout1 = addPanelLabel("lblAbout1", QStringLiteral("Scratchwell"), TwipsRect(30, 30, 4755, 285),
                              SerifFont(12, true, true));
    lblVersion = addPanelLabel("lblVersion", QString(), TwipsRect(30, 360, 4755, 225), SerifFont(9.75, false));

    const int animTop = PixelsY(1260);
    const int animLeft[2] = {PixelsX(0), PixelsX(4440)};
    for (int i = 0; i < 2; ++i) {
        AnimPic[i] = new QLabel(picAbout);
        AnimPic[i]->setObjectName(QStringLiteral("AnimPic%1").arg(i));
        AnimPic[i]->move(animLeft[i], animTop);
    }

    // Sized to its text, about the design's centre, so that an address of another length
    // stays between the flames.
    const QRect linkDesign = TwipsRect(1200, 1800, 2475, 225);
    lblAbout4 =
        addPanelLabel("lblAbout4", QString::fromUtf8(build::FeedbackAddress), linkDesign, SerifFont(9.75, false));
    lblAbout4->setToolTip(tr("Feedback is always appreciated"));
    lblAbout4->adjustSize();
    lblAbout4->move(linkDesign.center().x() - lblAbout4->width() / 2, linkDesign.top());
    lblAbout4->installEventFilter(this);

    btnDone = new QPushButton(tr("Okay, I've memorized it..."), this);
    btnDone->setObjectName(QStringLiteral("btnDone"));
    btnDone->setFont(SerifFont(12, true));
    btnDone->setToolTip(tr("Click to get rid of this window"));
    btnDone->setGeometry(TwipsRect(60, 2250, 4965, 495));
    btnDone->setDefault(true);  // Enter; Escape rejects the dialog, which closes it the same way
    connect(btnDone, &QPushButton::clicked, this, &frmAbout::btnDone_Click);

    AnimTime = new QTimer(this);
    AnimTime->setObjectName(QStringLiteral("AnimTime"));
    AnimTime->setInterval(35);
    connect(AnimTime, &QTimer::timeout, this, &frmAbout::AnimTime_Timer);

    Form_Load();
}

QLabel* frmAbout::addPanelLabel(const char* name, const QString& text, const QRect& geometry, const QFont& font)
{
    auto* label = new QLabel(text, picAbout);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);  // ampersands are shown as they are
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setGeometry(geometry);
    label->setFont(font);
    QPalette white = label->palette();
    white.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(white);
    return label;
}

void frmAbout::Form_Load()
{
    if (state_.StayOnTop && status_ != nullptr) status_->SetTopMost(false);

    // On a screen of more than one device pixel per pixel the flames come from the strip
    // drawn at twice the size, not from the small one scaled up.
    const qreal ratio = devicePixelRatioF() > 1.0 ? 2.0 : 1.0;
    QPixmap strip(ratio > 1.0 ? AnimSourcePath2x() : AnimSourcePath());
    const int cellWidth = strip.width() / AnimCells;
    for (int i = 0; i < AnimCells; ++i) {
        QPixmap cell = strip.copy(i * cellWidth, 0, cellWidth, strip.height());
        cell.setDevicePixelRatio(ratio);
        cells_.push_back(cell);
    }
    for (QLabel* pic : AnimPic) {
        pic->setPixmap(cells_.value(0));
        pic->resize(cells_.value(0).deviceIndependentSize().toSize());
    }
    animFrame_ = 0;
    AnimTime->start();

    // An icon used as a pointer has its hot spot in the middle.
    const QPixmap cursor(CursorPath());
    lblAbout4->setCursor(QCursor(cursor, cursor.width() / 2, cursor.height() / 2));

    lblVersion->setText(
        AboutVersionText(BuildWordBits(), build::VersionMajor, build::VersionMinor, build::VersionPatch));

    // The status window set the busy pointer before opening the box.
    SetBusyPointer(false);
}

void frmAbout::Form_Unload()
{
    if (unloaded_) return;
    unloaded_ = true;
    AnimTime->stop();
    if (state_.StayOnTop && status_ != nullptr) status_->SetTopMost(true);
}

void frmAbout::AnimTime_Timer()
{
    if (animFrame_ == AnimCells - 1) animFrame_ = 0;
    for (QLabel* pic : AnimPic) pic->setPixmap(cells_.value(animFrame_));
    ++animFrame_;
}

void frmAbout::lblAbout4_MouseDown(Qt::MouseButton button)
{
    if (button != Qt::LeftButton) return;
    const auto finished = [this](int result) {
        if (result > ShellSuccessAbove) return;
        services_.dialogs.messageBox(this, tr("Standard E-mail program could not be executed..."),
                                     tr("Sorry!! No can do..."), MessageIcon::Error, MessageButtons::Ok);
    };
    try {
        services_.shell.openUrl(QStringLiteral("mailto:") + lblAbout4->text(), this, finished);
    } catch (...) {
        finished(0);  // a failed attempt, whatever went wrong
    }
}

void frmAbout::btnDone_Click()
{
    accept();
}

void frmAbout::done(int result)
{
    // Hidden first: the status window's native window is made anew when its top-most flag
    // changes, and the box should not be on screen over it meanwhile.
    QDialog::done(result);
    Form_Unload();
}

bool frmAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lblAbout4 && event->type() == QEvent::MouseButtonPress) {
        lblAbout4_MouseDown(static_cast<QMouseEvent*>(event)->button());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace scratchwell
