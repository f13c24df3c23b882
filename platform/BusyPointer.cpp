// SPDX-License-Identifier: GPL-3.0-or-later
#include "BusyPointer.h"

#include <QApplication>

namespace scratchwell {

void SetBusyPointer(bool busy)
{
    if (busy == IsBusyPointer()) return;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
}

bool IsBusyPointer()
{
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor != nullptr && cursor->shape() == Qt::WaitCursor;
}

}  // namespace scratchwell
