// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FadeGradient.h"

#include <QImage>
#include <QWidget>

class QFrame;
class QLabel;

namespace scratchwell {

class ProgramEnd;

// The borderless window shown while the program starts: the product name, the version and
// "Loading..." over a dark-blue gradient painted into the window's own background image.
class frmSplash final : public QWidget {
    Q_OBJECT

public:
    explicit frmSplash(ProgramEnd& end, QWidget* parent = nullptr);

    // Paints the gradient into frmIn's background; the depth is that of frmIn's screen.
    void FadeForm(frmSplash& frmIn, int fadeStyle);
    // The same for a display of the given bits per pixel (the first call's depth is kept).
    void FadeForm(frmSplash& frmIn, int fadeStyle, int displayDepth);

    // Escape ends the program at once; other keys do nothing.
    void Form_KeyDown(int key);

    // Runs the event loop until the shown window has been painted on the screen, or for at
    // most limitMs: a window manager maps and exposes a new window in its own time, later
    // than one yield, and a display that never exposes it must not hold up the start.
    bool WaitUntilPainted(int limitMs);
    bool Painted() const { return painted_; }

    // With key preview on a form sees the keys of its controls before they do. This form's
    // controls are labels, which never take the focus, so the keys come to the form itself
    // either way and Escape ends the program with key preview off as well.
    void SetKeyPreview(bool on) { keyPreview_ = on; }
    bool KeyPreview() const { return keyPreview_; }

    // What the window shows behind its labels.
    const QImage& BackgroundImage() const { return background_; }
    const FadeGradient& Gradient() const { return fade_; }

signals:
    void painted();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Form_Load();
    QLabel* addLabel(const char* name, const QString& text, const QRect& geometry, const QFont& font);

    ProgramEnd& end_;
    FadeGradient fade_;
    QImage background_;
    bool keyPreview_ = true;
    bool painted_ = false;

    QFrame* Shape1 = nullptr;
    QLabel* lbl1 = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lbl3 = nullptr;
};

}  // namespace scratchwell
