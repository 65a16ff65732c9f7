#include "CommandButton.h"

#include "EventRaise.h"

#include <QPushButton>

namespace tv::forms {

CommandButton::CommandButton(QWidget* container)
    : Control(container)
    , m_button(new QPushButton(this))
{
    // Return presses the focused button, as Space does; outside a dialog box Qt leaves it to the form.
    m_button->setAutoDefault(true);
    QObject::connect(m_button, &QPushButton::clicked, this, [this] { raiseEvent(Click); });
}

QString CommandButton::Caption() const
{
    return m_button->text();
}
void CommandButton::setCaption(const QString& caption)
{
    m_button->setText(caption);
}

void CommandButton::setValue(bool pressed)
{
    // True returns only after the handler has run, even on a disabled button; false does nothing.
    if (pressed)
        raiseEvent(Click);
}

void CommandButton::resizeEvent(QResizeEvent*)
{
    m_button->setGeometry(rect());
}

} // namespace tv::forms
