/*
 * Wraps a QLineEdit that holds the text and the read-only state itself; its textChanged signal is
 * the one place Change is raised from.
 */
#include "TextBox.h"

#include "EventRaise.h"

#include <QLineEdit>

namespace tv::forms {

TextBox::TextBox(QWidget* container)
    : Control(container)
    , m_edit(new QLineEdit(this))
{
    QObject::connect(m_edit, &QLineEdit::textChanged, this, [this] { raiseEvent(Change); });
}

QString TextBox::Text() const
{
    return m_edit->text();
}
void TextBox::setText(const QString& text)
{
    // Setting equal text would still move the cursor and clear the selection and undo history.
    if (text != m_edit->text())
        m_edit->setText(text);
}

bool TextBox::Locked() const
{
    return m_edit->isReadOnly();
}
void TextBox::setLocked(bool locked)
{
    m_edit->setReadOnly(locked);
}

void TextBox::resizeEvent(QResizeEvent*)
{
    m_edit->setGeometry(rect());
}

} // namespace tv::forms
