/*
 * Sets the colours of the picture box's device context whenever it is handed out, and delivers the
 * resize event Qt holds back from a hidden box.
 */
#include "InnerPictureBox.h"

#include "forms/OleColor.h"
#include "gdi/Gdi.h"

#include <QCoreApplication>
#include <QResizeEvent>

namespace glasspane {

InnerPictureBox::InnerPictureBox(QWidget* container)
    : tv::forms::PictureBox(container)
{
    hide();
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

tv::gdi::HDC InnerPictureBox::hDC()
{
    const tv::gdi::HDC dc = tv::forms::PictureBox::hDC();
    // Done once, so a background colour that MaskReplaceColor sets survives later calls.
    if (!m_backgroundColourSet) {
        tv::gdi::SetBkColor(dc, tv::forms::resolveOleColor(BackColor()));
        m_backgroundColourSet = true;
    }
    tv::gdi::SetTextColor(dc, tv::forms::resolveOleColor(ForeColor()));
    return dc;
}

void InnerPictureBox::fitTo(const QRect& pixels)
{
    const QSize oldSize = size();
    setGeometry(pixels);
    if (isHidden() && testAttribute(Qt::WA_PendingResizeEvent)) {
        // Cleared first, so Qt does not deliver the same resize again on a show.
        setAttribute(Qt::WA_PendingResizeEvent, false);
        QResizeEvent event(pixels.size(), oldSize);
        QCoreApplication::sendEvent(this, &event);
    }
}

} // namespace glasspane
