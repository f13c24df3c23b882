// SPDX-License-Identifier: GPL-3.0-or-later
#include "MiniCaption.h"

#include <QCoreApplication>

namespace scratchwell {

QString MiniCaptionText(qsizetype files, qsizetype folders)
{
    QString text;
    if (files > 0) text = QString::number(files) + QCoreApplication::translate("MiniCaption", " file(s)");
    if (folders > 0) text += QCoreApplication::translate("MiniCaption", " in ") + QString::number(folders) + QCoreApplication::translate("MiniCaption", " folder(s)");
    if (text.isEmpty()) text = QCoreApplication::translate("MiniCaption", "Folders empty");
    return text;
}

}  // namespace scratchwell
