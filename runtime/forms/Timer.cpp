/*
 * Runs a QTimer either as a repeating coarse timer or, for whole-second intervals in clock mode,
 * as a precise single shot that is armed anew at each timeout. Setters store their value and leave
 * stopping or restarting to apply().
 */
#include "Timer.h"

#include "EventRaise.h"
#include "system/Clock.h"

#include <algorithm>

namespace tv::forms {

Timer::Timer(QObject* owner)
    : QObject(owner)
{
    QObject::connect(&m_timer, &QTimer::timeout, this, [this] { fire(); });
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

void Timer::setOnClockSeconds(bool on)
{
    m_onClockSeconds = on;
    apply();
}

int Timer::msUntilClockTick(const QTime& now, std::int32_t interval)
{
    // At .300 with interval 1000 this gives 715, landing at .015; an early tick at .990 gives 25,
    // just after the turn.
    return interval - now.msec() + clockTickLagMs;
}

void Timer::apply()
{
    if (!m_enabled || m_interval <= 0) {
        m_timer.stop();
        return;
    }
    if (ticksOnClock()) {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setSingleShot(true);
        m_timer.start(msUntilClockTick(sys::Clock::preciseNow().time(), m_interval));
    } else {
        m_timer.setTimerType(Qt::CoarseTimer);
        m_timer.setSingleShot(false);
        m_timer.start(m_interval);
    }
}

void Timer::fire()
{
    // The single shot is re-armed before the handler runs, so the handler's duration does not
    // delay the next tick.
    if (ticksOnClock())
        apply();
    // A handler that runs a modal loop does not see its own next tick inside it.
    if (m_inTick)
        return;
    m_inTick = true;
    raiseEvent(Tick);
    m_inTick = false;
}

} // namespace tv::forms
