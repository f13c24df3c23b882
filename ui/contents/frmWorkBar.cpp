#include "frmWorkBar.h"

#include "BusyPointer.h"
#include "ContentsModel.h"
#include "DesignUnits.h"
#include "TextHelpers.h"
#include "TypeNames.h"
#include "codeMain.h"
#include "frmMore.h"

#include <QCloseEvent>
#include <QFile>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace scratchwell {

namespace {

QRect twipsRect(double x, double y, double w, double h)
{
    return {PixelsX(x), PixelsY(y), PixelsX(w), PixelsY(h)};
}

QString decoded(const char* bytes, std::size_t size)
{
    return QFile::decodeName(QByteArray::fromRawData(bytes, static_cast<qsizetype>(size)));
}

}  // namespace

frmWorkBar::frmWorkBar(codeMain& state, frmMore& owner)
    : QDialog(&owner, Qt::Tool | Qt::FramelessWindowHint), m_state(state), m_owner(owner)
{
    setObjectName(QStringLiteral("frmWorkBar"));
    setModal(true);
    setFixedSize(PixelsX(3345), PixelsY(1455));

    auto* border = new QFrame(this);
    border->setFrameStyle(QFrame::Panel | QFrame::Raised);
    border->setLineWidth(2);
    border->setGeometry(rect());

    lbl1 = new QLabel(QStringLiteral("Working..."), this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setFont(SerifFont(14.25, true));
    lbl1->setAlignment(Qt::AlignCenter);
    lbl1->setGeometry(twipsRect(60, 210, 3255, 315));

    lblValue = new QLabel(this);
    lblValue->setObjectName(QStringLiteral("lblValue"));
    lblValue->setFont(SerifFont(9.75, false));
    lblValue->setAlignment(Qt::AlignCenter);
    lblValue->setGeometry(twipsRect(120, 660, 3105, 225));

    WorkBar = new QProgressBar(this);
    WorkBar->setObjectName(QStringLiteral("WorkBar"));
    WorkBar->setRange(0, 100);
    WorkBar->setValue(0);
    WorkBar->setTextVisible(false);
    WorkBar->setGeometry(twipsRect(120, 900, 3105, 285));
}

frmWorkBar::~frmWorkBar()
{
    delete m_types;
    if (m_folderFd >= 0) ::close(m_folderFd);
}

void frmWorkBar::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    const QRect ownerFrame = m_owner.frameGeometry();
    move(ownerFrame.center() - QPoint(width() / 2, height() / 2));
    if (!m_activated) {
        m_activated = true;
        // Queued, so that the window is on the screen before the listing holds the thread.
        QTimer::singleShot(0, this, &frmWorkBar::Form_Activate);
    }
}

void frmWorkBar::keyPressEvent(QKeyEvent* event)
{
    // Escape would close a dialog; this one closes only when the listing is done.
    event->accept();
}

void frmWorkBar::closeEvent(QCloseEvent* event)
{
    if (m_finished)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void frmWorkBar::Form_Activate()
{
    SetBusyPointer(true);
    m_owner.RepaintInfoList();
    repaint();

    const std::size_t folderCount =
        static_cast<std::size_t>(std::clamp<qsizetype>(m_state.FolderCount, 0, m_state.TempFolder.size()));
    m_state.ListedBytes = 0;
    ItemsDone = 0;
    ItemsTotal = static_cast<std::int64_t>(m_state.FoundFiles.size() + m_state.FoundFolders.size() + folderCount);

    if (m_state.FoundFiles.empty() && m_state.FoundFolders.empty()) {
        m_finished = true;
        done(QDialog::Accepted);
        return;
    }

    m_types = new TypeNames;
    m_rows.reserve(static_cast<std::size_t>(ItemsTotal));

    for (std::size_t i = 0; i < folderCount; ++i) {
        const QString& folder = m_state.TempFolder.at(static_cast<qsizetype>(i));
        addFolderRow(folder, FolderExists(folder) ? m_types->ForFolder() : QStringLiteral("folder missing..."));
        ++ItemsDone;
        UpdateWorkBar();
    }
    for (std::size_t i = 0; i < m_state.FoundFiles.size(); ++i) {
        AddFileItem(i);
        ++ItemsDone;
        UpdateWorkBar();
    }
    for (const std::string& folder : m_state.FoundFolders) {
        addFolderRow(decoded(folder.data(), folder.size()), m_types->ForFolder());
        ++ItemsDone;
        UpdateWorkBar();
    }

    ContentsModel& list = m_owner.InfoListModel();
    list.SetRows(std::move(m_rows));
    m_owner.SetPanelText(1, QString::number(list.rowCount()) + QStringLiteral(" Item(s)"));
    m_owner.SetPanelText(2, FormatSize(m_state.ListedBytes));

    m_finished = true;
    done(QDialog::Accepted);
}

void frmWorkBar::addFolderRow(const QString& folder, const QString& type)
{
    ContentsRow row;
    row.filename = QStringLiteral("/");
    row.folder = folder;
    row.type = type;
    m_rows.push_back(std::move(row));
}

void frmWorkBar::AddFileItem(std::size_t index)
{
    const std::string& path = m_state.FoundFiles[index];
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const char* name = path.c_str() + nameStart;

    if (m_folderBytes.size() != nameStart || path.compare(0, nameStart, m_folderBytes) != 0) {
        m_folderBytes.assign(path, 0, nameStart);
        m_folderText = decoded(m_folderBytes.data(), m_folderBytes.size());
        if (m_folderFd >= 0) ::close(m_folderFd);
        m_folderFd = nameStart == 0 ? -1
                                    : ::open(m_folderBytes.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }

    // The size of the entry itself: a link is sized, never followed. A file that is gone
    // since the scan keeps its row, with no size.
    struct stat info {};
    const int status = m_folderFd >= 0 ? ::fstatat(m_folderFd, name, &info, AT_SYMLINK_NOFOLLOW)
                                       : ::lstat(path.c_str(), &info);

    ContentsRow row;
    row.sized = status == 0;
    row.trueSize = row.sized ? static_cast<std::int64_t>(info.st_size) : 0;
    row.filename = decoded(name, path.size() - nameStart);
    row.folder = m_folderText;
    row.type = m_types->ForFile(row.filename);
    m_state.ListedBytes += row.trueSize;
    m_rows.push_back(std::move(row));
}

void frmWorkBar::UpdateWorkBar()
{
    const double percent = ItemsTotal > 0 ? static_cast<double>(ItemsDone) / static_cast<double>(ItemsTotal) * 100.0 : 0.0;
    const QString caption =
        QStringLiteral("%1 %").arg(static_cast<qlonglong>(std::llround(percent)), 2, 10, QLatin1Char('0'));
    // Nothing else is drawn while the listing runs, so a changed caption is painted at
    // once; an unchanged one is left alone, which keeps large listings fast.
    if (caption == lblValue->text()) return;
    lblValue->setText(caption);
    lblValue->repaint();
    const int value = caption.left(3).trimmed().toInt();
    WorkBar->setValue(value);
    emit WorkBarUpdated(caption, value);
}

}  // namespace scratchwell
