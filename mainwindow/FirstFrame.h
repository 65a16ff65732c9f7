// Work that start-up leaves until the main window's first frame is on the screen: nothing of it
// is seen in that frame, so the window maps and paints without waiting for it. The work runs once,
// from the event loop, after the window's first paint has been flushed; should no paint come
// (a window that is never exposed), it runs after `fallback` all the same.
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <vector>

class QWidget;

namespace tonvale {

class FirstFrame : public QObject {
public:
    explicit FirstFrame(QWidget& window, std::chrono::milliseconds fallback = std::chrono::seconds(2));

    // In the order given; work given once the frame has come runs from the loop at once.
    void then(std::function<void()> work);
    bool done() const { return m_done; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void run();

    QWidget& m_window;
    QTimer m_fallback;
    std::vector<std::function<void()>> m_work;
    bool m_painted { false };
    bool m_done { false };
};

} // namespace tonvale
