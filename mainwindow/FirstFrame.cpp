#include "mainwindow/FirstFrame.h"

#include <QEvent>
#include <QWidget>

namespace tonvale {

FirstFrame::FirstFrame(QWidget& window, std::chrono::milliseconds fallback)
    : m_window(window)
{
    m_window.installEventFilter(this);
    m_fallback.setSingleShot(true);
    connect(&m_fallback, &QTimer::timeout, this, &FirstFrame::run);
    m_fallback.start(fallback);
}

void FirstFrame::then(std::function<void()> work)
{
    if (m_done)
        QTimer::singleShot(0, this, std::move(work));
    else
        m_work.push_back(std::move(work));
}

bool FirstFrame::eventFilter(QObject* watched, QEvent* event)
{
    // The window's paint comes first in the frame; its controls paint and the frame is flushed
    // before the loop takes the next posted event.
    if (watched == &m_window && event->type() == QEvent::Paint && !m_painted) {
        m_painted = true;
        QTimer::singleShot(0, this, &FirstFrame::run);
    }
    return false;
}

void FirstFrame::run()
{
    if (m_done)
        return;
    m_done = true;
    m_fallback.stop();
    m_window.removeEventFilter(this);
    // Moved out first: a piece of work may run a modal loop, in which this object's timers and
    // events go on.
    const std::vector<std::function<void()>> work = std::move(m_work);
    for (const auto& piece : work)
        piece();
}

} // namespace tonvale
