#include "frmStatus.h"

#include "BasketPictures.h"
#include "BusyPointer.h"
#include "DragOutline.h"
#include "FolderOps.h"
#include "MiniCaption.h"
#include "ProgramEnd.h"
#include "Services.h"
#include "SettingsKeys.h"
#include "SettingsStore.h"
#include "Sound.h"
#include "StatusWindowOpeners.h"
#include "DesignUnits.h"
#include "WindowHelpers.h"
#include "codeMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <cmath>

namespace scratchwell {

namespace {

// The design, in twips: the client area sits 45 twips inside the outer edges.
constexpr int FrameTwips = 45;
constexpr int ClientWidthTwips = 2280;
constexpr int ClientHeightTwips = 780;
constexpr int PictureSize = 32;

// Rounds to the nearest whole number, halves to the even neighbour.
int RoundEven(double value)
{
    return static_cast<int>(std::lrint(value));
}

// A client position in twips as pixels of the window.
QPoint ClientPoint(int leftTwips, int topTwips)
{
    return {PixelsX(leftTwips + FrameTwips), PixelsY(topTwips + FrameTwips)};
}

QPointF GlobalTwips(const QMouseEvent* event)
{
    const QPointF pixels = event->globalPosition();
    return {pixels.x() * TwipsPerPixelX(), pixels.y() * TwipsPerPixelY()};
}

// Where the tray host embeds the icon; its name carries the tip as well, so that tools
// reading window names (screen readers, tests) find the summary sentence there.
void NameTrayWindow(const QString& tip)
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("QSystemTrayIconSys")) widget->setWindowTitle(tip);
}

}  // namespace

frmStatus::frmStatus(codeMain& state, Services& services, StatusWindowOpeners& openers,
                     QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint),
      state_(state),
      services_(services),
      openers_(openers),
      outline_(std::make_unique<DragOutline>())
{
    setObjectName(QStringLiteral("frmStatus"));
    setAttribute(Qt::WA_QuitOnClose, false);
    swPic_ = {BasketPicture(0), BasketPicture(1)};
    setWindowIcon(swPic_[0]);
    trayPicture_ = swPic_[0];
    setFixedSize(PixelsX(ClientWidthTwips + 2 * FrameTwips), PixelsY(ClientHeightTwips + 2 * FrameTwips));
    BuildControls();
    BuildMenus();

    for (int i = 0; i < 2; ++i) {
        auto* timer = new QTimer(this);
        timer->setObjectName(QStringLiteral("TimedUpdate%1").arg(i));
        timer->setInterval(i == 0 ? 10000 : 30000);
        connect(timer, &QTimer::timeout, this, &frmStatus::TimedUpdate_Timer);
        timedUpdate_.at(static_cast<std::size_t>(i)) = timer;
    }
}

frmStatus::~frmStatus() = default;

void frmStatus::BuildControls()
{
    const QFont font = SerifFont(12, true);
    const int lineHeight = QFontMetrics(font).height();

    swDisplayIcon_ = new QLabel(this);
    swDisplayIcon_->setObjectName(QStringLiteral("SWDisplayIcon"));
    swDisplayIcon_->setGeometry(QRect(ClientPoint(90, 150), QSize(PictureSize, PictureSize)));
    swDisplayIcon_->setPixmap(swPic_[0].pixmap(PictureSize, PictureSize));

    // The counts end just before their words and grow to the left.
    const int countLeft = ClientPoint(600, 0).x();
    const int countRight = ClientPoint(1290, 0).x();
    auto makeCount = [&](const char* name, int topTwips) {
        auto* label = new QLabel(QStringLiteral("0"), this);
        label->setObjectName(QLatin1String(name));
        label->setFont(font);
        label->setAlignment(Qt::AlignRight | Qt::AlignTop);
        label->setGeometry(countLeft, ClientPoint(0, topTwips).y(), countRight - countLeft, lineHeight);
        return label;
    };
    auto makeWord = [&](const char* name, const QString& caption, int topTwips) {
        auto* label = new QLabel(caption, this);
        label->setObjectName(QLatin1String(name));
        label->setFont(font);
        label->move(ClientPoint(1320, topTwips));
        label->adjustSize();
        return label;
    };
    dspFiles_ = makeCount("DspFiles", 90);
    lblStatus1_ = makeWord("lblStatus1", QStringLiteral("File(s)"), 90);
    dspFolders_ = makeCount("DspFolders", 420);
    lblStatus2_ = makeWord("lblStatus2", QStringLiteral("Folder(s)"), 420);

    for (QWidget* part : {static_cast<QWidget*>(this), static_cast<QWidget*>(dspFiles_),
                          static_cast<QWidget*>(dspFolders_), static_cast<QWidget*>(lblStatus1_),
                          static_cast<QWidget*>(lblStatus2_), static_cast<QWidget*>(swDisplayIcon_)})
        part->installEventFilter(this);
}

void frmStatus::BuildMenus()
{
    popupMenu_ = new QMenu(QStringLiteral("Popup"), this);
    popupMenu_->setObjectName(QStringLiteral("mnuPopupMenu"));
    const QStringList popupCaptions{
        QStringLiteral("&Clear Folders"), QStringLiteral("Con&tents..."), QStringLiteral("-"),
        QStringLiteral("&Stay On Top"),   QStringLiteral("&Options..."),  QStringLiteral("&About..."),
        QStringLiteral("-"),              QStringLiteral("&Hide"),        QStringLiteral("&Exit")};
    for (int i = 0; i < static_cast<int>(popUp_.size()); ++i) {
        const QString& caption = popupCaptions.at(i);
        QAction* action = caption == QLatin1String("-") ? popupMenu_->addSeparator()
                                                        : popupMenu_->addAction(caption);
        action->setObjectName(QStringLiteral("mnuPopUp%1").arg(i));
        connect(action, &QAction::triggered, this, [this, i, action](bool checked) {
            // A checkable item has toggled itself already; the command does the toggling.
            if (action->isCheckable()) action->setChecked(!checked);
            mnuPopup_Click(i);
        });
        popUp_.at(static_cast<std::size_t>(i)) = action;
    }
    popUp_[0]->setEnabled(false);
    popUp_[1]->setEnabled(false);
    popUp_[3]->setCheckable(true);
    popupMenu_->setDefaultAction(popUp_[1]);

    trayMenu_ = new QMenu(QStringLiteral("SystemTray"), this);
    trayMenu_->setObjectName(QStringLiteral("mnuSystemTray"));
    const QStringList trayCaptions{QStringLiteral("&Status"), QStringLiteral("-"), QStringLiteral("E&xit")};
    for (int i = 0; i < static_cast<int>(tray_.size()); ++i) {
        const QString& caption = trayCaptions.at(i);
        QAction* action = caption == QLatin1String("-") ? trayMenu_->addSeparator()
                                                        : trayMenu_->addAction(caption);
        action->setObjectName(QStringLiteral("mnuTray%1").arg(i));
        connect(action, &QAction::triggered, this, [this, i] { mnuTray_Click(i); });
        tray_.at(static_cast<std::size_t>(i)) = action;
    }
    trayMenu_->setDefaultAction(tray_[0]);
}

void frmStatus::Form_Load()
{
    PlaceFromSettings();
    popUp_[3]->setChecked(state_.StayOnTop);
    ::scratchwell::SetTopMost(this, state_.StayOnTop);
    timerIndex_ = 0;
    SubUpdate();
    AddTrayIcon();
    timedUpdate_[0]->setInterval(state_.ShortTimerConst);
    timedUpdate_[1]->setInterval(state_.LongTimerConst);
}

void frmStatus::PlaceFromSettings()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    const QRect screenRect = screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
    const double tppX = TwipsPerPixelX();
    const double tppY = TwipsPerPixelY();

    // A stored text that is not a number is as good as none: the window is centred.
    auto edge = [this](const QString& key, float centred) {
        bool ok = false;
        const float value =
            services_.settings.read(keys::Application, keys::StatusWindow, key, QString::number(centred))
                .trimmed()
                .toFloat(&ok);
        return ok && std::isfinite(value) ? value : centred;
    };
    const auto centredLeft = static_cast<float>(screenRect.width() * tppX / 2 - width() * tppX / 2);
    const auto centredTop = static_cast<float>(screenRect.height() * tppY / 2 - height() * tppY / 2);
    const float left = edge(keys::Left, centredLeft);
    const float top = edge(keys::Top, centredTop);
    move(RoundEven(left / tppX), RoundEven(top / tppY));
}

void frmStatus::Form_Unload()
{
    if (unloaded_) return;
    unloaded_ = true;
    const auto left = static_cast<float>(x() * TwipsPerPixelX());
    const auto top = static_cast<float>(y() * TwipsPerPixelY());
    SettingsStore& store = services_.settings;
    store.write(keys::Application, keys::StatusWindow, keys::Left, QString::number(left, 'g', 7));
    store.write(keys::Application, keys::StatusWindow, keys::Top, QString::number(top, 'g', 7));
    store.write(keys::Application, keys::StatusWindow, keys::StayOnTop,
                popUp_[3]->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    trayIcon_.reset();
    outline_->hide();
    for (QTimer* timer : timedUpdate_) timer->stop();
    services_.programEnd.endNow();
}

void frmStatus::SubUpdate()
{
    setCursor(Qt::WaitCursor);
    ScanFolders(state_);
    const bool found = !state_.FoundFiles.empty() || !state_.FoundFolders.empty();
    SetCommandsEnabled(found);
    SetMiniCaption();
    dspFolders_->setText(QString::number(state_.FoundFolders.size()));
    dspFiles_->setText(QString::number(state_.FoundFiles.size()));
    // Run on every refresh, so that a threshold changed in the options counts at once.
    DspFiles_Change();
    SetCommandsEnabled(!state_.FoundFiles.empty() || !state_.FoundFolders.empty());
    UpdateIcon();
    timedUpdate_.at(static_cast<std::size_t>(timerIndex_))->start();
    timedUpdate_.at(static_cast<std::size_t>(1 - timerIndex_))->stop();
    unsetCursor();
}

void frmStatus::SetCommandsEnabled(bool enabled)
{
    popUp_[0]->setEnabled(enabled);
    popUp_[1]->setEnabled(enabled);
}

void frmStatus::DspFiles_Change()
{
    const auto files = static_cast<qulonglong>(state_.FoundFiles.size());
    const bool aboveThreshold =
        state_.LongTimerFileCount < 0 || files > static_cast<qulonglong>(state_.LongTimerFileCount);
    timerIndex_ = aboveThreshold ? 1 : 0;
}

void frmStatus::UpdateIcon()
{
    pictureIndex_ = state_.FoundFolders.empty() && state_.FoundFiles.empty() ? 0 : 1;
    const QIcon& picture = swPic_.at(static_cast<std::size_t>(pictureIndex_));
    swDisplayIcon_->setPixmap(picture.pixmap(PictureSize, PictureSize));
    trayPicture_ = picture;
    if (trayIcon_) trayIcon_->setIcon(trayPicture_);
}

void frmStatus::SetMiniCaption()
{
    trayTip_ = MiniCaptionText(static_cast<qsizetype>(state_.FoundFiles.size()),
                               static_cast<qsizetype>(state_.FoundFolders.size()));
    if (trayIcon_) {
        trayIcon_->setToolTip(trayTip_);
        NameTrayWindow(trayTip_);
    }
}

void frmStatus::AddTrayIcon()
{
    trayIcon_ = std::make_unique<QSystemTrayIcon>(trayPicture_);
    trayIcon_->setObjectName(QStringLiteral("TrayIcon"));
    trayIcon_->setToolTip(trayTip_);
    connect(trayIcon_.get(), &QSystemTrayIcon::activated, this, &frmStatus::TrayActivated);
    trayIcon_->show();
    SetMiniCaption();
}

void frmStatus::TimedUpdate_Timer()
{
    if (IsBusyPointer()) return;
    SubUpdate();
}

void frmStatus::ClearSub()
{
    SetBusyPointer(true);
    if (ClearFolders(state_, services_.dialogs, this)) {
        if (!state_.SoundFile.isEmpty()) {
            services_.sound.play(QString());
            services_.sound.play(state_.SoundFile);
        }
        SetCommandsEnabled(false);
    }
    SetBusyPointer(false);
}

template <typename Open>
void frmStatus::OpenWindowCommand(Open open)
{
    SetBusyPointer(true);
    timedUpdate_.at(static_cast<std::size_t>(timerIndex_))->stop();
    open();
    QCoreApplication::processEvents();
    SubUpdate();
    timedUpdate_.at(static_cast<std::size_t>(timerIndex_))->start();
}

void frmStatus::ContentsCommand()
{
    OpenWindowCommand([this] { openers_.ShowContents(*this); });
}

void frmStatus::mnuPopup_Click(int index)
{
    switch (index) {
    case 0:
        ClearSub();
        SubUpdate();
        break;
    case 1:
        ContentsCommand();
        break;
    case 3: {
        popUp_[3]->setChecked(!popUp_[3]->isChecked());
        const bool onTop = popUp_[3]->isChecked();
        state_.StayOnTop = onTop;
        services_.settings.write(keys::Application, keys::StatusWindow, keys::StayOnTop,
                                 onTop ? QStringLiteral("1") : QStringLiteral("0"));
        ::scratchwell::SetTopMost(this, onTop);
        break;
    }
    case 4:
        OpenWindowCommand([this] { openers_.ShowOptions(*this); });
        break;
    case 5:
        OpenWindowCommand([this] { openers_.ShowAbout(*this); });
        break;
    case 7:
        hide();
        break;
    case 8:
        Form_Unload();
        break;
    default:
        break;
    }
}

void frmStatus::mnuTray_Click(int index)
{
    if (index == 0) ShowFromTray();
    else if (index == 2) Form_Unload();
}

void frmStatus::ShowFromTray()
{
    raise();
    show();
    activateWindow();
}

void frmStatus::TrayActivated(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::DoubleClick: TrayNotification(TrayDoubleClick); break;
    case QSystemTrayIcon::Context: TrayNotification(TrayRightButtonUp); break;
    case QSystemTrayIcon::Trigger: TrayNotification(0x202); break;
    case QSystemTrayIcon::MiddleClick: TrayNotification(0x208); break;
    case QSystemTrayIcon::Unknown: break;
    }
}

void frmStatus::TrayNotification(int code)
{
    // The tray menu runs the event loop; a notification meanwhile is dropped.
    if (trayBusy_) return;
    trayBusy_ = true;
    if (code == TrayDoubleClick) {
        ShowFromTray();
    } else if (code == TrayRightButtonUp) {
        if (isVisible()) activateWindow();
        trayMenu_->setDefaultAction(tray_[0]);
        trayMenu_->exec(QCursor::pos());
    }
    trayBusy_ = false;
}

void frmStatus::OpenPopupMenu(const QPoint& globalPos)
{
    popupMenu_->setDefaultAction(popUp_[1]);
    popupMenu_->exec(globalPos);
}

void frmStatus::SetTopMost(bool onTop)
{
    ::scratchwell::SetTopMost(this, onTop);
}

void frmStatus::SetEnabled(bool enabled)
{
    setEnabled(enabled);
}

bool frmStatus::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != this && watched != dspFiles_ && watched != dspFolders_ && watched != lblStatus1_ &&
        watched != lblStatus2_ && watched != swDisplayIcon_)
        return QWidget::eventFilter(watched, event);

    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) BeginDrag(GlobalTwips(mouse));
        return true;
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->buttons() == Qt::LeftButton) UpdateDrag(GlobalTwips(mouse));
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) OpenPopupMenu(mouse->globalPosition().toPoint());
        else if (mouse->button() == Qt::LeftButton) EndDrag(GlobalTwips(mouse));
        return true;
    }
    case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) PartDblClick();
        return true;
    }
    default:
        return QWidget::eventFilter(watched, event);
    }
}

void frmStatus::BeginDrag(const QPointF& twips)
{
    downX_ = RoundEven(twips.x());
    downY_ = RoundEven(twips.y());
    downRect_ = frameGeometry();
    pixelTwipsX_ = TwipsPerPixelX();
    pixelTwipsY_ = TwipsPerPixelY();
    outline_->Draw(newRect_);
    lastRect_ = newRect_;
}

void frmStatus::UpdateDrag(const QPointF& twips)
{
    if (pixelTwipsX_ <= 0 || pixelTwipsY_ <= 0) return;  // no press has begun a drag
    const double dx = (RoundEven(twips.x()) - downX_) / pixelTwipsX_;
    const double dy = (RoundEven(twips.y()) - downY_) / pixelTwipsY_;
    const int left = RoundEven(downRect_.left() + dx);
    const int top = RoundEven(downRect_.top() + dy);
    const int right = RoundEven(downRect_.left() + downRect_.width() + dx);
    const int bottom = RoundEven(downRect_.top() + downRect_.height() + dy);
    newRect_ = QRect(left, top, right - left, bottom - top);
    outline_->Draw(lastRect_);
    outline_->Draw(newRect_);
    lastRect_ = newRect_;
}

void frmStatus::EndDrag(const QPointF& twips)
{
    outline_->hide();
    if (pixelTwipsX_ <= 0 || pixelTwipsY_ <= 0) return;
    const double left = twips.x() + pixelTwipsX_ * downRect_.left() - downX_;
    const double top = twips.y() + pixelTwipsY_ * downRect_.top() - downY_;
    move(RoundEven(left / pixelTwipsX_), RoundEven(top / pixelTwipsY_));
    // Only a new press begins the next drag.
    pixelTwipsX_ = 0;
    pixelTwipsY_ = 0;
}

void frmStatus::PartDblClick()
{
    if (state_.FoundFiles.empty() && state_.FoundFolders.empty()) return;
    ContentsCommand();
}

void frmStatus::closeEvent(QCloseEvent* event)
{
    Form_Unload();
    event->accept();
}

void frmStatus::paintEvent(QPaintEvent*)
{
    // The thin fixed frame of a dialog, drawn inside the 45-twip border.
    QPainter painter(this);
    const QRect outer = rect();
    painter.fillRect(outer, palette().window());
    painter.setPen(palette().color(QPalette::Shadow));
    painter.drawRect(outer.adjusted(0, 0, -1, -1));
    painter.setPen(palette().color(QPalette::Light));
    painter.drawLine(1, 1, outer.width() - 3, 1);
    painter.drawLine(1, 1, 1, outer.height() - 3);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(outer.width() - 2, 1, outer.width() - 2, outer.height() - 2);
    painter.drawLine(1, outer.height() - 2, outer.width() - 2, outer.height() - 2);
}

}  // namespace scratchwell
