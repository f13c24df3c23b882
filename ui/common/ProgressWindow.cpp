// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgressWindow.h"

#include "DesignUnits.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>

namespace scratchwell {

// Builds a frameless dialog of fixed size whose children sit at set positions, with no layout to
// move them. The constructor makes the border, the two labels and the bar; the key handler then
// swallows the keys that reach the window.
ProgressWindow::ProgressWindow(QWidget* owner, const QString& name, int heightTwips, const QString& heading,
                               const QString& barName)
    : QDialog(owner, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(name);
    setFixedSize(DesignSize(3345, heightTwips));

    // Made before the labels and the bar, so that it lies beneath them.
    auto* border = new QFrame(this);
    border->setFrameStyle(QFrame::Panel | QFrame::Raised);
    border->setLineWidth(2);
    // Needs the fixed size set above: rect() is the whole window only after that.
    border->setGeometry(rect());

    lbl1 = new QLabel(heading, this);
    lbl1->setObjectName(QStringLiteral("lbl1"));
    lbl1->setFont(SerifFont(14.25, true));
    lbl1->setAlignment(Qt::AlignCenter);
    lbl1->setGeometry(TwipsRect(60, 210, 3255, 315));

    lblValue = new QLabel(this);
    lblValue->setObjectName(QStringLiteral("lblValue"));
    lblValue->setFont(SerifFont(9.75, false));
    lblValue->setAlignment(Qt::AlignCenter);
    lblValue->setGeometry(TwipsRect(120, 660, 3105, 225));

    bar = new QProgressBar(this);
    bar->setObjectName(barName);
    bar->setTextVisible(false);
    // 120 + 3105 = 3225, which leaves 120 of the 3345 twips on the right as well.
    bar->setGeometry(TwipsRect(120, 900, 3105, 285));
}

void ProgressWindow::keyPressEvent(QKeyEvent* event)
{
    // A dialog would close on Escape and press its default button on Enter.
    event->accept();
}

}  // namespace scratchwell
