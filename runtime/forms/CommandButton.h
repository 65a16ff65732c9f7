// A push button. Value true runs Click at once, whether the button is visible or not, which is
// how code presses hidden command buttons.
#pragma once

#include "Control.h"

class QPushButton;

namespace tv::forms {

class CommandButton : public Control {
public:
    explicit CommandButton(QWidget* container);

    QString Caption() const;
    void setCaption(const QString& caption);
    bool Value() const { return false; }
    void setValue(bool pressed);

    std::function<void()> Click;

    QPushButton* button() const { return m_button; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* m_button;
};

} // namespace tv::forms
