// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>
#include <QWidget>
#include <algorithm>

namespace scratchwell {

namespace {

// What a window manager's title bar takes beside the title: its icon and buttons.
constexpr int TitleBarButtonsRoom = 140;

QMessageBox::Icon toQt(MessageIcon icon)
{
    switch (icon) {
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Warning:
            return QMessageBox::Warning;
        case MessageIcon::Error:
            return QMessageBox::Critical;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

}  // namespace

MessageAnswer QtDialogs::messageBox(QWidget* owner, const QString& text, const QString& title, MessageIcon icon,
                                    MessageButtons buttons)
{
    QMessageBox box(toQt(icon), title, text,
                    buttons == MessageButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, owner);
    box.setTextFormat(Qt::PlainText);
    // Read by a screen reader as the box opens: its title as its name, its text with it.
    box.setAccessibleName(title);
    box.setAccessibleDescription(text);
    // At least as wide as its title and the window manager's buttons beside it, so that the
    // title is not cut when the text is short.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
        const int limit = screen != nullptr ? screen->availableGeometry().width() * 3 / 5 : 800;
        const int titleWidth =
            QFontMetrics(QFontDatabase::systemFont(QFontDatabase::TitleFont)).horizontalAdvance(title);
        const int wanted = std::min(limit, titleWidth + TitleBarButtonsRoom);
        grid->addItem(new QSpacerItem(wanted, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                      grid->columnCount());
    }
    const int answer = box.exec();
    if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
    return answer == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

QString QtDialogs::inputBox(QWidget* owner, const QString& prompt, const QString& title, const QString& defaultText)
{
    bool ok = false;
    const QString text = QInputDialog::getText(owner, title, prompt, QLineEdit::Normal, defaultText, &ok);
    return ok ? text : QString();
}

QString QtDialogs::pickFolder(QWidget* owner, const QString& title)
{
    // Opens where temporary folders live, not in whatever folder the program was started from.
    return QFileDialog::getExistingDirectory(owner, title, QDir::tempPath());
}

std::optional<QString> QtDialogs::openFile(QWidget* owner, const OpenFileRequest& request)
{
    QFileDialog dialog(owner, request.title);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(request.filters);
    if (request.selectedFilter >= 0 && request.selectedFilter < request.filters.size())
        dialog.selectNameFilter(request.filters.at(request.selectedFilter));
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.fileName.isEmpty()) dialog.selectFile(request.fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

int QtDialogs::messageLinesThatFit(QWidget* owner) const
{
    const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return Dialogs::messageLinesThatFit(owner);
    // The box's frame, icon row and button row take about eight lines' worth of height.
    const int lineHeight = std::max(1, QFontMetrics(QApplication::font("QMessageBox")).lineSpacing());
    return std::max(8, screen->availableGeometry().height() / lineHeight - 8);
}

}  // namespace scratchwell
