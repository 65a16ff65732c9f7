#include "VScrollBar.h"

#include "EventRaise.h"

#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <algorithm>
#include <cstdlib>

namespace tv::forms {

namespace {

    // Qt's styles draw no focus on a scroll bar; one that the arrow keys move must show it, or a
    // user working by keys alone cannot tell which field the keys change.
    class FocusShowingScrollBar : public QScrollBar {
    public:
        using QScrollBar::QScrollBar;

    protected:
        void paintEvent(QPaintEvent* event) override
        {
            QScrollBar::paintEvent(event);
            if (!hasFocus())
                return;
            QPainter painter(this);
            QStyleOptionFocusRect option;
            option.initFrom(this);
            // Also before the first Tab: the panel may open with a bar focused.
            option.state |= QStyle::State_KeyboardFocusChange;
            option.backgroundColor = palette().color(QPalette::Window);
            style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
        }
    };

} // namespace

VScrollBar::VScrollBar(QWidget* container)
    : Control(container)
    , m_bar(new FocusShowingScrollBar(Qt::Vertical, this))
{
    // Without tracking a thumb drag changes the value only when the thumb is released.
    m_bar->setTracking(false);
    // Reached by Tab like the other controls; the arrows move by SmallChange, Page Up and Page Down
    // by LargeChange.
    m_bar->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(m_bar);
    configure();
    QObject::connect(m_bar, &QScrollBar::valueChanged, this, [this](int position) { takeFromBar(position); });
    QObject::connect(m_bar, &QScrollBar::sliderMoved, this, [this](int) { raiseEvent(Scroll); });
}

// The bar's own position runs from 0 at the top (Min) to |Max - Min| at the bottom (Max).
int VScrollBar::positionOf(std::int16_t value) const
{
    return std::abs(int(value) - int(m_min));
}

std::int16_t VScrollBar::valueAt(int position) const
{
    return std::int16_t(m_max >= m_min ? m_min + position : m_min - position);
}

void VScrollBar::configure()
{
    m_configuring = true;
    m_bar->setRange(0, std::abs(int(m_max) - int(m_min)));
    m_bar->setSingleStep(m_smallChange);
    m_bar->setPageStep(m_largeChange);
    m_bar->setValue(positionOf(m_value));
    m_configuring = false;
}

void VScrollBar::takeFromBar(int position)
{
    if (m_configuring)
        return;
    const auto value = valueAt(position);
    if (value == m_value)
        return;
    m_value = value;
    raiseEvent(Change);
}

void VScrollBar::setValue(std::int16_t value)
{
    const auto clamped = inRange(value);
    if (clamped == m_value)
        return;
    m_value = clamped;
    configure();
    raiseEvent(Change);
}

void VScrollBar::setMin(std::int16_t value)
{
    m_min = value;
    rangeChanged();
}

void VScrollBar::setMax(std::int16_t value)
{
    m_max = value;
    rangeChanged();
}

std::int16_t VScrollBar::inRange(std::int16_t value) const
{
    return std::clamp(value, std::min(m_min, m_max), std::max(m_min, m_max));
}

void VScrollBar::rangeChanged()
{
    const auto old = m_value;
    m_value = inRange(m_value);
    configure();
    if (m_value != old)
        raiseEvent(Change);
}

void VScrollBar::setSmallChange(std::int16_t value)
{
    m_smallChange = std::max<std::int16_t>(value, 1);
    configure();
}

void VScrollBar::setLargeChange(std::int16_t value)
{
    m_largeChange = std::max<std::int16_t>(value, 1);
    configure();
}

void VScrollBar::resizeEvent(QResizeEvent*)
{
    m_bar->setGeometry(rect());
}

} // namespace tv::forms
