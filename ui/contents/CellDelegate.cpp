// SPDX-License-Identifier: GPL-3.0-or-later
#include "CellDelegate.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QTextDocument>
#include <QToolTip>

namespace scratchwell {

CellDelegate::CellDelegate(int middleElidedColumn, QObject* parent)
    : QStyledItemDelegate(parent), middleElidedColumn_(middleElidedColumn)
{
}

void CellDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    if (index.column() == middleElidedColumn_) option->textElideMode = Qt::ElideMiddle;
}

bool CellDelegate::IsCut(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The size hint is the text's width with the style's margins, as the cell would need it.
    return sizeHint(option, index).width() > option.rect.width();
}

bool CellDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                             const QModelIndex& index)
{
    if (event == nullptr || view == nullptr || event->type() != QEvent::ToolTip)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString text = index.data(Qt::DisplayRole).toString();
    if (!index.isValid() || text.isEmpty() || !IsCut(option, index)) {
        QToolTip::hideText();
        event->ignore();
        return false;
    }
    // A name that looks like markup is shown as it is, on one line.
    const QString tip = Qt::mightBeRichText(text)
                            ? QStringLiteral("<p style='white-space:pre'>%1</p>").arg(text.toHtmlEscaped())
                            : text;
    QToolTip::showText(event->globalPos(), tip, view->viewport(), option.rect);
    return true;
}

}  // namespace scratchwell
