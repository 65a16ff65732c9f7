// A check box with Value 0 unchecked, 1 checked (2 greyed). Click is raised whenever the value
// changes, by the user or by code.
#pragma once

#include "Control.h"

class QCheckBox;

namespace tv::forms {

inline constexpr std::int16_t vbUnchecked = 0;
inline constexpr std::int16_t vbChecked = 1;
inline constexpr std::int16_t vbGrayed = 2;

class CheckBox : public Control {
public:
    explicit CheckBox(QWidget* container);

    QString Caption() const;
    void setCaption(const QString& caption);
    std::int16_t Value() const;
    // Values other than 0, 1 and 2 are ignored.
    void setValue(std::int16_t value);

    std::function<void()> Click;

    QCheckBox* checkBox() const { return m_box; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QCheckBox* m_box;
};

} // namespace tv::forms
