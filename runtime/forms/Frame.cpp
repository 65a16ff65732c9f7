#include "Frame.h"

#include <QChildEvent>
#include <QGroupBox>

namespace tv::forms {

Frame::Frame(QWidget* container)
    : Control(container)
{
    m_box = new QGroupBox(this);
}

QString Frame::Caption() const
{
    return m_box->title();
}
void Frame::setCaption(const QString& caption)
{
    m_box->setTitle(caption);
}

void Frame::resizeEvent(QResizeEvent*)
{
    m_box->setGeometry(rect());
}

void Frame::childEvent(QChildEvent* event)
{
    Control::childEvent(event);
    // The box is the frame's background; the frame's controls stay in front of it.
    if (event->added() && m_box && event->child() != m_box)
        m_box->lower();
}

} // namespace tv::forms
