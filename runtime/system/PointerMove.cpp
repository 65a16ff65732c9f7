/*
 * Drags a window by filtering the whole application's events. `start` records where the press and
 * the window were, and each mouse move that reaches a widget puts the window at its old position
 * plus the pointer's distance from the press. `current` points at the one running move; `finish`
 * takes the filter and the mouse grab away and clears it before the object is deleted.
 */
#include "PointerMove.h"

#include "PressTracker.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QWidget>

namespace tv::sys {

namespace {
    PointerMove* current = nullptr;
}

void PointerMove::start(QWidget* topLevel, Qt::MouseButton button)
{
    if (current)
        current->finish();
    current = new PointerMove(topLevel, button);
}

bool PointerMove::active()
{
    return current != nullptr;
}

PointerMove::PointerMove(QWidget* topLevel, Qt::MouseButton button)
    : QObject(qApp)
    , window(topLevel)
    , startPointer(PressTracker::lastPressPosition().value_or(QCursor::pos()))
    , startPosition(topLevel->pos())
    , button(button)
{
    qApp->installEventFilter(this);
    topLevel->grabMouse();
}

PointerMove::~PointerMove()
{
    if (current == this)
        current = nullptr;
}

void PointerMove::finish()
{
    qApp->removeEventFilter(this);
    if (window && QWidget::mouseGrabber() == window)
        window->releaseMouse();
    if (current == this)
        current = nullptr;
    // Deletion waits for the event loop because `finish` also runs inside this object's own event
    // filter.
    deleteLater();
}

bool PointerMove::eventFilter(QObject* watched, QEvent* event)
{
    if (!window) {
        finish();
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseMove:
        if (watched->isWidgetType()) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!(mouse->buttons() & button)) {
                finish(); // the release went elsewhere; never drag a window without its button held
                return false;
            }
            // Measured from the start, not from the previous event, so rounding never adds up:
            // with a press at (500, 300) and the pointer now at (520, 310), a window from (100,
            // 100) goes to (120, 110).
            window->move(startPosition + (mouse->globalPosition().toPoint() - startPointer));
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        if (watched->isWidgetType()) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            window->move(startPosition + (mouse->globalPosition().toPoint() - startPointer));
            if (mouse->button() == button || !(mouse->buttons() & button))
                finish();
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace tv::sys
