#include "MiniCaption.h"

namespace scratchwell {

QString MiniCaptionText(qsizetype files, qsizetype folders)
{
    QString text;
    if (files > 0) text = QString::number(files) + QStringLiteral(" file(s)");
    if (folders > 0) text += QStringLiteral(" in ") + QString::number(folders) + QStringLiteral(" folder(s)");
    if (text.isEmpty()) text = QStringLiteral("Folders empty");
    return text;
}

}  // namespace scratchwell
