// A timer control on a QTimer: while Enabled and with a non-zero Interval it raises its event
// every Interval milliseconds on the owning thread's event loop, also inside modal loops.
#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>

namespace tv::forms {

class Timer : public QObject {
public:
    explicit Timer(QObject* owner = nullptr);

    bool Enabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // Milliseconds, 0 to 65535; 0 stops the ticks while keeping Enabled.
    std::int32_t Interval() const { return m_interval; }
    void setInterval(std::int32_t milliseconds);

    // The timer's event (a member cannot carry the class's own name, so Timer1_Timer is wired to
    // Tick). Runs on every interval.
    std::function<void()> Tick;

private:
    void apply();

    QTimer m_timer;
    bool m_enabled { true };
    std::int32_t m_interval { 0 };
};

} // namespace tv::forms
