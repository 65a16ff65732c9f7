#include "Timer.h"

#include "EventRaise.h"

#include <algorithm>

namespace tv::forms {

Timer::Timer(QObject* owner)
    : QObject(owner)
{
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { raiseEvent(Tick); });
}

void Timer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    apply();
}

void Timer::setInterval(std::int32_t milliseconds)
{
    m_interval = std::clamp(milliseconds, 0, 65535);
    apply();
}

void Timer::apply()
{
    if (m_enabled && m_interval > 0)
        m_timer.start(m_interval);
    else
        m_timer.stop();
}

} // namespace tv::forms
