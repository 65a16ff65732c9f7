// Picture1, the control's hidden inner picture box: a forms picture box whose persistent image
// also has a device context (hDC) for the blits of Module1, kept for the life of the box so that
// colours set on it stay set, and which follows its surface's size although it is never shown.
#pragma once

#include "forms/PictureBox.h"
#include "gdi/GdiTypes.h"

namespace glasspane {

class InnerPictureBox : public tv::forms::PictureBox {
public:
    explicit InnerPictureBox(QWidget* container);

    // The forms box's device context of the persistent image. Its text colour is the box's ForeColor, its
    // background colour the BackColor the box had when the context was first asked for, until
    // someone sets another.
    tv::gdi::HDC hDC();

    // Moves and sizes the box in pixels of its container. A hidden widget gets its resize event
    // only when it is shown, which this box never is, so the event is delivered here.
    void fitTo(const QRect& pixels);

private:
    bool m_backgroundColourSet { false };
};

} // namespace glasspane
