// A vertical scroll bar whose top end is Min and bottom end is Max, either of which may be the
// larger: with Min 12 and Max 1 the top is 12 and the up arrow increases the value. Change is
// raised when the value changes through the arrows, a page click, the keyboard, the release of a
// thumb drag, or code; while the thumb is dragged only Scroll is raised.
#pragma once

#include "Control.h"

class QScrollBar;

namespace tv::forms {

class VScrollBar : public Control {
public:
    explicit VScrollBar(QWidget* container);

    std::int16_t Min() const { return m_min; }
    std::int16_t Max() const { return m_max; }
    std::int16_t Value() const { return m_value; }
    std::int16_t SmallChange() const { return m_smallChange; }
    std::int16_t LargeChange() const { return m_largeChange; }
    // A value outside Min..Max is brought to the nearer end; Change is raised only when the value
    // actually changes.
    void setValue(std::int16_t value);
    // The value is kept inside the new range (and Change raised if that moved it).
    void setMin(std::int16_t value);
    void setMax(std::int16_t value);
    // At least 1.
    void setSmallChange(std::int16_t value);
    void setLargeChange(std::int16_t value);

    std::function<void()> Change;
    std::function<void()> Scroll;

    QScrollBar* scrollBar() const { return m_bar; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    int positionOf(std::int16_t value) const;
    std::int16_t valueAt(int position) const;
    void configure();
    void takeFromBar(int position);
    std::int16_t inRange(std::int16_t value) const;
    // After Min or Max changed: a value the new range pushes to its end changes like any other.
    void rangeChanged();

    QScrollBar* m_bar;
    std::int16_t m_min { 0 };
    std::int16_t m_max { 32767 };
    std::int16_t m_value { 0 };
    std::int16_t m_smallChange { 1 };
    std::int16_t m_largeChange { 1 };
    bool m_configuring { false };
};

} // namespace tv::forms
