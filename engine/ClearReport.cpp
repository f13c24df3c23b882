/*
 * Turns the failures of a clearing run into one message for the user, with the system's own text
 * for each error number.
 */
#include "ClearReport.h"

#include <cstring>

namespace scratchwell {

QString ErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString ClearReportText(const std::vector<ClearFailure>& failures)
{
    if (failures.empty()) return {};
    if (failures.size() == 1)
        return QStringLiteral("One file or folder could NOT be removed!!\n\nCause: ") + ErrorText(failures.front().error) +
               QStringLiteral("...");
    QString text = QStringLiteral("Some files and/or folders could NOT be removed!!\n\nCauses: ");
    // One line per failure, in list order; equal causes are repeated.
    for (const ClearFailure& failure : failures) text += QLatin1Char('\n') + ErrorText(failure.error);
    return text;
}

}  // namespace scratchwell
