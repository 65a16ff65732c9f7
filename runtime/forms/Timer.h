// A timer control on a QTimer: while Enabled and with a non-zero Interval it raises its event
// every Interval milliseconds on the owning thread's event loop, also inside modal loops.
#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>

class QTime;

namespace tv::forms {

class Timer : public QObject {
public:
    explicit Timer(QObject* owner = nullptr);

    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // Milliseconds, 0 to 65535; 0 stops the ticks while keeping Enabled.
    std::int32_t Interval() const { return m_interval; }
    void setInterval(std::int32_t milliseconds);

    // For handlers that compare whole seconds of the clock: with an Interval of whole seconds,
    // every tick lands clockTickLagMs after a second of the clock (tv::sys::Clock) turns, on a
    // precise timer, so a tick never reads the second that is about to end. A tick that lands
    // early all the same is followed by one just after the turn.
    void setOnClockSeconds(bool on);
    static constexpr int clockTickLagMs = 15;
    // Milliseconds from `now` to the next tick of a clock-second timer of `interval` ms.
    static int msUntilClockTick(const QTime& now, std::int32_t interval);
    // Milliseconds until the next tick is due; -1 while no tick is due.
    int remainingTime() const { return m_timer.remainingTime(); }

    // The timer's event (a member cannot carry the class's own name, so Timer1_Timer is wired to
    // Tick). Runs on every interval.
    std::function<void()> Tick;

private:
    void apply();
    void fire();
    bool ticksOnClock() const { return m_onClockSeconds && m_interval % 1000 == 0; }

    QTimer m_timer;
    bool m_enabled { true };
    bool m_onClockSeconds { false };
    bool m_inTick { false };
    std::int32_t m_interval { 0 };
};

} // namespace tv::forms
