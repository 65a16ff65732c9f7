#include "PressTracker.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>

namespace tv::sys {

namespace {
    QPointer<PressTracker> tracker;
}

void PressTracker::ensureInstalled()
{
    if (tracker || !QCoreApplication::instance())
        return;
    tracker = new PressTracker(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(tracker);
}

std::optional<QPoint> PressTracker::lastPressPosition()
{
    return tracker ? tracker->m_lastPress : std::nullopt;
}

Qt::MouseButton PressTracker::lastPressButton()
{
    return tracker ? tracker->m_lastButton : Qt::NoButton;
}

bool PressTracker::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        m_lastPress = mouse->globalPosition().toPoint();
        m_lastButton = mouse->button();
    }
    return false;
}

} // namespace tv::sys
