// A window move handed to the window manager (_NET_WM_MOVERESIZE) for whichever mouse button is
// held. When that button's release reaches the program instead of the manager (it came before
// the manager's pointer grab), the move is cancelled, since the manager would otherwise wait for
// a release that will never come and move the window with the pointer for good.
#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>

class QWidget;

namespace tv::sys {

class WindowManagerMove : public QObject {
    Q_OBJECT
public:
    // False when no window manager offers the move, or not for this button; nothing was sent
    // then. True also when the button is up already: the press is over and nothing is moved.
    static bool start(QWidget* topLevel, Qt::MouseButton button);
    // True while a handed-over move has not been seen to end.
    static bool active();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    WindowManagerMove(QWidget* topLevel, Qt::MouseButton button, std::uint32_t nativeWindow);
    ~WindowManagerMove() override;
    void cancel();
    void finish();

    QPointer<QWidget> m_window;
    Qt::MouseButton m_button;
    std::uint32_t m_nativeWindow;
};

} // namespace tv::sys
