// SPDX-License-Identifier: GPL-3.0-or-later
#include "frmMore.h"

#include "BusyPointer.h"
#include "CellDelegate.h"
#include "ContentsModel.h"
#include "DesignUnits.h"
#include "Dialogs.h"
#include "InfoListView.h"
#include "Services.h"
#include "Shell.h"
#include "StatusPanel.h"
#include "StatusWindowAccess.h"
#include "TextHelpers.h"
#include "VisibleText.h"
#include "WindowRole.h"
#include "codeMain.h"
#include "frmWorkBar.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <cmath>

namespace scratchwell {

namespace {

constexpr double MinimumHeight = 1750;  // twips, outer height
constexpr double Panel1Width = 2000;
constexpr double Panel2Width = 6000;
constexpr double Panel2Margin = 1750;  // panel 2 at the first showing: the window's width less this
constexpr double SizeWidth = 800;      // the Size column's designed width

// Keys with which a list's selection grows or shrinks: Space, Ctrl+Space, Ctrl+A and the
// moves with Shift.
bool ChangesSelection(const QKeyEvent& key)
{
    if (key.matches(QKeySequence::SelectAll)) return true;
    if (key.key() == Qt::Key_Space || key.key() == Qt::Key_Select) return true;
    if (!key.modifiers().testFlag(Qt::ShiftModifier)) return false;
    switch (key.key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            return true;
        default:
            return false;
    }
}

QString itemsText(qint64 count)
{
    return QString::number(count) + QCoreApplication::translate("scratchwell::frmMore", " Item(s)");
}

// The bytes a size text stands for, read back from the text: the number up to the first
// space as the locale writes it, the unit after it.
double sizeTextValue(const QString& text)
{
    const qsizetype space = text.indexOf(u' ');
    const QString number = space < 0 ? text : text.left(space);
    const QString unit = space < 0 ? QString() : text.mid(space + 1).toLower();
    double value = QLocale().toDouble(number.trimmed());
    if (unit == QLatin1String("kb")) value *= 1000.0;
    else if (unit == QLatin1String("mb"))
        value *= 1000000.0;
    return value;
}

}  // namespace

frmMore::frmMore(codeMain& state, Services& services, StatusWindowAccess* status, QWidget* owner)
    : QWidget(nullptr, Qt::Window),
      state_(state),
      services_(services),
      status_(status),
      owner_(owner != nullptr ? owner : (status != nullptr ? status->Widget() : nullptr))
{
    setObjectName(QStringLiteral("frmMore"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(tr("Viewing folders:"));
    SpeakAsWindow(this);
    setWindowIcon(QIcon(QStringLiteral(":/contents/frmMore.svg")));
    setFont(SansFont(8.25, true));

    model_ = new ContentsModel(this);
    InfoList = new InfoListView(this);
    InfoList->setObjectName(QStringLiteral("InfoList"));
    InfoList->setModel(model_);
    InfoList->setItemDelegate(new CellDelegate(ContentsModel::Folder, InfoList));
    InfoList->setAccessibleName(tr("Folder contents"));
    QHeaderView* header = InfoList->header();
    // "True Size" has no width, but the user can drag it wider (and then sort by it).
    header->setMinimumSectionSize(0);
    header->resizeSection(ContentsModel::TrueSize, 0);
    header->resizeSection(ContentsModel::Filename, PixelsX(1700));
    header->resizeSection(ContentsModel::Folder, PixelsX(1800));
    header->resizeSection(ContentsModel::Size, PixelsX(SizeWidth));
    header->resizeSection(ContentsModel::Type, PixelsX(1700));
    connect(model_, &QAbstractItemModel::modelReset, this, &frmMore::FitColumns);
    InfoList->installEventFilter(this);  // key preview: the window sees the list's keys first

    Sbar = new QStatusBar(this);
    Sbar->setObjectName(QStringLiteral("Sbar"));
    Sbar->setAccessibleName(tr("Totals"));
    Sbar->setFont(SerifFont(8.25, true));
    Sbar->setFixedHeight(PixelsY(255));
    panel1_ = new StatusPanel(Sbar);
    panel1_->setObjectName(QStringLiteral("Sbar_Panel1"));
    panel1_->SetPanelWidth(PixelsX(Panel1Width));
    panel1_->setText(tr("Populating List..."));
    panel2_ = new StatusPanel(Sbar);
    panel2_->setObjectName(QStringLiteral("Sbar_Panel2"));
    panel2_->SetPanelWidth(PixelsX(Panel2Width));
    Sbar->addWidget(panel1_);
    Sbar->addWidget(panel2_);

    // Enter and Escape close the window; the buttons stay hidden.
    bntdefault = new QPushButton(this);
    bntdefault->setObjectName(QStringLiteral("bntdefault"));
    bntdefault->hide();
    btncancel = new QPushButton(this);
    btncancel->setObjectName(QStringLiteral("btncancel"));
    btncancel->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(InfoList, 1);
    layout->addWidget(Sbar);

    connect(header, &QHeaderView::sectionClicked, this, &frmMore::InfoList_ColumnClick);
    connect(InfoList, &InfoListView::Clicked, this, &frmMore::InfoList_Click);
    connect(InfoList, &InfoListView::DoubleClicked, this, &frmMore::InfoList_DblClick);
    connect(panel1_, &StatusPanel::Clicked, this, [this] { Sbar_PanelClick(1); });
    connect(panel2_, &StatusPanel::Clicked, this, [this] { Sbar_PanelClick(2); });
    connect(bntdefault, &QPushButton::clicked, this, &frmMore::bntdefault_Click);
    // Enter closes the window, so the keyboard opens a row with Ctrl+O or the context menu.
    mnuOpen = new QAction(tr("&Open"), this);
    mnuOpen->setObjectName(QStringLiteral("mnuOpen"));
    mnuOpen->setShortcut(QKeySequence::Open);
    mnuOpen->setShortcutContext(Qt::WindowShortcut);
    addAction(mnuOpen);
    connect(mnuOpen, &QAction::triggered, this, &frmMore::InfoList_DblClick);
    connect(InfoList, &InfoListView::ContextMenuRequested, this, &frmMore::InfoList_ContextMenu);
    connect(btncancel, &QPushButton::clicked, this, &frmMore::btnCancel_Click);

    resize(PixelsX(7395), PixelsY(3450));
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));

    if (owner_) {
        winId();  // the native window, to name its owner
        if (QWindow* ownerWindow = owner_->window()->windowHandle()) windowHandle()->setTransientParent(ownerWindow);
        // Closed with its owner, without the closing steps (the owner is going away).
        connect(owner_.data(), &QObject::destroyed, this, [this] { delete this; });
    }

    Form_Load();
}

frmMore::~frmMore() = default;

void frmMore::Form_Load()
{
    if (status_ != nullptr) status_->SetEnabled(false);
    needsFill_ = true;
}

bool frmMore::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate) Form_Activate();
    return QWidget::event(event);
}

void frmMore::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Without a window manager a window may never become active, so the first showing
    // fills the list too; whichever comes first does it.
    if (needsFill_ && !activationQueued_) {
        activationQueued_ = true;
        QTimer::singleShot(0, this, &frmMore::Form_Activate);
    }
}

void frmMore::Form_Activate()
{
    if (!needsFill_ || activating_ || unloaded_) return;
    activating_ = true;

    if (state_.StayOnTop && status_ != nullptr) status_->SetTopMost(false);
    model_->Clear();
    panel2_->SetPanelWidth(frameGeometry().width() - PixelsX(Panel2Margin));
    Sbar->repaint();

    const QPointer<frmMore> self(this);
    const QPointer<frmWorkBar> workBar = new frmWorkBar(state_, *this);
    workBar->exec();
    if (!self) return;
    delete workBar.data();

    raise();
    activateWindow();
    sortColumn_ = ContentsModel::Folder;
    needsFill_ = false;
    SetBusyPointer(false);
    activating_ = false;
}

void frmMore::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Form_Resize();
}

void frmMore::Form_Resize()
{
    if (isMinimized()) return;
    // The height limit is on the outer height; the frame's share is known once shown.
    const int frameHeight = frameGeometry().height() - height();
    const int minimumClient = std::max(0, PixelsY(MinimumHeight) - frameHeight);
    if (minimumHeight() != minimumClient) setMinimumHeight(minimumClient);
    // The layout keeps the list across the window above the status bar.
    const int outerWidth = frameGeometry().width();
    if (outerWidth > panel1_->PanelWidth()) panel2_->SetPanelWidth(outerWidth - panel1_->PanelWidth());
}

void frmMore::closeEvent(QCloseEvent* event)
{
    // Not while the progress window lists; the listing cannot be interrupted.
    if (activating_) {
        event->ignore();
        return;
    }
    Form_Unload();
    QWidget::closeEvent(event);
}

void frmMore::Form_Unload()
{
    if (unloaded_) return;
    unloaded_ = true;
    if (state_.StayOnTop && status_ != nullptr) status_->SetTopMost(true);
    hide();
    QCoreApplication::processEvents();
    if (status_ != nullptr) status_->SetEnabled(true);
}

void frmMore::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            bntdefault->click();
            return;
        case Qt::Key_Escape:
            btncancel->click();
            return;
        default:
            QWidget::keyPressEvent(event);
    }
}

bool frmMore::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == InfoList && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                bntdefault->click();
                return true;
            case Qt::Key_Escape:
                btncancel->click();
                return true;
            default:
                InfoList_KeyDown(key->key());
                if (!ChangesSelection(*key)) return false;
                // The list takes the key now; the panels then total the selection, as a click does.
                static_cast<QObject*>(InfoList)->event(event);
                InfoList_Click();
                return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void frmMore::bntdefault_Click()
{
    close();
}

void frmMore::btnCancel_Click()
{
    close();
}

void frmMore::RepaintInfoList()
{
    InfoList->repaint();
}

void frmMore::SetPanelText(int panel, const QString& text)
{
    (panel == 1 ? panel1_ : panel2_)->setText(text);
}

QString frmMore::PanelText(int panel) const
{
    return (panel == 1 ? panel1_ : panel2_)->text();
}

void frmMore::InfoList_ColumnClick(int column)
{
    state_.SortState = !state_.SortState;
    sortColumn_ = column;
    if (column == ContentsModel::Size) {
        model_->SortBySize(state_.SortState);
        InfoList->header()->setSortIndicator(column, state_.SortState ? Qt::AscendingOrder : Qt::DescendingOrder);
    } else {
        const Qt::SortOrder order = state_.SortState ? Qt::DescendingOrder : Qt::AscendingOrder;
        model_->SortByText(column, order);
        InfoList->header()->setSortIndicator(column, order);
    }
    InfoList->header()->setSortIndicatorShown(true);
}

int frmMore::selectedRow() const
{
    const QItemSelectionModel* selection = InfoList->selectionModel();
    const QModelIndex current = InfoList->currentIndex();
    if (current.isValid() && selection->isRowSelected(current.row(), {})) return current.row();
    const QModelIndexList rows = selection->selectedRows();
    if (rows.isEmpty()) return -1;
    return std::min_element(rows.begin(), rows.end(),
                            [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); })
        ->row();
}

void frmMore::InfoList_Click()
{
    QModelIndexList rows = InfoList->selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(), [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    qint64 count = 0;
    std::int64_t sum = 0;
    for (const QModelIndex& index : rows) {
        ++count;
        const QString size = model_->Text(index.row(), ContentsModel::Size);
        if (size.isEmpty()) continue;
        sum = std::llround(static_cast<double>(sum) + sizeTextValue(size));
    }
    SetPanelText(1, itemsText(count));
    SetPanelText(2, FormatSize(sum));
}

void frmMore::InfoList_ContextMenu(const QPoint& globalPos)
{
    mnuOpen->setEnabled(selectedRow() >= 0);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("mnuInfoList"));
    menu.setAccessibleName(tr("Row commands"));
    menu.addAction(mnuOpen);
    menu.setDefaultAction(mnuOpen);
    menu.exec(globalPos);
    mnuOpen->setEnabled(true);
}

void frmMore::FitColumns()
{
    FitSizeColumn();
    // The other columns start as designed, and wider where their texts need it and the list
    // has room: first Filename and Type, then Folder, which is cut in the middle when the
    // room runs out. A column whose texts need less than designed lends what it does not
    // use to Filename and Type, and gets it back before Folder grows.
    QHeaderView* header = InfoList->header();
    const int room = InfoList->viewport()->width();
    if (room <= 0 || model_->rowCount() == 0) return;
    constexpr int columns[] = {ContentsModel::Filename, ContentsModel::Folder, ContentsModel::Type};
    int designed[ContentsModel::ColumnCount] = {};
    designed[ContentsModel::Filename] = PixelsX(1700);
    designed[ContentsModel::Folder] = PixelsX(1800);
    designed[ContentsModel::Type] = PixelsX(1700);
    int need[ContentsModel::ColumnCount] = {};
    int width[ContentsModel::ColumnCount] = {};
    int spare = room - header->sectionSize(ContentsModel::TrueSize) - header->sectionSize(ContentsModel::Size);
    for (const int c : columns) {
        need[c] =
            std::max(static_cast<const QAbstractItemView*>(InfoList)->sizeHintForColumn(c), header->sectionSizeHint(c));
        width[c] = std::min(need[c], designed[c]);
        spare -= width[c];
    }
    const auto give = [&](int c, int upTo) {
        const int more = std::clamp(upTo - width[c], 0, std::max(0, spare));
        width[c] += more;
        spare -= more;
    };
    give(ContentsModel::Filename, need[ContentsModel::Filename]);
    give(ContentsModel::Type, need[ContentsModel::Type]);
    for (const int c : columns) give(c, designed[c]);
    give(ContentsModel::Folder, need[ContentsModel::Folder]);
    for (const int c : columns) header->resizeSection(c, width[c]);
}

void frmMore::FitSizeColumn()
{
    // The widest size text listed: sizes of one unit grow wider with their value (the
    // list font's digits share one width), so each unit's largest size is its widest text.
    std::int64_t largest[3] = {-1, -1, -1};  // Byte(s), kB, MB
    int widestRow[3] = {-1, -1, -1};
    for (int r = 0; r < model_->rowCount(); ++r) {
        const ContentsRow& row = model_->Row(r);
        if (!row.sized()) continue;
        const int unit = row.trueSize() < 1000 ? 0 : row.trueSize() < 1000000 ? 1 : 2;
        if (row.trueSize() > largest[unit]) {
            largest[unit] = row.trueSize();
            widestRow[unit] = r;
        }
    }
    int width = PixelsX(SizeWidth);
    for (int r : widestRow)
        if (r >= 0) width = std::max(width, InfoList->sizeHintForIndex(model_->index(r, ContentsModel::Size)).width());
    InfoList->header()->resizeSection(ContentsModel::Size, width);
}

void frmMore::InfoList_DblClick()
{
    const int row = selectedRow();
    if (row < 0) return;
    const QString path = model_->Text(row, ContentsModel::Folder) + model_->Text(row, ContentsModel::Filename);
    const QByteArray raw = model_->Row(row).rawPath();
    // The result comes once the opener knows it; the window stays usable meanwhile.
    services_.shell.openPath(raw.isEmpty() ? QFile::encodeName(path) : raw, this, [this, path](int result) {
        if (result > 32) return;
        services_.dialogs.messageBox(this, VisibleText(path) + QStringLiteral("\n\n") + ShellErrorText(result),
                                     tr("Scratchwell - Execute Error:"), MessageIcon::Error, MessageButtons::Ok);
    });
}

void frmMore::InfoList_KeyDown(int key)
{
    const int row = selectedRow();
    if (row < 0) return;
    const int last = model_->rowCount() - 1;
    if (key == Qt::Key_Down && row < last) SetPanelText(2, model_->Text(row + 1, ContentsModel::Size));
    if (key == Qt::Key_Up && row > 0) SetPanelText(2, model_->Text(row - 1, ContentsModel::Size));
    if (row == 0 && key != Qt::Key_Up) SetPanelText(1, itemsText(1));
}

void frmMore::Sbar_PanelClick(int)
{
    InfoList->selectionModel()->clear();
    SetPanelText(1, itemsText(model_->rowCount()));
    SetPanelText(2, FormatSize(state_.ListedBytes));
}

}  // namespace scratchwell
