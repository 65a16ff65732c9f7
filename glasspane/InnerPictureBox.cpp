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

InnerPictureBox::~InnerPictureBox()
{
    if (m_dc)
        tv::gdi::DeleteDC(m_dc);
}

tv::gdi::HDC InnerPictureBox::hDC()
{
    if (!m_dc) {
        // The forms box keeps its image to itself; the image is a plain member of this very
        // object, so drawing into it through the context is sound.
        m_dc = tv::gdi::CreateDCForImage(const_cast<QImage*>(&image()));
        tv::gdi::SetBkColor(m_dc, tv::forms::resolveOleColor(BackColor()));
    }
    tv::gdi::SetTextColor(m_dc, tv::forms::resolveOleColor(ForeColor()));
    return m_dc;
}

void InnerPictureBox::fitTo(const QRect& pixels)
{
    const QSize oldSize = size();
    setGeometry(pixels);
    if (isHidden() && testAttribute(Qt::WA_PendingResizeEvent)) {
        setAttribute(Qt::WA_PendingResizeEvent, false);
        QResizeEvent event(pixels.size(), oldSize);
        QCoreApplication::sendEvent(this, &event);
    }
}

} // namespace glasspane
