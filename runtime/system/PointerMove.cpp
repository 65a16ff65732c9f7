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
    , m_window(topLevel)
    , m_startPointer(PressTracker::lastPressPosition().value_or(QCursor::pos()))
    , m_startPosition(topLevel->pos())
    , m_button(button)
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
    if (m_window && QWidget::mouseGrabber() == m_window)
        m_window->releaseMouse();
    if (current == this)
        current = nullptr;
    deleteLater();
}

bool PointerMove::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_window) {
        finish();
        return false;
    }
    switch (event->type()) {
    case QEvent::MouseMove:
        if (watched->isWidgetType()) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!(mouse->buttons() & m_button)) {
                finish(); // the release went elsewhere; never drag a window without its button held
                return false;
            }
            m_window->move(m_startPosition + (mouse->globalPosition().toPoint() - m_startPointer));
            return true;
        }
        return false;
    case QEvent::MouseButtonRelease:
        if (watched->isWidgetType()) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            m_window->move(m_startPosition + (mouse->globalPosition().toPoint() - m_startPointer));
            if (mouse->button() == m_button || !(mouse->buttons() & m_button))
                finish();
            return true;
        }
        return false;
    default:
        return false;
    }
}

} // namespace tv::sys
