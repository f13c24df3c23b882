// SPDX-License-Identifier: GPL-3.0-or-later
#include "BusyPointer.h"

#include <QApplication>

namespace scratchwell {

void SetBusyPointer(bool busy)
{
    // Off takes away any pointer set over the whole program, also the arrow a busy window
    // shows over its own Cancel button for the time the pointer is there.
    if (!busy) {
        while (QApplication::overrideCursor() != nullptr) QApplication::restoreOverrideCursor();
        return;
    }
    if (!IsBusyPointer()) QApplication::setOverrideCursor(Qt::WaitCursor);
}

bool IsBusyPointer()
{
    const QCursor* cursor = QApplication::overrideCursor();
    return cursor != nullptr && cursor->shape() == Qt::WaitCursor;
}

}  // namespace scratchwell
