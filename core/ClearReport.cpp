// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClearReport.h"

#include "FailureTexts.h"

#include <QCoreApplication>
#include <QLocale>
#include <algorithm>

namespace scratchwell {

// Builds the message in three shapes: nothing for no failures, one sentence with its cause for a
// single failure, which ignores maxLines, or a heading followed by one cause per line.
QString ClearReportText(const std::vector<ClearFailure>& failures, std::size_t maxLines)
{
    if (failures.empty()) return {};
    if (failures.size() == 1)
        return QCoreApplication::translate("ClearReport", "One file or folder could NOT be removed!!\n\nCause: ") +
               ErrorText(failures.front().error) + QStringLiteral("...");
    QString text =
        QCoreApplication::translate("ClearReport", "Some files and/or folders could NOT be removed!!\n\nCauses: ");
    constexpr std::size_t headLines = 3;  // the sentence, the empty line, "Causes: "
    std::size_t shown = failures.size();
    // One line is set aside for the closing count. With 12 failures and maxLines 10, 3 + 12 is too
    // many, so 10 - 3 - 1 = 6 causes show and the last line counts the other 6. At least one cause
    // is shown, however small maxLines is.
    if (headLines + shown > maxLines)
        shown = std::max<std::size_t>(1, maxLines > headLines + 1 ? maxLines - headLines - 1 : 1);
    for (std::size_t n = 0; n < shown; ++n) text += QLatin1Char('\n') + ErrorText(failures[n].error);
    if (shown < failures.size())
        text += QCoreApplication::translate("ClearReport", "\n...and %1 more failed.")
                    .arg(QLocale().toString(static_cast<qulonglong>(failures.size() - shown)));
    return text;
}

}  // namespace scratchwell
