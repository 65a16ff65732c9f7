// A one-line text box. Locked makes it read-only (the user cannot type, code still sets Text).
#pragma once

#include "Control.h"

class QLineEdit;

namespace tv::forms {

class TextBox : public Control {
public:
    explicit TextBox(QWidget* container);

    QString Text() const;
    void setText(const QString& text);
    bool Locked() const;
    void setLocked(bool locked);

    // Raised when Text changes, by the user or by code.
    std::function<void()> Change;

    QLineEdit* lineEdit() const { return m_edit; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QLineEdit* m_edit;
};

} // namespace tv::forms
