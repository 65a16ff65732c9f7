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
    return tracker ? tracker->lastPress : std::nullopt;
}

bool PressTracker::eventFilter(QObject*, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        lastPress = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
    return false;
}

} // namespace tv::sys
