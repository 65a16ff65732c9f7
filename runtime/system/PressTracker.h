// Remembers where on the screen the latest mouse button press happened and with which button, so
// a move that starts while that press is handled measures from the press and not from wherever
// the pointer is now, and ends on the release of that same button.
#pragma once

#include <QObject>
#include <QPoint>
#include <optional>

namespace tv::sys {

class PressTracker : public QObject {
    Q_OBJECT
public:
    // Starts watching the application's presses (once; later calls do nothing).
    static void ensureInstalled();
    static std::optional<QPoint> lastPressPosition();
    // Qt::NoButton before the first press.
    static Qt::MouseButton lastPressButton();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    std::optional<QPoint> m_lastPress;
    Qt::MouseButton m_lastButton = Qt::NoButton;
};

} // namespace tv::sys
