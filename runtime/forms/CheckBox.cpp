/*
 * Wraps a QCheckBox that fills the control, mapping its check states to the numbers 0, 1 and 2 and
 * turning each state change, whether from a click or from setValue, into Click.
 */
#include "CheckBox.h"

#include "EventRaise.h"

#include <QCheckBox>

namespace tv::forms {

CheckBox::CheckBox(QWidget* container)
    : Control(container)
    , m_box(new QCheckBox(this))
{
    QObject::connect(m_box, &QCheckBox::stateChanged, this, [this] { raiseEvent(Click); });
}

QString CheckBox::Caption() const
{
    return m_box->text();
}
void CheckBox::setCaption(const QString& caption)
{
    m_box->setText(caption);
}

std::int16_t CheckBox::Value() const
{
    switch (m_box->checkState()) {
    case Qt::Checked:
        return vbChecked;
    case Qt::PartiallyChecked:
        return vbGrayed;
    default:
        return vbUnchecked;
    }
}

void CheckBox::setValue(std::int16_t value)
{
    // Three-state mode stays on after the first greyed value, so later user clicks cycle through
    // grey too.
    if (value == vbGrayed)
        m_box->setTristate(true);
    else if (value != vbChecked && value != vbUnchecked)
        return;
    // Setting the state the box already has emits no stateChanged, so Click is not raised.
    m_box->setCheckState(value == vbChecked ? Qt::Checked : value == vbGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
}

void CheckBox::resizeEvent(QResizeEvent*)
{
    m_box->setGeometry(rect());
}

} // namespace tv::forms
